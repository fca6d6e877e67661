// Does the store scale? Run by hand from the build tree:
//   build/bin/logbook_bench [--benchmark_...]
// 1. Import of a 100 MB log of blocks in the programs' own formats (every
//    run distinct: its own times and values), the real command, against
//    the store's floor measured in the same run: the same rows written as
//    prepared inserts in one transaction into a new store of the same
//    schema and settings, with the parsing done beforehand, the two taken
//    in turn. The goal is an import at least 0.9 of the floor's speed
//    (of_floor_speed). `grep -c .` over the same file shows what reading
//    the file alone costs.
// 2. `logbook list` and `logbook compare` (the real command, process start
//    included) on a store of 100000 runs: the goal is under 100 ms each.
// The files go to a temporary folder (LOGBOOK_BENCH_DIR chooses another).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include <sqlite3.h>

#include "logbook/reading/text_log.h"
#include "logbook/storing/store.h"
#include "logbook/storing/stored_form.h"
#include "support/run_record.h"

namespace {

namespace fs = std::filesystem;

// The attribute lets the compiler check the arguments against the format: parameter 1 is the
// format, the values start at 2. It stands on a declaration of its own because GCC does not take
// it there on a definition.
std::string appendf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a fixed buffer, so a result is cut at 511 characters. vsnprintf returns the length
// the whole text would have had, which can exceed the buffer; the minimum below keeps the string
// from reading past it, and a negative return (a format error) gives an empty string.
std::string appendf(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return std::string(buffer, n > 0 ? std::min<size_t>(n, sizeof buffer - 1) : 0);
}

// Shared by three of the four kinds of block; the fourth writes its own system lines. The text is
// fixed, so two blocks of one kind differ just in their times and measured values.
const char kSystemLines[] =
    "  CPUID and RDTSC Assembly Code\n"
    "  CPU AuthenticAMD, Features Code 178BFBFD, Model Code 00A00F11\n"
    "  AMD EPYC Measured 2445 MHz\n"
    "  Has MMX, Has SSE, Has SSE2, Has SSE3, No 3DNow,\n"
    "  Linux uname, sysconf, /proc/meminfo\n"
    "  AMD64 processor architecture, 15 CPUs \n"
    "  Linux  Version 6.18, build 44, Debian GNU/Linux 12 (bookworm)\n"
    "  Memory 24103 MB, Free 23344 MB\n"
    "  User Virtual Space 134217728 MB, Free 134217716 MB\n";

// Indexed by tm_mon, which counts from 0 for January; kDays is indexed by tm_wday, where 0 is
// Sunday. The order of both tables matters.
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The log texts of run number i, one block of each program in turn, with
// the formats of the programs' log writers.
class Blocks {
public:
    // Returns the text of the next run and moves on by one. The time comes from the run number, 97
    // seconds a run, so no two blocks of one object share it. With i_ = 5 the time is 485 seconds
    // after the base and 5 % 4 = 1 picks the flitterdeck block.
    std::string next() {
        const long t = 1700000000L + 97L * i_;  // seconds
        const time_t when = t;
        // Broken down as UTC, so the generated text does not depend on the time zone of the
        // machine that runs the benchmark.
        struct tm tm {};
        gmtime_r(&when, &tm);
        const std::string dmy = appendf("%d/%d/%d %d:%d:%d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour,
                                        tm.tm_min, tm.tm_sec);
        const std::string ctime = appendf("%s %s %2d %02d:%02d:%02d %d", kDays[tm.tm_wday], kMonths[tm.tm_mon],
                                          tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
        std::string out;
        // The number is raised here, after the time was worked out from it, so that time and kind
        // belong to the same run. Four calls in a row give one block of each kind.
        switch (i_++ % 4) {
            case 0:
                out += "\n    ***************************************************************************\n\n";
                out += "       Windows Video Test Version 3.2x - 64 bit, " + dmy + " \n\n";
                out += "                  Pencaster: 2D drawing speed of the X server on Linux\n\n";
                out += "               .......... Millions of Pixels Per Second ........... ..Frames/Second..\n";
                out += "  Resolution   BitBlt1  Ellipse Rectfill SetPixel DrawLine  BitBlt2 Lines10K Ellips1K\n\n";
                // Eight values under the eight headings, after width, height and colour depth. C++
                // leaves the order in which the r() arguments are evaluated to the compiler, so
                // the seed fixes the random draws but not which column gets which.
                out += appendf("%5d %4d %2d %8.2f %8.3f %8.2f %8.3f %8.2f %8.2f %8.2f %8.2f\n", 1024, 768, 32, r(5500),
                               r(358), r(5130), r(3.29), r(373), r(6450), r(126), r(134));
                out += "\n";
                out += kSystemLines;
                out += "\n          Run Time Each Test 5 seconds, end at " + dmy + " \n \n";
                break;
            case 1:
                out += "\n\n      ****************************************************************\n\n";
                out += "  Direct Draw Test Version 4.1x for 64 bit Linux, " + ctime + "\n";
                out += "                 Flitterdeck: blit speed of the X server on Linux\n\n";
                out += "                     5 seconds tests, The X.Org Foundation X server release 12101007 on :0,\n\n";
                out += "              Millions of Pixels Per Second ......... Frames Per Second .....\n";
                out += "  Resolution  bltfast blt_and bltfill bltrect bltfast  vsynch bltfast bltfast\n";
                out += "              vid_ram stretch rectngl +vsynch cpu_ram refresh vid_ram cpu_ram\n\n";
                out += appendf("%5d %4d %2d%8.1f%8.1f%8.1f%8.1f%8.1f%8.1f%8.1f%8.1f\n", 1024, 768, 32, r(3844),
                               r(1950), r(11003), r(45), r(7326), r(60), r(5332), r(9694));
                out += "\n";
                out += kSystemLines;
                out += "\n          Run Time Each Test 5 seconds, end at " + ctime + "\n \n";
                break;
            case 2:
                out += "\n\n ###########################################################################\n";
                out += "      DirectX9 D3D Test 64 Bit Version 1.1, " + ctime + "\n";
                out += "                      Trellisor: OpenGL 3D rendering speed on Linux\n\n";
                out += "               ..................... Frames Per Second ......................\n";
                out += " Resolution    Shaded WireEgg     500 Texture  Colour Texture   Pixel  Vertex\n";
                out += "                  Egg   Vsync   Cubes  Tunnel Objects Objects Shader2 Shader2\n\n";
                out += appendf("%5d %4d %2d ", 1024, 768, 32);
                // Eight rates in the order of the headings; drawing them in a loop fixes the order
                // of the random draws here. The blank after each number is part of the row's
                // format.
                for (double v : {140.8, 35.1, 17.5, 142.8, 69.8, 70.5, 62.5, 62.9}) out += appendf("%7.1f ", r(v));
                out += "\n\n  Test Seconds 5\n  Commands: S 5 A\n  Adapter  llvmpipe (LLVM 15.0.6, 256 bits)\n";
                out += kSystemLines;
                out += "\n";
                break;
            default:
                out += " ####################################################################\n";
                out += " BMP Benchmark Version 2.2x for 64 bit Linux " + ctime + "\n\n";
                out += "           Rasterhold: enlarge, save, load, scroll and rotate times of 24-bit images\n\n";
                out += "   Input Enlarge    Save    Load  Scroll  Scroll  Rotate     Use\n";
                out += "   Image Display         Display /Repeat Overall  90 deg    Fast\n";
                out += "  Mbytes    Secs    Secs    Secs   msecs  MB/Sec    Secs  BitBlt\n\n";
                // One row per image size, with times that grow with the size. The small ones may
                // print as zero: at 0.5 MB the save time is about 0.002 seconds, which two
                // decimals turn into 0.00.
                for (double mb : {0.5, 1.0, 2.0, 4.0, 8.0})
                    out += appendf(" %7.1f %7.2f %7.2f %7.2f %7.1f %7.1f %7.2f %6d\n", mb, r(0.01 * mb), r(0.004 * mb),
                                   r(0.005 * mb), r(0.1 * mb), r(25000), r(0.01 * mb), 3);
                out += "\n  CPU AuthenticAMD, Features Code 178BFBFD, Model Code 00A00F11\n  AMD EPYC Measured 2445 MHz\n";
                out += "  AMD64 processor architecture, 15 CPUs \n";
                out += "  Linux  Version 6.18, build 44, Debian GNU/Linux 12 (bookworm)\n";
                out += "  Memory Status Maximum Use\n  Mbytes of physical memory    24102\n";
                out += "  Percent of memory in use     2\n  Free physical memory Mbytes  23571\n";
                out += "  Mbytes of paging file        12051\n  Free Mbytes of paging file   11850\n";
                out += "  User Mbytes of virtual space 134217728\n  Free user virtual Mbytes     134217706\n";
                out += "  Screen setting 1024 x 768 x 32 bits =  3.1 MB\n  Batch Commands: AUTO MAXSIZE 8\n";
                out += "\n                    End at " + ctime + "\n \n";
                break;
        }
        return out;
    }

private:
    // A measured value: about v, never twice the same.
    double r(double v) { return v * (0.9 + 0.2 * noise_(random_)); }
    // Number of the next run. It sets both the time and the kind of block, so a new object starts
    // the same sequence again.
    long i_ = 0;
    // A fixed seed, so every Blocks object yields the same values in the same order and repeated
    // benchmark runs with one build work on the same input.
    std::mt19937_64 random_{42};
    std::uniform_real_distribution<double> noise_{0.0, 1.0};
};

// The folder is settled on the first call and kept in a static, so that all later calls name the
// same one. A folder from the environment is taken as it is and not created here.
fs::path benchDir() {
    static const fs::path dir = [] {
        if (const char* d = std::getenv("LOGBOOK_BENCH_DIR")) return fs::path(d);
        // An array and not a pointer to a literal, because mkdtemp writes the generated name over
        // the Xs in place.
        char pattern[] = "/tmp/logbook_bench_XXXXXX";
        return fs::path(mkdtemp(pattern));
    }();
    return dir;
}

// The 100 MB log, made once.
const fs::path& bigLog() {
    static const fs::path path = [] {
        const fs::path p = benchDir() / "VideoLog.txt";
        std::ofstream out(p, std::ios::binary);
        Blocks blocks;
        size_t size = 0;
        // Counts bytes and stops after the block that reaches 100,000,000, so the log ends with a
        // whole block and is at most one block longer than that. The stream is closed when the
        // lambda returns, before anyone gets the path, so readers see the complete file.
        while (size < 100u * 1000 * 1000) {
            const std::string b = blocks.next();
            out << b;
            size += b.size();
        }
        return p;
    }();
    return path;
}

// Folder of the running program, where the logbook command is expected as well. main sets it
// before any benchmark runs, and the command lines are built from it.
std::string binDir;

// Runs a shell command, its output thrown away; seconds it took.
double timedCommand(const std::string& command) {
    // The measured time covers the shell that std::system starts, the command's own start and its
    // whole run. The clock is read again before the status is looked at, so the check costs
    // nothing.
    const auto start = std::chrono::steady_clock::now();
    // Not /dev/null: grep stops at the first match when it sees its output
    // goes nowhere.
    const int status = std::system((command + " >" + (benchDir() / "out.txt").string()).c_str());
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The status is in wait form, so it has to be taken apart with the macros: an exit code of 1
    // does not arrive as 1. grep exits with 1 when it selected no line, which is a valid answer
    // here. Other failures end the benchmark program, since the time of a failed command says
    // nothing.
    if (status != 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 1 && command.find("grep") != std::string::npos)) {
        std::fprintf(stderr, "command failed (%d): %s\n", status, command.c_str());
        std::exit(1);
    }
    return secs;
}

// Time of the last grep pass, left here for BM_Import's of_grep_speed. It stays 0 when a filter
// leaves BM_GrepCount out, and that counter then reports 0.
double grepSeconds = 0;

void BM_GrepCount(benchmark::State& state) {
    // Fetched before the loop, so that writing the log on first use does not fall into a measured
    // iteration.
    const fs::path& log = bigLog();
    const auto bytes = fs::file_size(log);
    for (auto _ : state) {
        const double secs = timedCommand("grep -c . " + log.string());
        state.SetIterationTime(secs);
        grepSeconds = secs;
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

// The rows of the 100 MB log as the store keeps them, every value worked
// out beforehand: the machine, the tests and setups with their row ids,
// and each run's columns and results blob.
struct FloorRows {
    // runs, texts, setupIds and results run in parallel: place i in each belongs to the same run.
    // They have to stay alive and unchanged while floorPass works, because its statements are
    // bound to this memory without a copy.
    std::vector<logbook::Run> runs;
    std::vector<logbook::RunTexts> texts;
    std::vector<int64_t> setupIds;
    std::vector<std::string> results;
    std::vector<std::pair<std::string, std::string>> tests;   // name, unit; row id = place + 1
    std::vector<std::pair<std::string, std::string>> setups;  // digest, setup; row id = place + 1
};

// Built on the first call and kept for the whole process. floorPass asks for it before starting
// its clock, so reading and parsing the log stay out of the floor's time.
const FloorRows& floorRows() {
    static const FloorRows rows = [] {
        FloorRows f;
        std::ifstream in(bigLog(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        f.runs = logbook::parseTextLog(text.str(), bigLog().string()).runs;
        std::map<std::pair<std::string, std::string>, uint32_t> testIds;
        std::map<std::string, int64_t> setupIds;
        for (logbook::Run& run : f.runs) {
            // The same name that BM_Import passes with --machine and floorPass writes to the
            // machines table. It is set before runTexts sees the run.
            run.machine = "bench";
            f.texts.push_back(logbook::runTexts(run));
            const logbook::RunTexts& t = f.texts.back();
            // The new id is worked out before the insertion, so the first digest gets 1. A digest
            // already known leaves the map alone and hands back its old id: digests A, B, A give
            // the ids 1, 2, 1, while setups holds just A and B.
            auto [setup, newSetup] = setupIds.emplace(t.setupDigest, static_cast<int64_t>(setupIds.size() + 1));
            if (newSetup) f.setups.emplace_back(t.setupDigest, t.setup);
            f.setupIds.push_back(setup->second);
            std::string blob;
            for (const logbook::TestValue& v : run.tests) {
                // Name and unit together make a test, so one name with two units gets two ids.
                // Numbered like the setups, and the ids go into the blob, so f.tests must later be
                // inserted in exactly this order.
                auto [id, newTest] = testIds.emplace(std::make_pair(v.name, v.unit), static_cast<uint32_t>(testIds.size() + 1));
                if (newTest) f.tests.emplace_back(v.name, v.unit);
                logbook::appendResult(blob, id->second, v.value);
            }
            f.results.push_back(std::move(blob));
        }
        return f;
    }();
    return rows;
}

void check(int rc, sqlite3* db) {
    // Three codes count as success: OK from opening, preparing and closing, DONE from a finished
    // insert, and ROW from a step that has a row. Anything else ends the program, as a partly
    // written store would give a meaningless floor.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "floor: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

void exec(sqlite3* db, const char* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db); }

// The caller owns the statement and must finalize it before closing the connection. The -1 tells
// SQLite to read the text up to its terminating zero.
sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), db);
    return s;
}

// SQLITE_STATIC means SQLite keeps the pointer and makes no copy, so the text must live until the
// parameter is bound again or the statement is finalized. An empty std::string still has a
// non-null pointer and is stored as empty text, not as NULL. Parameters count from 1.
void bindText(sqlite3_stmt* s, int i, std::string_view text) {
    sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// The reset makes the statement ready for the next row but keeps its bindings; a caller therefore
// has to bind every parameter that changes from row to row.
void stepAndReset(sqlite3_stmt* s, sqlite3* db) {
    check(sqlite3_step(s), db);
    sqlite3_reset(s);
}

// The store's floor: the rows above written as the store writes them (its
// statements, its settings, one transaction) into a new, empty store, and
// nothing else: no reading, parsing or lookups. Seconds it took.
double floorPass() {
    const FloorRows& f = floorRows();
    // One time for all the rows. It is bound by pointer in the loop below, so it has to be a named
    // variable that outlives the loop.
    const std::string importedAt = support::isoTimeUtc(std::chrono::system_clock::now());
    const fs::path db = benchDir() / "floor.sqlite";
    // The -wal and -shm files belong to the database beside them and have to go with it, or a new
    // store would start next to the remains of the old one.
    for (const char* end : {"", "-wal", "-shm"}) fs::remove(db.string() + end);
    logbook::openSqliteStore(db.string());  // the schema, as the store makes it
    const auto start = std::chrono::steady_clock::now();
    sqlite3* d = nullptr;
    // Opened without the flag that creates a file, so it relies on the store made just above.
    // NOMUTEX drops the connection's locking, which is fine while a single thread uses it.
    check(sqlite3_open_v2(db.c_str(), &d, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), d);
    // These come before BEGIN because SQLite ignores a change of foreign_keys inside a transaction
    // and can't switch to WAL there. A negative cache size is in KiB: 65536 of them are 64 MiB.
    for (const char* pragma : {"PRAGMA foreign_keys = ON", "PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL",
                               "PRAGMA cache_size = -65536", "PRAGMA temp_store = MEMORY"})
        exec(d, pragma);
    // One transaction around all the inserts, so there is one commit and not one per row.
    // IMMEDIATE takes the write lock now and not at the first insert.
    exec(d, "BEGIN IMMEDIATE");
    // The first row of an empty table gets row id 1, the number bound as machine_id for every run
    // below.
    sqlite3_stmt* machine = prepare(d, "INSERT INTO machines (name) VALUES (?1)");
    bindText(machine, 1, "bench");
    stepAndReset(machine, d);
    sqlite3_stmt* test = prepare(d, "INSERT INTO tests (name, unit) VALUES (?1, ?2)");
    // Inserted in list order, so that SQLite's row ids 1, 2, 3 match the ids already packed into
    // the results blobs. The setups below depend on their order in the same way.
    for (const auto& [name, unit] : f.tests) {
        bindText(test, 1, name);
        bindText(test, 2, unit);
        stepAndReset(test, d);
    }
    sqlite3_stmt* setup = prepare(d, "INSERT INTO setups (digest, setup) VALUES (?1, ?2)");
    for (const auto& [digest, text] : f.setups) {
        bindText(setup, 1, digest);
        bindText(setup, 2, text);
        stepAndReset(setup, d);
    }
    // Columns, placeholders and the bind calls below must stay in step: 22 of each. A run whose
    // identity is already stored is passed over without an error.
    sqlite3_stmt* run = prepare(
        d, "INSERT INTO runs (identity, machine_id, program, version, bits, start_utc, start_local, "
           "start_key, end_utc, end_local, sort_time, state, error, source_kind, source_file, "
           "source_line, signature_hash, command_line, settings, setup_id, results, imported_at) "
           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
           "?18, ?19, ?20, ?21, ?22) ON CONFLICT (identity) DO NOTHING");
    for (size_t i = 0; i < f.runs.size(); ++i) {
        const logbook::Run& r = f.runs[i];
        const logbook::RunTexts& t = f.texts[i];
        bindText(run, 1, r.identity);
        sqlite3_bind_int64(run, 2, 1);
        bindText(run, 3, r.program);
        bindText(run, 4, r.version);
        sqlite3_bind_int64(run, 5, r.bits);
        bindText(run, 6, r.startUtc);
        bindText(run, 7, r.startLocal);
        bindText(run, 8, t.startKey);
        bindText(run, 9, r.endUtc);
        bindText(run, 10, r.endLocal);
        bindText(run, 11, t.sortTime);
        bindText(run, 12, support::runStateName(r.state));
        bindText(run, 13, r.error);
        bindText(run, 14, logbook::sourceName(r.source));
        bindText(run, 15, r.sourceFile);
        sqlite3_bind_int64(run, 16, r.sourceLine);
        bindText(run, 17, t.signature);
        bindText(run, 18, r.commandLine);
        bindText(run, 19, t.settings);
        sqlite3_bind_int64(run, 20, f.setupIds[i]);
        sqlite3_bind_blob(run, 21, f.results[i].data(), static_cast<int>(f.results[i].size()), SQLITE_STATIC);
        bindText(run, 22, importedAt);
        stepAndReset(run, d);
    }
    // Statements go first: sqlite3_close refuses with SQLITE_BUSY while one is still open.
    for (sqlite3_stmt* s : {machine, test, setup, run}) sqlite3_finalize(s);
    exec(d, "COMMIT");
    // If closing fails the handle stays valid, so check can still read its message. Closing the
    // last connection also moves the WAL's contents into the main file, and the returned time
    // includes that.
    check(sqlite3_close(d), d);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_StoreFloor(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(floorPass());
    // Uses the size of the log although the floor doesn't read it, so that its bytes per second
    // can be set beside those of grep and the import.
    state.SetBytesProcessed(static_cast<int64_t>(fs::file_size(bigLog())) * state.iterations());
    state.counters["runs"] = static_cast<double>(floorRows().runs.size());
}

// The import as `logbook import` does it, the command and its process: read,
// parse (on several threads), store in one transaction with prepared
// statements, into a new, empty store each time. Each import follows a pass
// of the floor, so that both meet the same load of the machine:
// of_floor_speed is the fastest floor over the fastest import, the two least
// disturbed by other work.
void BM_Import(benchmark::State& state) {
    const fs::path& log = bigLog();
    const auto bytes = fs::file_size(log);
    size_t runs = 0;
    // Zero stands for no pass yet; after the first pass each holds the smallest time so far.
    double importSeconds = 0, floorSeconds = 0;
    for (auto _ : state) {
        // The reported time is the one set by hand below; pausing also keeps the floor pass out of
        // the CPU time the library measures itself.
        state.PauseTiming();
        const double floor = floorPass();
        floorSeconds = floorSeconds > 0 ? std::min(floorSeconds, floor) : floor;
        state.ResumeTiming();
        const fs::path db = benchDir() / "import.sqlite";
        for (const char* end : {"", "-wal", "-shm"}) fs::remove(db.string() + end);
        // The schema made beforehand, as for the floor: both write rows
        // into the same empty store.
        logbook::openSqliteStore(db.string());
        const double secs = timedCommand(binDir + "/logbook --db " + db.string() + " import --machine bench " + log.string());
        state.SetIterationTime(secs);
        importSeconds = importSeconds > 0 ? std::min(importSeconds, secs) : secs;
        // Counted after the time was taken, so opening the store again costs the import nothing.
        // The counter shows the runs of the last pass, to be held against BM_StoreFloor's.
        runs = logbook::openSqliteStore(db.string())->countRuns({});
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.counters["runs"] = static_cast<double>(runs);
    state.counters["floor_ms"] = floorSeconds * 1000;
    state.counters["of_grep_speed"] = grepSeconds > 0 ? grepSeconds / importSeconds : 0;
    // Floor time over import time, so higher is better: a floor of 450 ms and an import of 500 ms
    // give 0.9, just on the goal.
    state.counters["of_floor_speed"] = floorSeconds / importSeconds;
}


// A store of 100000 runs on 20 machines, made once from such blocks.
const fs::path& bigStore() {
    static const fs::path path = [] {
        const fs::path db = benchDir() / "store100k.sqlite";
        fs::remove(db);
        auto store = logbook::openSqliteStore(db.string());
        // One generator for all 20 parts, so the times go on from machine to machine and no run
        // repeats. Each machine gets 5000 blocks, 1250 of each of the four kinds.
        Blocks blocks;
        for (int part = 0; part < 20; ++part) {
            std::string text;
            for (int i = 0; i < 5000; ++i) text += blocks.next();
            logbook::ParseResult r = logbook::parseTextLog(text, "lab" + std::to_string(part) + ".txt");
            for (logbook::Run& run : r.runs) run.machine = "lab" + std::to_string(part);
            store->importRuns(r.runs);
        }
        // 20 times 5000. A block the parser missed, or two runs taken for the same one, would show
        // here; the program ends then, as the times below are meant for a store of this size.
        if (store->countRuns({}) != 100000) {
            std::fprintf(stderr, "the store holds %lld runs, not 100000\n", static_cast<long long>(store->countRuns({})));
            std::exit(1);
        }
        return db;
    }();
    return path;
}

void command(benchmark::State& state, const std::string& args) {
    // Built before the loop, so making the store on first use is not part of a measured iteration.
    const std::string line = binDir + "/logbook --db " + bigStore().string() + " " + args;
    for (auto _ : state) state.SetIterationTime(timedCommand(line));
}

void BM_List(benchmark::State& state) { command(state, "list"); }
// One program on one machine: 1250 of the store's 100000 blocks fit this filter.
void BM_ListMachineProgram(benchmark::State& state) { command(state, "list --machine lab7 --program rasterhold"); }
void BM_ListAll(benchmark::State& state) { command(state, "list --all"); }
void BM_CompareMachinesLatest(benchmark::State& state) { command(state, "compare lab3 lab4"); }
// Two runs from near both ends of the store. Both numbers leave 1 when divided by 4, so, counted
// from 1 in block order, they are blocks of the same kind and have tests to compare.
void BM_CompareRuns(benchmark::State& state) { command(state, "compare 17 99981"); }
void BM_CompareMachinesAll(benchmark::State& state) { command(state, "compare --all lab3 lab4"); }

// Benchmarks run in the order registered here, and BM_GrepCount has to precede BM_Import, which
// reads grepSeconds. UseManualTime makes the reported time the one handed to SetIterationTime; the
// fixed iteration counts keep the library from choosing its own.
BENCHMARK(BM_GrepCount)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StoreFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Import)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_List)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ListMachineProgram)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ListAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CompareMachinesLatest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CompareRuns)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CompareMachinesAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    // The link leads to the program file itself, so the logbook command is found whatever the
    // current directory is. This must precede the benchmarks, which build their commands from it.
    binDir = fs::canonical("/proc/self/exe").parent_path().string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Just the temporary folder is deleted; one chosen through the environment stays, with the log
    // and stores in it.
    if (std::getenv("LOGBOOK_BENCH_DIR") == nullptr) fs::remove_all(benchDir());
    return 0;
}
