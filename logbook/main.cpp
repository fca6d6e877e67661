// logbook: imports the suite's text logs and run records into a store,
// lists and shows the runs, compares runs, machines or log files with a
// verdict that knows the noise, and exports the results.
//
// The store is a SQLite file or, for many machines, a PostgreSQL database:
// --db, else LOGBOOK_DB, else the SQLite file under the data folder.
//
// Exit status: 0 done; 1 a failure (a file that cannot be read, a store
// error), or with --fail-on-regression a test that got slower; 2 a command
// line that cannot be used; 3 an import that skipped damaged blocks (all
// else of the files was stored); 128 + N chart or report stopped by signal
// N (SIGINT, SIGTERM, SIGHUP), gnuplot ended and its folder removed.
#include <CLI/CLI.hpp>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "logbook/chart.h"
#include "logbook/compare.h"
#include "logbook/export.h"
#include "logbook/record_log.h"
#include "logbook/report.h"
#include "logbook/store.h"
#include "logbook/store_url.h"
#include "logbook/text_import.h"
#include "logbook/text_log.h"
#include "support/build_info.h"

namespace {

using namespace logbook;

bool readWholeFile(const std::string& path, std::string& text, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "is a directory" : std::strerror(errno);
        ::close(fd);
        return false;
    }
    text.clear();
    if (S_ISREG(st.st_mode)) text.reserve(static_cast<size_t>(st.st_size));
    char buffer[1 << 16];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            ::close(fd);
            return false;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

bool endsWithJsonl(const std::string& path) {
    return path.size() >= 6 && path.compare(path.size() - 6, 6, ".jsonl") == 0;
}

bool isRecordFile(const std::string& path, std::string_view text) {
    return endsWithJsonl(path) || looksLikeRecords(text);
}

// Parses a log file of either kind.
ParseResult parseFile(const std::string& path, const std::string& text) {
    if (isRecordFile(path, text)) return parseRecordLog(text, path);
    return parseTextLog(text, path);
}


struct Options {
    std::string db;
    // import
    std::vector<std::string> files;
    std::string machine;
    // list / export selection
    std::string program, state;
    std::vector<int64_t> ids;
    int64_t limit = 50;
    bool all = false;
    bool latest = false;
    bool idsOnly = false;
    // show
    int64_t run = 0;
    // compare
    std::string a, b;
    double thresholdPercent = 5;
    double level = 0.05;
    bool failOnRegression = false;
    // export
    std::string format;
    std::string output;
    // sync
    std::string from, to;
    // chart, report
    std::vector<std::string> sources;
    std::string kind = "bars";
    std::string baseline;
    bool keepScript = false;
};

// A command line that names a store it cannot use.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Refuses a URL that carries a password: a command line and the
// environment of a script are seen by others and kept in shell histories.
const std::string& checkedLocation(const std::string& where) {
    if (isPostgresUrl(where) && urlHasPassword(where))
        throw UsageError(urlWithoutPassword(where) +
                         " carries a password; remove it and keep it in ~/.pgpass or PGPASSWORD");
    return where;
}

// --db, else LOGBOOK_DB, else the default SQLite file.
std::string storeLocation(const Options& o) {
    if (!o.db.empty()) return checkedLocation(o.db);
    if (const char* env = std::getenv("LOGBOOK_DB"); env && env[0]) return checkedLocation(env);
    return defaultStorePath();
}

std::unique_ptr<Store> openStore(const Options& o) { return logbook::openStore(storeLocation(o)); }

int importFiles(const Options& o) {
    auto store = openStore(o);
    int status = 0;
    for (const std::string& path : o.files) {
        // Mapped, not read whole: the import keeps only the pages it reads.
        LogText file;
        std::string why;
        if (!file.open(path, why)) {
            std::fprintf(stderr, "logbook: cannot read %s: %s\n", path.c_str(), why.c_str());
            status = 1;
            continue;
        }
        const std::string_view text = file.text();
        // Each run goes to the store as soon as it is read; the file is one
        // transaction.
        auto importer = store->beginImport();
        std::vector<Problem> problems;
        size_t read = 0;
        const auto adjust = [&](Run& r) {
            if (!o.machine.empty() && (r.source == SourceKind::text || r.machine == "unknown")) r.machine = o.machine;
        };
        if (isRecordFile(path, text)) {
            parseRecordLog(text, path, [&](Run&& r) {
                adjust(r);
                importer->add(r);
                ++read;
            }, problems);
        } else {
            TextImportOptions options;
            options.adjust = adjust;
            options.consumed = [&](size_t offset) { file.release(offset); };
            read = importTextLog(text, path, *importer, problems, options);
        }
        ImportSummary s;
        try {
            s = importer->commit();
        } catch (const StoreCommitInDoubt& e) {
            throw StoreError(path + ": " + e.what());
        } catch (const StoreError& e) {
            throw StoreError(path + ": " + e.what() + "; nothing of this file was stored");
        }
        for (const Problem& p : problems) std::fprintf(stderr, "logbook: %s\n", p.text().c_str());
        if (!problems.empty() && status == 0) status = 3;
        std::printf("%s: %zu run%s read, %d added, %d already stored", path.c_str(), read, read == 1 ? "" : "s",
                    s.added, s.duplicates);
        if (s.describedByRecord) std::printf(", %d described by stored records", s.describedByRecord);
        if (s.replaced) std::printf(", %d text run%s replaced by records", s.replaced, s.replaced == 1 ? "" : "s");
        if (!problems.empty())
            std::printf(", %zu damaged block%s skipped", problems.size(), problems.size() == 1 ? "" : "s");
        std::printf("\n");
    }
    return status;
}

// push: an import into the shared store, which must be a PostgreSQL one.
int pushFiles(const Options& o) {
    if (!isPostgresUrl(storeLocation(o)))
        throw UsageError("push sends runs to a shared PostgreSQL store: give --db postgresql://USER@HOST/DB "
                         "or set LOGBOOK_DB (import stores into a local file)");
    return importFiles(o);
}

// sync: every run of one store into another, as one import; runs the
// target holds already are skipped, so a sync can be repeated.
int syncStores(const Options& o) {
    const std::string from = checkedLocation(o.from);
    const std::string to = o.to.empty() ? storeLocation(o) : checkedLocation(o.to);
    if (from == to || (!isPostgresUrl(from) && !isPostgresUrl(to) && sqlitePathOf(from) == sqlitePathOf(to)))
        throw UsageError("sync: --from and --to name the same store");
    if (!isPostgresUrl(from)) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(sqlitePathOf(from), ec))
            throw UsageError("sync: no logbook file " + sqlitePathOf(from));
    }
    auto source = logbook::openStore(from);
    auto target = logbook::openStore(to);
    std::vector<StoredRun> stored = source->loadRuns(RunFilter{});
    // Oldest first, so the target numbers them in the order they were made.
    std::reverse(stored.begin(), stored.end());
    auto importer = target->beginImport();
    for (const StoredRun& s : stored) importer->add(s.run);
    const ImportSummary s = importer->commit();
    std::printf("%s: %zu run%s read, %d added, %d already stored", urlWithoutPassword(from).c_str(), stored.size(),
                stored.size() == 1 ? "" : "s", s.added, s.duplicates);
    if (s.describedByRecord) std::printf(", %d described by stored records", s.describedByRecord);
    if (s.replaced) std::printf(", %d text run%s replaced by records", s.replaced, s.replaced == 1 ? "" : "s");
    std::printf(" in %s\n", urlWithoutPassword(to).c_str());
    return 0;
}

RunFilter filterOf(const Options& o, bool limited) {
    RunFilter f;
    f.machine = o.machine;
    f.program = o.program;
    f.state = o.state;
    f.ids = o.ids;
    f.limit = limited && !o.all ? o.limit : 0;
    return f;
}

int listRuns(const Options& o) {
    auto store = openStore(o);
    if (o.latest) {
        if (o.machine.empty()) {
            std::fprintf(stderr, "logbook: list --latest needs --machine\n");
            return 2;
        }
        for (const StoredRun& s : store->latestRuns(o.machine)) {
            if (!o.program.empty() && s.run.program != o.program) continue;
            if (o.idsOnly) std::printf("%lld\n", static_cast<long long>(s.id));
            else std::printf("%lld %s %s\n", static_cast<long long>(s.id), s.run.group().c_str(), s.run.sortTime().c_str());
        }
        return 0;
    }
    const RunFilter filter = filterOf(o, true);
    const auto runs = store->listRuns(filter);
    if (o.idsOnly) {
        for (const RunSummary& r : runs) std::printf("%lld\n", static_cast<long long>(r.id));
        return 0;
    }
    size_t width = 7;
    for (const RunSummary& r : runs) width = std::max(width, r.machine.size());
    std::string out;
    char line[1024];
    std::snprintf(line, sizeof line, "%6s  %-*s  %-11s %4s  %-19s  %-11s %5s  %s\n", "run", static_cast<int>(width),
                  "machine", "program", "bits", "start", "state", "tests", "source");
    out += line;
    for (const RunSummary& r : runs) {
        std::string time = r.sortTime.empty() ? "-" : r.sortTime;
        if (time.size() > 10) time[10] = ' ';
        std::string state = r.state;
        const std::string source = r.sourceFile + ":" + std::to_string(r.sourceLine) +
                                   (r.source == SourceKind::record ? " (record)" : "");
        std::snprintf(line, sizeof line, "%6lld  %-*s  %-11s %4s  %-19s  %-11s %5d  %s\n",
                      static_cast<long long>(r.id), static_cast<int>(width), r.machine.c_str(), r.program.c_str(),
                      r.bits ? std::to_string(r.bits).c_str() : "-", time.c_str(), state.c_str(), r.tests,
                      source.c_str());
        out += line;
    }
    const int64_t total = store->countRuns(filter);
    if (static_cast<int64_t>(runs.size()) < total)
        out += "(" + std::to_string(runs.size()) + " newest of " + std::to_string(total) + " runs; --all lists every one)\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int showRun(const Options& o) {
    auto store = openStore(o);
    const auto stored = store->loadRun(o.run);
    if (!stored) {
        std::fprintf(stderr, "logbook: no run %lld in the logbook\n", static_cast<long long>(o.run));
        return 1;
    }
    const Run& r = stored->run;
    std::printf("run %lld\n", static_cast<long long>(stored->id));
    std::printf("  machine      %s\n  program      %s\n  version      %s\n  bits         %s\n", r.machine.c_str(),
                r.program.c_str(), r.version.c_str(), r.bits ? std::to_string(r.bits).c_str() : "-");
    std::printf("  start        %s%s\n", r.startLocal.empty() ? "-" : r.startLocal.c_str(),
                r.startUtc.empty() ? "" : (" (" + r.startUtc + ")").c_str());
    std::printf("  end          %s%s\n", r.endLocal.empty() ? "-" : r.endLocal.c_str(),
                r.endUtc.empty() ? "" : (" (" + r.endUtc + ")").c_str());
    std::printf("  state        %s%s\n", support::runStateName(r.state), r.error.empty() ? "" : (": " + r.error).c_str());
    if (!r.commandLine.empty()) std::printf("  command line %s\n", r.commandLine.c_str());
    std::printf("  source       %s:%d (%s)\n", r.sourceFile.c_str(), r.sourceLine,
                r.source == SourceKind::record ? "run record" : "text log");
    std::printf("  tests\n");
    for (const TestValue& t : r.tests) {
        if (t.value) std::printf("    %-26s %14.3f %s\n", t.name.c_str(), *t.value, t.unit.c_str());
        else std::printf("    %-26s %14s %s\n", t.name.c_str(), "not run", t.unit.c_str());
    }
    std::printf("  settings     %s\n", r.settings.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    std::printf("  setup\n%s\n", r.setup.dump(4, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    return 0;
}

bool allDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789,") == std::string::npos && s.front() != ',';
}

// A side of a comparison: a log file, run ids ("12" or "3,4,5"), or a
// machine (its latest complete runs, or with --all every complete run).
bool resolveSide(Store* store, const std::string& side, bool all, const std::string& program, std::vector<Run>& runs,
                 std::string& label, bool& storeNeeded) {
    const auto wanted = [&](const Run& r) { return program.empty() || r.program == program; };
    std::error_code ec;
    if (std::filesystem::is_regular_file(side, ec)) {
        std::string text, why;
        if (!readWholeFile(side, text, why)) {
            std::fprintf(stderr, "logbook: cannot read %s: %s\n", side.c_str(), why.c_str());
            return false;
        }
        ParseResult parsed = parseFile(side, text);
        for (const Problem& p : parsed.problems) std::fprintf(stderr, "logbook: %s\n", p.text().c_str());
        size_t complete = 0;
        for (Run& r : parsed.runs) {
            if (!wanted(r)) continue;
            complete += r.counts();
            runs.push_back(std::move(r));
        }
        label = "file " + side + " (" + std::to_string(complete) + " complete run" + (complete == 1 ? "" : "s") + ")";
        return true;
    }
    storeNeeded = true;
    if (!store) return true;
    if (allDigits(side)) {
        std::string ids;
        std::stringstream list(side);
        std::string item;
        while (std::getline(list, item, ',')) {
            if (item.empty()) continue;
            const auto stored = store->loadRun(std::stoll(item));
            if (!stored) {
                std::fprintf(stderr, "logbook: no run %s in the logbook\n", item.c_str());
                return false;
            }
            if (!stored->run.counts())
                std::fprintf(stderr, "logbook: run %s ended %s; it does not count as a result\n", item.c_str(),
                             support::runStateName(stored->run.state));
            ids += (ids.empty() ? "" : ", ") + item;
            runs.push_back(stored->run);
        }
        label = "run" + std::string(side.find(',') == std::string::npos ? " " : "s ") + ids;
        return true;
    }
    const auto machines = store->machines();
    if (std::find(machines.begin(), machines.end(), side) == machines.end()) {
        std::fprintf(stderr, "logbook: \"%s\" is no file, run or machine of the logbook\n", side.c_str());
        return false;
    }
    std::vector<StoredRun> stored;
    if (all) {
        RunFilter f;
        f.machine = side;
        f.program = program;
        f.state = "complete";
        f.withSetup = false;
        stored = store->loadRuns(f);
    } else {
        stored = store->latestRuns(side);
    }
    std::string ids;
    runs.reserve(runs.size() + stored.size());
    stored.erase(std::remove_if(stored.begin(), stored.end(), [&](const StoredRun& s) { return !wanted(s.run); }),
                 stored.end());
    for (StoredRun& s : stored) {
        ids += (ids.empty() ? "" : ", ") + std::to_string(s.id);
        runs.push_back(std::move(s.run));
    }
    label = "machine " + side + (all ? ", all " + std::to_string(stored.size()) + " complete runs"
                                     : ", latest run of each program (run" + std::string(stored.size() == 1 ? " " : "s ") +
                                           ids + ")");
    return true;
}

int compareSides(const Options& o) {
    std::unique_ptr<Store> store;
    std::vector<Run> a, b;
    std::string labelA, labelB;
    bool needA = false, needB = false;
    // Files need no store; runs and machines do.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(o.a, ec) || !std::filesystem::is_regular_file(o.b, ec)) store = openStore(o);
    if (!resolveSide(store.get(), o.a, o.all, o.program, a, labelA, needA)) return 1;
    if (!resolveSide(store.get(), o.b, o.all, o.program, b, labelB, needB)) return 1;
    CompareOptions options;
    options.threshold = o.thresholdPercent / 100;
    options.level = o.level;
    const Comparison c = compareRuns(a, b, options);
    const std::string text = formatComparison(c, labelA, labelB, options);
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (o.failOnRegression && c.anySlower()) {
        std::fprintf(stderr, "logbook: B is slower in at least one test\n");
        return 1;
    }
    return 0;
}

int exportRuns(const Options& o) {
    auto store = openStore(o);
    const auto runs = store->loadRuns(filterOf(o, false));
    const std::string text = o.format == "csv" ? exportCsv(runs) : exportJson(runs);
    if (o.output.empty() || o.output == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::ofstream out(o.output, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "logbook: cannot write %s: %s\n", o.output.c_str(), std::strerror(errno));
        return 1;
    }
    return 0;
}

// A series of a chart or report: a log file, run ids or a machine (its
// latest complete runs, or with all every complete run, with their setups).
bool seriesOf(Store* store, const std::string& side, bool all, const std::string& program, Series& s) {
    std::error_code ec;
    const bool file = std::filesystem::is_regular_file(side, ec);
    s.label = side;
    if (file || allDigits(side) || !all) {
        std::string label;
        bool needed = false;
        if (!resolveSide(store, side, all, program, s.runs, label, needed)) return false;
        if (allDigits(side) && !file) s.label = runListLabel(side, s.runs);
        return true;
    }
    const auto machines = store->machines();
    if (std::find(machines.begin(), machines.end(), side) == machines.end()) {
        std::fprintf(stderr, "logbook: \"%s\" is no file, run or machine of the logbook\n", side.c_str());
        return false;
    }
    RunFilter f;
    f.machine = side;
    f.program = program;
    f.state = "complete";
    for (StoredRun& r : store->loadRuns(f)) s.runs.push_back(std::move(r.run));
    return true;
}

// The series of the sources, every machine of the store when none is named.
bool seriesOfSources(const Options& o, std::vector<Series>& series) {
    std::unique_ptr<Store> store;
    std::vector<std::string> sources = o.sources;
    std::error_code ec;
    bool needStore = sources.empty();
    for (const std::string& side : sources) needStore = needStore || !std::filesystem::is_regular_file(side, ec);
    if (needStore) store = openStore(o);
    if (sources.empty()) sources = store->machines();
    if (sources.empty()) {
        std::fprintf(stderr, "logbook: the logbook holds no runs\n");
        return false;
    }
    for (const std::string& side : sources) {
        Series s;
        if (!seriesOf(store.get(), side, o.all, o.program, s)) return false;
        series.push_back(std::move(s));
    }
    return true;
}

bool hasControlCharacters(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

int drawChartCommand(const Options& o) {
    stopOnSignals();
    ChartFormat format;
    if (!chartFormatOf(o.output, format)) {
        std::fprintf(stderr, "logbook: the chart's name must end in .svg or .png: %s\n", o.output.c_str());
        return 2;
    }
    if (hasControlCharacters(o.output)) {
        std::fprintf(stderr, "logbook: the chart's name holds control characters\n");
        return 2;
    }
    if (o.kind == "verdict" && o.sources.size() != 2) {
        std::fprintf(stderr, "logbook: chart --kind verdict compares two sides: name A and B\n");
        return 2;
    }
    std::vector<Series> series;
    if (!seriesOfSources(o, series)) return 1;
    const std::string stem = std::filesystem::path(o.output).stem().string();
    ChartScript chart;
    std::string why;
    bool ok = false;
    if (o.kind == "bars") {
        BarOptions bars;
        if (!o.baseline.empty()) {
            for (size_t i = 0; i < series.size(); ++i)
                if (series[i].label == o.baseline || (o.sources.size() > i && o.sources[i] == o.baseline))
                    bars.baseline = static_cast<int>(i);
            if (bars.baseline < 0) {
                std::fprintf(stderr, "logbook: the baseline \"%s\" is none of the chart's sources\n", o.baseline.c_str());
                return 2;
            }
        }
        ok = barChart(series, bars, format, stem, chart, why);
    } else if (o.kind == "sizes") {
        ok = sizeChart(series, format, stem, chart, why);
    } else {
        CompareOptions options;
        options.threshold = o.thresholdPercent / 100;
        options.level = o.level;
        const Comparison c = compareRuns(series[0].runs, series[1].runs, options);
        ok = verdictChart(c, series[0].label, series[1].label, format, stem, chart, why);
    }
    if (!ok || !drawChart(chart, o.output, o.keepScript, why)) {
        std::fprintf(stderr, "logbook: %s\n", why.c_str());
        return stopSignal() ? 128 + stopSignal() : 1;
    }
    if (stopSignal()) return 128 + stopSignal();
    std::printf("%s: %d bar%s, %d point%s\n", o.output.c_str(), chart.bars, chart.bars == 1 ? "" : "s", chart.points,
                chart.points == 1 ? "" : "s");
    return 0;
}

int reportCommand(const Options& o) {
    stopOnSignals();
    std::vector<Series> series;
    if (!seriesOfSources(o, series)) return 1;
    ReportOptions options;
    options.compare.threshold = o.thresholdPercent / 100;
    options.compare.level = o.level;
    options.generated = support::isoTimeLocal(std::chrono::system_clock::now());
    std::string html, why;
    if (!buildReport(series, options, html, why)) {
        std::fprintf(stderr, "logbook: %s\n", why.c_str());
        return stopSignal() ? 128 + stopSignal() : 1;
    }
    // Written beside the target and moved over it, so a failure leaves
    // any earlier report whole; a stop signal meanwhile removes the part.
    const StopDeferred untilMoved;
    const std::string partial = o.output + ".partial";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << html;
    out.close();
    std::error_code ec;
    if (stopSignal()) {
        std::filesystem::remove(partial, ec);
        return 128 + stopSignal();
    }
    if (!out || (std::filesystem::rename(partial, o.output, ec), ec)) {
        std::fprintf(stderr, "logbook: cannot write %s: %s\n", o.output.c_str(),
                     ec ? ec.message().c_str() : std::strerror(errno));
        std::filesystem::remove(partial, ec);
        return 1;
    }
    if (stopSignal()) return 128 + stopSignal();
    std::printf("%s: report of %zu source%s\n", o.output.c_str(), series.size(), series.size() == 1 ? "" : "s");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // An import reads on several threads, each allocating many small
    // objects in its own heap: growing those heaps in larger steps, and not
    // handing memory back at every free, saves tens of thousands of calls
    // into the kernel that all wait on one lock.
    mallopt(M_TOP_PAD, 16 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    Options o;
    CLI::App app{"logbook: imports, compares and exports the results of the display and image speed tests"};
    app.require_subcommand(1);
    app.set_version_flag("--version", "logbook 1.0 (" + std::to_string(sizeof(void*) * 8) + "-bit build, git " +
                                          support::kGitRevision + ")");
    app.add_option("--db", o.db,
                   "the logbook: a SQLite file (PATH or sqlite:PATH) or a shared store (postgresql://USER@HOST[:PORT]/DB, "
                   "its password from ~/.pgpass or PGPASSWORD); default $LOGBOOK_DB, else " + defaultStorePath());

    CLI::App* import = app.add_subcommand("import", "read text logs (VideoLog.txt, BMPTime.txt) and run records (.jsonl) into the logbook");
    import->add_option("files", o.files, "log files")->required();
    import->add_option("--machine", o.machine, "the machine of text blocks (they name none; default: one made from their system lines)");

    CLI::App* push = app.add_subcommand(
        "push", "import log files into the shared PostgreSQL store (--db or LOGBOOK_DB), one transaction a file");
    push->add_option("files", o.files, "log files")->required();
    push->add_option("--machine", o.machine, "the machine of text blocks (they name none; default: one made from their system lines)");

    CLI::App* sync = app.add_subcommand("sync", "copy every run of one store into another (runs it holds already are skipped)");
    sync->add_option("--from", o.from, "the store to read: sqlite:PATH, PATH or postgresql://...")->required();
    sync->add_option("--to", o.to, "the store to fill (default --db, else LOGBOOK_DB)");

    CLI::App* list = app.add_subcommand("list", "list the runs, newest first");
    list->add_option("--machine", o.machine, "only this machine's runs");
    list->add_option("--program", o.program, "only this program's runs");
    list->add_option("--state", o.state, "only runs in this state")
        ->check(CLI::IsMember({"complete", "escape", "closed", "interrupted", "error"}));
    list->add_option("--limit", o.limit, "how many (default 50)")->check(CLI::PositiveNumber);
    list->add_flag("--all", o.all, "every run");
    list->add_flag("--latest", o.latest, "with --machine: its newest complete run of each program");
    list->add_flag("--ids", o.idsOnly, "only the run numbers, one a line (for scripts)");

    CLI::App* show = app.add_subcommand("show", "show one run with its tests and setup");
    show->add_option("run", o.run, "the run's number (from list)")->required();

    CLI::App* compare = app.add_subcommand(
        "compare", "compare A with B: runs (12 or 3,4,5), machines (latest runs, or --all) or log files read directly");
    compare->add_option("A", o.a, "the first side")->required();
    compare->add_option("B", o.b, "the second side")->required();
    compare->add_flag("--all", o.all, "with machines: every complete run, not only the latest");
    compare->add_option("--threshold", o.thresholdPercent, "smallest change of the medians that counts, in per cent (default 5)")
        ->check(CLI::Range(0.0, 1000.0));
    compare->add_option("--level", o.level, "largest p-value of the U test that counts as real (default 0.05)")
        ->check(CLI::Range(0.0, 1.0));
    compare->add_flag("--fail-on-regression", o.failOnRegression, "exit with status 1 when a test is slower");
    compare->add_option("--program", o.program, "only this program's tables");

    CLI::App* exporter = app.add_subcommand("export", "one row per test result with every setup field");
    exporter->add_option("--format", o.format, "csv or json")->required()->check(CLI::IsMember({"csv", "json"}));
    exporter->add_option("--machine", o.machine, "only this machine's runs");
    exporter->add_option("--program", o.program, "only this program's runs");
    exporter->add_option("--state", o.state, "only runs in this state")
        ->check(CLI::IsMember({"complete", "escape", "closed", "interrupted", "error"}));
    exporter->add_option("--run", o.ids, "only these runs");
    exporter->add_option("-o,--output", o.output, "write to this file (default standard output)");

    CLI::App* chart = app.add_subcommand(
        "chart", "draw runs with gnuplot: bars per test, Rasterhold against image size, or the verdicts of A against B");
    chart->add_option("sources", o.sources, "machines, runs (12 or 3,4,5) or log files (default: every machine)");
    chart->add_option("-o,--output", o.output, "the picture: FILE.svg or FILE.png")->required();
    chart->add_option("--kind", o.kind, "bars (default), sizes (Rasterhold) or verdict (two sources)")
        ->check(CLI::IsMember({"bars", "sizes", "verdict"}));
    chart->add_option("--baseline", o.baseline, "bars relative to this source (default: absolute values)");
    chart->add_flag("--all", o.all, "with machines: every complete run, not only the latest");
    chart->add_option("--program", o.program, "only this program's runs");
    chart->add_flag("--keep-script", o.keepScript, "keep the gnuplot script and data beside the picture (FILE.gp and FILE.dat, replacing earlier ones)");
    chart->add_option("--threshold", o.thresholdPercent, "verdict: smallest change that counts, in per cent (default 5)")
        ->check(CLI::Range(0.0, 1000.0));
    chart->add_option("--level", o.level, "verdict: largest p-value that counts as real (default 0.05)")
        ->check(CLI::Range(0.0, 1.0));

    CLI::App* report = app.add_subcommand(
        "report", "one self-contained HTML page: setups side by side, comparisons with the first source, charts");
    report->add_option("sources", o.sources, "machines, runs (12 or 3,4,5) or log files (default: every machine)");
    report->add_option("-o,--output", o.output, "the page, e.g. report.html")->required();
    report->add_flag("--all", o.all, "with machines: every complete run, not only the latest");
    report->add_option("--program", o.program, "only this program's runs");
    report->add_option("--threshold", o.thresholdPercent, "smallest change that counts, in per cent (default 5)")
        ->check(CLI::Range(0.0, 1000.0));
    report->add_option("--level", o.level, "largest p-value that counts as real (default 0.05)")
        ->check(CLI::Range(0.0, 1.0));

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    try {
        if (*import) return importFiles(o);
        if (*push) return pushFiles(o);
        if (*sync) return syncStores(o);
        if (*list) return listRuns(o);
        if (*show) return showRun(o);
        if (*compare) return compareSides(o);
        if (*exporter) return exportRuns(o);
        if (*chart) return drawChartCommand(o);
        if (*report) return reportCommand(o);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "logbook: %s\n", e.what());
        return 2;
    } catch (const StoreError& e) {
        std::fprintf(stderr, "logbook: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "logbook: %s\n", e.what());
        return 1;
    }
    return 2;
}
