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
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <tuple>
#include <sstream>

#include "logbook/comparing/compare.h"
#include "logbook/comparing/sides.h"
#include "logbook/presenting/chart.h"
#include "logbook/presenting/export.h"
#include "logbook/presenting/names.h"
#include "logbook/presenting/report.h"
#include "logbook/reading/record_log.h"
#include "logbook/reading/text_import.h"
#include "logbook/reading/text_log.h"
#include "logbook/safe_text.h"
#include "logbook/storing/store.h"
#include "logbook/storing/store_url.h"
#include "support/build_info.h"

namespace {

using namespace logbook;

// The exit statuses beside 0, 1 and 2.
constexpr int kDamagedBlocks = 3;  // import: damaged blocks skipped
// Shares the value 3 with kDamagedBlocks. One process runs a single subcommand, so the command
// that was run tells which of the two is meant.
constexpr int kCannotTell = 3;     // compare --fail-on-regression: a verdict it cannot give
// Kept apart from 1, so a script can tell an empty selection from a failure.
constexpr int kNothing = 4;        // no run selected

// checkProgram compares with these exactly and refuses any other non-empty --program before a
// store is opened, so a new program has to be added here before it can be selected.
const char* const kPrograms[] = {"pencaster", "flitterdeck", "trellisor", "rasterhold"};
// Must hold the name of each subcommand that main adds. unknownCommand runs before CLI11 and ends
// the program on a word that is not in this table.
const char* const kCommands[] = {"import", "push", "sync", "list", "show", "compare", "export", "chart", "report",
                                 "rename-machine"};

// One set of values for all subcommands: main binds the options of each to these fields, and
// several share a field. The initial value is what holds when an option is not given; the help
// texts state the defaults by hand and have to follow a change here.
struct Options {
    std::string db;
    // 0 means no limit, which is why its check in main starts at 0 and not at 1.
    int waitSeconds = 30;
    // import
    std::vector<std::string> files;
    // For import and push the name to store the runs under; for list and export a filter, where
    // empty means any machine.
    std::string machine;
    // list / export selection
    std::string program, state;
    std::vector<int64_t> ids;
    // Used by list alone; filterOf turns it into 0, no limit, with --all and for export.
    int64_t limit = 50;
    // For list it lifts the limit; for compare, chart and report it takes every complete run of a
    // machine in place of the latest.
    bool all = false;
    bool latest = false;
    // Read only together with latest; counted for each program, bits and back end separately, not
    // over the whole list.
    int64_t latestRuns = 1;
    bool idsOnly = false;
    // show
    int64_t run = 0;
    // rename-machine
    std::string renameFrom, renameTo;
    // compare
    std::string a, b;
    // In per cent as typed; the commands divide it by 100 for CompareOptions, so 5 becomes 0.05.
    double thresholdPercent = 5;
    // A p-value from above 0 to 1, handed on as it is, unlike the threshold beside it.
    double level = 0.05;
    bool failOnRegression = false;
    bool acrossBackends = false;
    // Implies acrossBackends in compareSides, since its two sides differ in back end by
    // definition.
    bool byBackend = false;
    // export
    std::string format;
    // For export, empty or "-" means standard output; chart and report require a file name.
    std::string output;
    // sync
    std::string from, to;
    // chart, report
    std::vector<std::string> sources;
    std::vector<std::string> labels;  // names for the sources, in their order
    // drawChartCommand tests for bars and sizes and takes anything else as verdict, relying on the
    // check of the option in main for the three allowed words.
    std::string kind = "bars";
    // Matched against a series' label or its source as typed; empty draws absolute values.
    std::string baseline;
    bool keepScript = false;
};

// A command line that names a store it cannot use.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// libpq's keywords, of which a connection string "host=db dbname=results"
// is made.
bool libpqKeyword(const std::string& key) {
    // Matched exactly, case included. A single word with a key that is not in this list makes
    // looksLikeConnectionString take the whole text for something else.
    static const char* const keys[] = {
        "host", "hostaddr", "port", "dbname", "user", "password", "passfile", "connect_timeout", "client_encoding",
        "options", "application_name", "fallback_application_name", "keepalives", "sslmode", "sslcert", "sslkey",
        "sslrootcert", "sslcrl", "requiressl", "gssencmode", "krbsrvname", "service", "target_session_attrs"};
    return std::find_if(std::begin(keys), std::end(keys), [&](const char* k) { return key == k; }) != std::end(keys);
}

// True when every blank-separated word is key=value with a libpq keyword.
bool looksLikeConnectionString(const std::string& where) {
    std::istringstream words(where);
    std::string word;
    int count = 0;
    while (words >> word) {
        const size_t eq = word.find('=');
        // The first word that does not fit settles it. "host=db dbname=results" passes word by
        // word, while "sqlite:host=db" has the key "sqlite:host", which is no keyword, and so can
        // still name a file called host=db.
        if (eq == std::string::npos || !libpqKeyword(word.substr(0, eq))) return false;
        ++count;
    }
    // An empty or blank text has no words at all and must not count as a connection string.
    return count > 0;
}

// Refuses a URL that carries a password: a command line and the
// environment of a script are seen by others and kept in shell histories.
// Refuses a libpq connection string too, which would otherwise name a
// SQLite file (after its password, as like as not).
const std::string& checkedLocation(const std::string& where) {
    // The message shows the URL with its password taken out, so that the refusal does not itself
    // print the secret to a terminal or a log.
    if (isPostgresUrl(where) && urlHasPassword(where))
        throw UsageError(shownText(urlWithoutPassword(where)) +
                         " carries a password; remove it and keep it in ~/.pgpass or PGPASSWORD");
    if (looksLikeConnectionString(where))
        throw UsageError("the store's location looks like a libpq connection string (key=value words); write it as "
                         "postgresql://USER@HOST[:PORT]/DB, with the password in ~/.pgpass or PGPASSWORD (or "
                         "sqlite:PATH for a file of that name)");
    // Returns the argument itself, not a copy. The callers copy it into a string at once; a
    // reference kept to it would dangle where the argument was a temporary, as with the
    // environment's value in storeLocation.
    return where;
}

// --db, else LOGBOOK_DB, else the default SQLite file.
std::string storeLocation(const Options& o) {
    // An empty --db counts as not given and falls through to the environment.
    if (!o.db.empty()) return checkedLocation(o.db);
    // A variable that is set but empty counts as unset. Its value passes the same checks as --db;
    // the default path needs none.
    if (const char* env = std::getenv("LOGBOOK_DB"); env && env[0]) return checkedLocation(env);
    return defaultStorePath();
}

// Takes the location from the caller, because sync opens two stores and storeLocation can name
// just one.
std::unique_ptr<Store> openStore(const Options& o, StoreAccess access, const std::string& where) {
    StoreOptions options;
    options.access = access;
    options.waitSeconds = o.waitSeconds;
    // The qualification is needed: the overloads in this unnamed namespace hide the library's
    // function of the same name from an unqualified call.
    return logbook::openStore(where, options);
}

// For the commands that work on one store. A location that cannot be used throws UsageError here,
// which main turns into status 2.
std::unique_ptr<Store> openStore(const Options& o, StoreAccess access) {
    return openStore(o, access, storeLocation(o));
}

// A name the user gives a machine or a source: one line of text.
void checkName(const char* option, const std::string& name) {
    if (name.empty()) throw UsageError(std::string(option) + " needs a name, not an empty text");
    // Gives the first offending character in its escaped form, ready for the message, or an empty
    // text when the name is fine.
    const std::string bad = firstUnprintable(name);
    if (bad.empty()) return;
    // A byte of its own above 0x7f is no UTF-8; anything else is a control.
    const bool notUtf8 = bad.size() == 4 && bad[1] == 'x' && bad[2] >= '8';
    // The kind of offender is read from its escape: \xc3 has 'c' in third place, which compares
    // above '8', and is called a byte that is no UTF-8, while \x1b has '1' and is called a control
    // character.
    throw UsageError(std::string(option) + " \"" + shownText(name) + "\" holds " +
                     (notUtf8 ? "a byte that is no UTF-8 (" : "a control character (") + bad +
                     "); a name is one line of printable text");
}

// A program name as the store keeps it.
void checkProgram(const std::string& program) {
    // An empty name means that no program filter was given, so main can call this for every
    // subcommand, also those without --program.
    if (program.empty() || std::find(std::begin(kPrograms), std::end(kPrograms), program) != std::end(kPrograms))
        return;
    std::string text = "no program is named \"" + shownText(program) + "\"";
    // Empty when no known name is near enough to suggest; the message then lists the programs
    // without a guess.
    const std::string near = nearestName(program, kPrograms);
    if (!near.empty()) text += " (did you mean " + near + "?)";
    throw UsageError(text + "; the programs are " + joinedNames(kPrograms) +
                     " (trellisor holds the 32-bit trellisor32's runs too)");
}

// Says that nothing was selected, on standard error, and gives the status.
int nothingSelected(const std::string& what) {
    // Writes to standard error, so a script that reads the run numbers or the export from standard
    // output gets nothing there. Returns the status so that a command can end with this call.
    std::fprintf(stderr, "logbook: %s\n", what.c_str());
    return kNothing;
}

// What a machine filter that matches nothing may have meant: "" when the
// machine is known.
std::string unknownMachine(Store& store, const std::string& machine) {
    // No filter was given, so the machine cannot be the reason for an empty result.
    if (machine.empty()) return "";
    const auto machines = store.machines();
    if (std::find(machines.begin(), machines.end(), machine) != machines.end()) return "";
    std::string text = "no machine \"" + shownText(machine) + "\" in the logbook";
    const std::string near = nearestName(machine, machines);
    if (!near.empty()) text += " (did you mean \"" + shownText(near) + "\"?)";
    // The list of machines is left out when it would be empty; the text says so instead.
    return text + (machines.empty() ? "; it holds no machines" : "; the machines are " + joinedNames(machines));
}

// Opens the store once and imports each file on its own. A file that cannot be opened is reported
// and the next one is tried, but a store error is thrown and ends the command; files committed
// before it stay stored.
int importFiles(const Options& o) {
    auto store = openStore(o, StoreAccess::create);
    int status = 0;
    for (const std::string& path : o.files) {
        // Mapped, not read whole: the import keeps only the pages it reads.
        LogText file;
        std::string why;
        // Status 1 is set without a test of the earlier value, so it also replaces the status of
        // damaged blocks in a file before this one.
        if (!file.open(path, why)) {
            std::fprintf(stderr, "logbook: cannot read %s: %s\n", shownText(path).c_str(), why.c_str());
            status = 1;
            continue;
        }
        // A view into the mapping, not a copy: file has to live until the import of this text is
        // finished, which its place in the loop body ensures.
        const std::string_view text = file.text();
        // Each run goes to the store as soon as it is read; the file is one
        // transaction.
        auto importer = store->beginImport();
        std::vector<Problem> problems;
        // Counts the runs found in the file, whatever becomes of them; the summary from commit
        // tells how many were new.
        size_t read = 0;
        // The name the user gives wins over the record's host and the one
        // made from a block's system lines; every text is stored as valid
        // UTF-8, which a PostgreSQL store demands.
        const auto adjust = [&](Run& r) {
            // The name is set before the texts are made valid, so that the user's name passes
            // through the same treatment as those from the log.
            if (!o.machine.empty()) r.machine = o.machine;
            makeTextsValid(r);
        };
        // Both branches leave the same behind: the runs in the importer, the damaged blocks in
        // problems and the count in read. What follows need not know the kind of file.
        if (isRecordFile(path, text)) {
            parseRecordLog(text, path, [&](Run&& r) {
                // Has to come before add, or the store would get the record's own host name and
                // unchecked bytes.
                adjust(r);
                importer->add(r);
                ++read;
            }, problems);
        } else {
            TextImportOptions options;
            // The text import adds the runs to the importer itself, so the adjustment is handed
            // over instead of being called here.
            options.adjust = adjust;
            // Called with the offset up to which the text is done with, so that the pages before
            // it can be let go while a long log is still being read.
            options.consumed = [&](size_t offset) { file.release(offset); };
            read = importTextLog(text, path, *importer, problems, options);
        }
        ImportSummary s;
        try {
            // Only this makes the file's runs permanent, so the counts of the summary and the line
            // printed from it come after it.
            s = importer->commit();
        } catch (const StoreCommitInDoubt& e) {
            // Says nothing about what was stored, since the outcome of this commit is not known.
            // The handler stands before the one for StoreError so that the firm statement there is
            // not made for this case.
            throw StoreError(shownText(path) + ": " + e.what());
        } catch (const StoreError& e) {
            throw StoreError(shownText(path) + ": " + e.what() + "; nothing of this file was stored");
        }
        // Reported after the commit, so a file whose import failed gets the store's error and not
        // a list of skipped blocks. The text may quote the log and is escaped.
        for (const Problem& p : problems) std::fprintf(stderr, "logbook: %s\n", shownText(p.text()).c_str());
        // Does not replace a status of 1: with one unreadable and one damaged file the command
        // ends with 1, in whichever order they were named.
        if (!problems.empty() && status == 0) status = kDamagedBlocks;
        std::printf("%s: %zu run%s read, %d added, %d already stored", shownText(path).c_str(), read,
                    read == 1 ? "" : "s", s.added, s.duplicates);
        // The counts from here on appear only when they are not zero, which keeps the usual line
        // short.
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
    // Tested before anything is opened, so push with no location given is refused rather than
    // filling the default SQLite file.
    if (!isPostgresUrl(storeLocation(o)))
        throw UsageError("push sends runs to a shared PostgreSQL store: give --db postgresql://USER@HOST/DB "
                         "or set LOGBOOK_DB (import stores into a local file)");
    // importFiles works out the location again from the same options and so arrives at the store
    // just tested.
    return importFiles(o);
}

// sync: every run of one store into another, as one import; runs the
// target holds already are skipped, so a sync can be repeated.
int syncStores(const Options& o) {
    // Both locations are checked before either store is opened.
    const std::string from = checkedLocation(o.from);
    const std::string to = o.to.empty() ? storeLocation(o) : checkedLocation(o.to);
    // URLs are compared as text. Two files are compared by path, so that results.db and
    // sqlite:results.db are seen to be the same.
    if (from == to || (!isPostgresUrl(from) && !isPostgresUrl(to) && sqlitePathOf(from) == sqlitePathOf(to)))
        throw UsageError("sync: --from and --to name the same store");
    // A missing source file is refused before the target is opened with create access, so a
    // mistyped --from does not leave a new target behind.
    if (!isPostgresUrl(from)) {
        std::error_code ec;
        // The form with an error code does not throw: a path that cannot be examined counts as no
        // file and gets the same message.
        if (!std::filesystem::is_regular_file(sqlitePathOf(from), ec))
            throw UsageError("sync: no logbook file " + shownText(sqlitePathOf(from)));
    }
    auto source = openStore(o, StoreAccess::read, from);
    auto target = openStore(o, StoreAccess::create, to);
    // An empty filter selects every run with its setup, and all of them are held in memory until
    // the import is done.
    std::vector<StoredRun> stored = source->loadRuns(RunFilter{});
    // Oldest first, so the target numbers them in the order they were made.
    std::reverse(stored.begin(), stored.end());
    auto importer = target->beginImport();
    // A store written before texts were made valid may hold bytes that
    // are no UTF-8.
    for (StoredRun& s : stored) {
        // Changes the copy in memory; the source store was opened for reading and keeps its texts.
        makeTextsValid(s.run);
        importer->add(s.run);
    }
    // The single commit for all runs. An error before it is thrown to main, and the line with the
    // counts is not printed.
    const ImportSummary s = importer->commit();
    std::printf("%s: %zu run%s read, %d added, %d already stored", shownText(urlWithoutPassword(from)).c_str(), stored.size(),
                stored.size() == 1 ? "" : "s", s.added, s.duplicates);
    if (s.describedByRecord) std::printf(", %d described by stored records", s.describedByRecord);
    if (s.replaced) std::printf(", %d text run%s replaced by records", s.replaced, s.replaced == 1 ? "" : "s");
    std::printf(" in %s\n", shownText(urlWithoutPassword(to)).c_str());
    return 0;
}

// With limited false the limit is ignored. list --limit 10 gives 10, list --all gives 0 and export
// gives 0, where 0 means no limit. Fields left empty do not filter.
RunFilter filterOf(const Options& o, bool limited) {
    RunFilter f;
    f.machine = o.machine;
    f.program = o.program;
    f.state = o.state;
    f.ids = o.ids;
    f.limit = limited && !o.all ? o.limit : 0;
    return f;
}

// A machine's newest complete runs, count of each program, bits and back
// end, by program (the larger bits first, X11 before Wayland), each
// program's newest first.
std::vector<StoredRun> newestRuns(Store& store, const std::string& machine, int64_t count) {
    // The common case is left to the store, which picks the latest run of each kind without every
    // run being loaded.
    if (count == 1) return store.latestRuns(machine);
    RunFilter f;
    f.machine = machine;
    f.state = "complete";
    // list prints just number, group and time, so the setups, which can be large, are not loaded.
    f.withSetup = false;
    // The choice below relies on the store giving the newest runs first.
    std::vector<StoredRun> all = store.loadRuns(f);
    // X11 first, as the store gives a machine's latest runs.
    const auto kind = [](const StoredRun& s) { return std::make_tuple(s.run.program, -s.run.bits, s.run.onWayland()); };
    std::map<std::tuple<std::string, int, bool>, int64_t> taken;
    std::vector<StoredRun> out;
    // The counter of a kind starts at 0 and is raised after the comparison. With count 2 the first
    // two runs of a kind see 0 and 1 and are taken; the third sees 2 and is left.
    for (StoredRun& s : all)
        if (taken[kind(s)]++ < count) out.push_back(std::move(s));
    // The sort must be stable: the key holds no time, so the newest-first order within a kind
    // survives only because equal elements keep their places.
    std::stable_sort(out.begin(), out.end(),
                     [&](const StoredRun& x, const StoredRun& y) { return kind(x) < kind(y); });
    return out;
}

// Why a selection found no runs.
std::string noRuns(Store& store, const Options& o, const std::string& among) {
    // A machine that is not known explains the empty result better than the other filters and is
    // reported alone.
    const std::string unknown = unknownMachine(store, o.machine);
    if (!unknown.empty()) return unknown;
    std::string what = among;
    if (!o.machine.empty()) what += " of machine \"" + shownText(o.machine) + "\"";
    if (!o.program.empty()) what += " of " + o.program;
    if (!o.state.empty()) what += " in state " + o.state;
    // Each filter has added its own words: a machine lab and the program trellisor give: no runs
    // of machine "lab" of trellisor. If none was given, the store itself is empty.
    return what.empty() ? "the logbook holds no runs" : "no runs" + what;
}

// Two ways through: --latest prints short lines from newestRuns, the rest prints a table, or bare
// numbers, from the store's summaries. Both gather their text and look for an empty result before
// they print.
int listRuns(const Options& o) {
    auto store = openStore(o, StoreAccess::read);
    if (o.latest) {
        // The choice is made within one machine, so there is nothing to choose from without its
        // name. Ends with 2, like other command lines that cannot be used.
        if (o.machine.empty()) {
            std::fprintf(stderr, "logbook: list --latest needs --machine\n");
            return 2;
        }
        std::string out;
        for (const StoredRun& s : newestRuns(*store, o.machine, o.latestRuns)) {
            // Filtering after the choice loses no run, because newestRuns counts each program on
            // its own.
            if (!o.program.empty() && s.run.program != o.program) continue;
            out += std::to_string(s.id);
            if (!o.idsOnly) out += " " + shownText(s.run.group()) + " " + s.run.sortTime();
            out += "\n";
        }
        if (out.empty()) {
            const std::string unknown = unknownMachine(*store, o.machine);
            // The machine may be unknown, or known with no complete run; the two get different
            // texts.
            return nothingSelected(!unknown.empty() ? unknown
                                                    : "machine \"" + shownText(o.machine) + "\" has no complete run" +
                                                          (o.program.empty() ? "" : " of " + o.program));
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        return 0;
    }
    // Kept for countRuns below, which has to count by the same conditions as the list.
    const RunFilter filter = filterOf(o, true);
    const auto runs = store->listRuns(filter);
    if (runs.empty()) return nothingSelected(noRuns(*store, o, ""));
    // Bare numbers with no heading or closing line, so that a script can read them. The limit
    // applies here too.
    if (o.idsOnly) {
        for (const RunSummary& r : runs) std::printf("%lld\n", static_cast<long long>(r.id));
        return 0;
    }
    // Every text from a log is shown with its control characters escaped,
    // and padded by the columns it takes.
    const auto padded = [](const std::string& text, size_t columns) {
        // The comparison comes before the subtraction because the sizes are unsigned: a text wider
        // than the column would otherwise ask for an enormous padding.
        return text + std::string(columns > textColumns(text) ? columns - textColumns(text) : 0, ' ');
    };
    std::vector<std::string> machines;
    machines.reserve(runs.size());
    // The width of the heading "machine", the least the column may have.
    size_t width = 7;
    for (const RunSummary& r : runs) {
        // The names as shown are kept, in the order of runs, so that the rows below can use the
        // same index.
        machines.push_back(shownText(r.machine));
        width = std::max(width, textColumns(machines.back()));
    }
    std::string out;
    // snprintf cuts a longer row to this size instead of writing past it.
    char line[1024];
    std::snprintf(line, sizeof line, "%6s  %s  %-11s %4s  %-19s  %-11s %5s  %-7s  %s\n", "run",
                  padded("machine", width).c_str(), "program", "bits", "start", "state", "tests", "backend", "source");
    out += line;
    for (size_t i = 0; i < runs.size(); ++i) {
        const RunSummary& r = runs[i];
        std::string time = r.sortTime.empty() ? "-" : shownText(r.sortTime);
        // Replaces the T between date and time: YYYY-MM-DDThh:mm:ss is shown with a blank there.
        // The length is tested first, since the time may be just "-".
        if (time.size() > 10) time[10] = ' ';
        const std::string source = shownText(r.sourceFile) + ":" + std::to_string(r.sourceLine) +
                                   (r.source == SourceKind::record ? " (record)" : "");
        std::snprintf(line, sizeof line, "%6lld  %s  %-11s %4s  %-19s  %-11s %5d  %-7s  ", static_cast<long long>(r.id),
                      padded(machines[i], width).c_str(), shownText(r.program).c_str(),
                      r.bits ? std::to_string(r.bits).c_str() : "-", time.c_str(), shownText(r.state).c_str(), r.tests,
                      shownText(r.backend).c_str());
        out += line;
        // The source is added outside the fixed buffer, so that a long path is not cut off.
        out += source + "\n";
    }
    // A closing line appears when the limit hid something: with 50 rows and a total of 120 it says
    // that these are the 50 newest of 120.
    const int64_t total = store->countRuns(filter);
    if (static_cast<int64_t>(runs.size()) < total)
        out += "(" + std::to_string(runs.size()) + " newest of " + std::to_string(total) + " runs; --all lists every one)\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

// Text of several lines, each shown with its control characters escaped.
std::string shownLines(const std::string& text) {
    // The text is split at its line breaks first because shownText would treat a line break as one
    // more control character to escape.
    std::string out;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        // The last line may have no line break. It then ends at the end of the text, none is added
        // after it, and the next start lies beyond the size, which ends the loop.
        if (end == std::string::npos) end = text.size();
        out += shownText(std::string_view(text).substr(at, end - at));
        if (end < text.size()) out += '\n';
        at = end + 1;
    }
    return out;
}

// Builds the whole text before printing it. Values that come from the log go through shownText,
// because they may hold bytes that a terminal would obey.
int showRun(const Options& o) {
    auto store = openStore(o, StoreAccess::read);
    const auto stored = store->loadRun(o.run);
    // A run number that does not exist is a failure with status 1, not an empty selection with
    // kNothing.
    if (!stored) {
        std::fprintf(stderr, "logbook: no run %lld in the logbook\n", static_cast<long long>(o.run));
        return 1;
    }
    const Run& r = stored->run;
    const auto t = [](const std::string& text) { return shownText(text); };
    std::string out = "run " + std::to_string(stored->id) + "\n";
    out += "  machine      " + t(r.machine) + "\n  program      " + t(r.program) + "\n  version      " + t(r.version) +
           "\n  bits         " + (r.bits ? std::to_string(r.bits) : "-") + "\n";
    out += "  back end     " + t(r.backend);
    // The setup is free-form JSON from the log, so each step is tested for presence and type;
    // asking a value of another type for a string would throw.
    if (const auto display = r.setup.find("display"); display != r.setup.end() && display->is_object())
        if (const auto c = display->find("compositor"); c != display->end() && c->is_string() && !c->get<std::string>().empty())
            out += " (compositor " + t(c->get<std::string>()) + ")";
    out += "\n";
    // A missing local time is shown as "-", while a missing UTC time just leaves out the
    // parentheses.
    out += "  start        " + (r.startLocal.empty() ? "-" : t(r.startLocal)) +
           (r.startUtc.empty() ? "" : " (" + t(r.startUtc) + ")") + "\n";
    out += "  end          " + (r.endLocal.empty() ? "-" : t(r.endLocal)) +
           (r.endUtc.empty() ? "" : " (" + t(r.endUtc) + ")") + "\n";
    out += std::string("  state        ") + support::runStateName(r.state) + (r.error.empty() ? "" : ": " + t(r.error)) + "\n";
    if (!r.commandLine.empty()) out += "  command line " + t(r.commandLine) + "\n";
    out += "  source       " + t(r.sourceFile) + ":" + std::to_string(r.sourceLine) + " (" +
           (r.source == SourceKind::record ? "run record" : "text log") + ")\n";
    out += "  tests\n";
    // Holds the value column alone; name and unit are joined as strings and may be of any length.
    char line[256];
    for (const TestValue& v : r.tests) {
        const std::string name = t(v.name);
        // Pads by the columns shown, not by bytes, so names with characters of several bytes line
        // up. A name of 26 columns or more gets no padding.
        const std::string pad(textColumns(name) < 26 ? 26 - textColumns(name) : 0, ' ');
        // A test without a value is shown as "not run" in the same 14 columns, which tells it from
        // a measured zero.
        if (v.value) std::snprintf(line, sizeof line, " %14.3f ", *v.value);
        else std::snprintf(line, sizeof line, " %14s ", "not run");
        out += "    " + name + pad + line + t(v.unit) + "\n";
    }
    const auto dump = [](const nlohmann::json& j, int indent) {
        // The replace handler puts a substitute for bytes that are no UTF-8, where the default of
        // dump would throw and the run could not be shown.
        return shownLines(j.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace));
    };
    // An indent of -1 gives the settings on one line; the setup below is spread over several.
    out += "  settings     " + dump(r.settings, -1) + "\n";
    out += "  setup\n" + dump(r.setup, 4) + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

// Resolves a side, telling what it found on the way and why it has no
// runs; its runs are appended to runs. False on an error.
bool takeSide(Store* store, const std::string& side, bool all, const std::string& program, std::vector<Run>& runs,
              std::string& label, const std::string& backend = "") {
    SideResult result = resolveSide(store, {side, all, program, backend});
    // Printed before the result is looked at, so the notes appear for a side that fails as well.
    for (const std::string& note : result.notes) std::fprintf(stderr, "logbook: %s\n", note.c_str());
    if (!result.side) {
        std::fprintf(stderr, "logbook: %s\n", result.error.c_str());
        return false;
    }
    label = std::move(result.side->label);
    // Appended, with what runs already holds left in place. The strings and setups are moved, so
    // result must not be read for runs after this.
    runs.insert(runs.end(), std::make_move_iterator(result.side->runs.begin()),
                std::make_move_iterator(result.side->runs.end()));
    return true;
}

// The names --label gives the sources, checked against how many there are.
std::vector<std::string> labelsFor(const Options& o, size_t sources, const char* what) {
    // Fewer labels than sources are accepted: the last sources keep their own names. More cannot
    // be assigned and are refused.
    if (o.labels.size() > sources)
        throw UsageError(std::to_string(o.labels.size()) + " labels for " + std::to_string(sources) + " " + what +
                         ": give one --label a source, in their order");
    for (const std::string& l : o.labels) checkName("--label", l);
    std::vector<std::string> labels = o.labels;
    // Fills up with empty texts, so that callers can index one label for each source; an empty one
    // means that none was given.
    labels.resize(sources);
    return labels;
}

// Ends with 2 for sides that do not fit the options, 1 for a side that cannot be resolved and 4
// when no program can be compared. Only after that does --fail-on-regression have a say in the
// status.
int compareSides(const Options& o) {
    if (o.byBackend && !o.b.empty())
        throw UsageError("compare --by-backend takes one side, whose X11 runs are A and Wayland runs B; \"" +
                         shownText(o.b) + "\" is a second");
    if (!o.byBackend && o.b.empty())
        throw UsageError("compare needs two sides, A and B (or --by-backend with one)");
    // Checked before the store is opened, so a bad label fails at once.
    const std::vector<std::string> names = labelsFor(o, 2, "sides (A and B)");
    // Stays null when both sides are files; takeSide gets the null pointer then.
    std::unique_ptr<Store> store;
    std::vector<Run> a, b;
    std::string labelA, labelB;
    // --by-backend: one side, its X11 runs against its Wayland runs.
    const std::string& sideB = o.byBackend ? o.a : o.b;
    // Files need no store; runs and machines do.
    if (!sideIsFile(o.a) || !sideIsFile(sideB)) store = openStore(o, StoreAccess::read);
    // With --by-backend the same side is resolved twice, here for its X11 runs and below for its
    // Wayland runs; otherwise the empty back end takes both kinds.
    if (!takeSide(store.get(), o.a, o.all, o.program, a, labelA, o.byBackend ? kX11 : "")) return 1;
    if (!takeSide(store.get(), sideB, o.all, o.program, b, labelB, o.byBackend ? kWayland : "")) return 1;
    CompareOptions options;
    options.threshold = o.thresholdPercent / 100;
    options.level = o.level;
    // --by-backend has to switch this on: its sides differ in back end, and the comparison would
    // otherwise leave the program out.
    options.acrossBackends = o.acrossBackends || o.byBackend;
    const Comparison c = compareRuns(a, b, options);
    const std::string text = formatComparison(c, {names[0], labelA}, {names[1], labelB}, options);
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Standard output is flushed before anything goes to standard error, so the tables come before
    // the message when both go to one place.
    std::fflush(stdout);
    // No program was comparable. The reasons are tried from the most particular to the most
    // general: different back ends, a side without complete runs, and last no program in common.
    if (c.programs.empty()) {
        const auto counted = [](const std::vector<Run>& runs) {
            return std::count_if(runs.begin(), runs.end(), [](const Run& r) { return r.counts(); });
        };
        std::string why = "nothing to compare: ";
        if (!c.otherPaths.empty())
            why += "the sides took different paths (A timed on " + c.otherPaths.front().backendsA + ", B on " +
                   c.otherPaths.front().backendsB + "); --across-backends compares them";
        else if (!counted(a) || !counted(b))
            why += std::string(!counted(a) && !counted(b) ? "neither side holds a" : !counted(a) ? "A holds no" : "B holds no") +
                   " complete run" + (o.program.empty() ? "" : " of " + o.program);
        else why += "no program has complete runs on both sides";
        return nothingSelected(why);
    }
    // Without the option a slower test shows in the tables alone and the status stays 0.
    if (!o.failOnRegression) return 0;
    // Tested before the undecided ones: a proven regression gives 1 even if other tests could not
    // be judged.
    if (c.anySlower()) {
        std::fprintf(stderr, "logbook: B is slower in at least one test\n");
        return 1;
    }
    // Any count but 0 ends with 3, so a script does not take missing evidence for a pass.
    if (const int undecided = c.undecided()) {
        std::fprintf(stderr,
                     "logbook: cannot tell whether B is slower: %d test%s had too few runs or too short times for a "
                     "verdict\n",
                     undecided, undecided == 1 ? "" : "s");
        return kCannotTell;
    }
    return 0;
}

// Writes straight to the target, unlike report, which goes through a partial file; an error in the
// middle can leave the output incomplete.
int exportRuns(const Options& o) {
    auto store = openStore(o, StoreAccess::read);
    const auto runs = store->loadRuns(filterOf(o, false));
    // Tested before the output is opened, because opening truncates it: an empty selection leaves
    // an earlier export as it was.
    if (runs.empty())
        return nothingSelected("nothing to export: " + noRuns(*store, o, o.ids.empty() ? "" : " among the runs asked for") +
                               (o.output.empty() ? "" : "; nothing was written"));
    // The check of the option in main lets through csv and json alone, so whatever is not csv is
    // json.
    const std::string text = o.format == "csv" ? exportCsv(runs) : exportJson(runs);
    if (o.output.empty() || o.output == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        // The text may still be in the buffer; a full disk or a closed pipe shows when it is
        // flushed and gives status 1.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::ofstream out(o.output, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the test, since closing writes the rest of the buffer and a failure there sets
    // the state that is tested.
    out.close();
    if (!out) {
        std::fprintf(stderr, "logbook: cannot write %s: %s\n", shownText(o.output).c_str(), std::strerror(errno));
        return 1;
    }
    return 0;
}

// A series of a chart or report: a log file, run ids or a machine (its
// latest complete runs, or with all every complete run, with their setups).
bool seriesOf(Store* store, const std::string& side, bool all, const std::string& program, Series& s) {
    // A file wins: a source that is both a file and a list of numbers is read as the file, here
    // and for the label below.
    const bool file = sideIsFile(side);
    s.label = side;
    // takeSide resolves all but one case, a machine with --all, which is loaded below.
    if (file || isRunList(side) || !all) {
        std::string label;
        if (!takeSide(store, side, all, program, s.runs, label)) return false;
        // The label that takeSide found is not used. A file or machine keeps the name as typed,
        // and a run list gets a label made from its runs.
        if (isRunList(side) && !file) s.label = runListLabel(side, s.runs);
        return true;
    }
    const auto machines = store->machines();
    // An unknown machine is reported here, because the filter below would just select nothing.
    if (std::find(machines.begin(), machines.end(), side) == machines.end()) {
        std::fprintf(stderr, "logbook: %s\n", noSuchSourceText(machines, side).c_str());
        return false;
    }
    RunFilter f;
    f.machine = side;
    f.program = program;
    f.state = "complete";
    // The setups are loaded as well, since withSetup keeps its default. A known machine without
    // complete runs gives an empty series and still counts as success.
    for (StoredRun& r : store->loadRuns(f)) s.runs.push_back(std::move(r.run));
    return true;
}

// The series of the sources, every machine of the store when none is named.
// A series is named by its --label where one is given.
bool seriesOfSources(const Options& o, std::vector<Series>& series) {
    // Without named sources the machines come from the store, and the user could not know which
    // label would meet which machine.
    if (!o.labels.empty() && o.sources.empty())
        throw UsageError("--label names the sources in their order: name the sources too");
    const std::vector<std::string> labels = labelsFor(o, o.sources.size(), "sources");
    std::unique_ptr<Store> store;
    std::vector<std::string> sources = o.sources;
    // A store is opened when a machine or run is named, or when nothing is; a chart made from log
    // files alone works without one.
    bool needStore = sources.empty();
    for (const std::string& side : sources) needStore = needStore || !sideIsFile(side);
    if (needStore) store = openStore(o, StoreAccess::read);
    if (sources.empty()) sources = store->machines();
    // Can be reached only with the list taken from the store, so an empty store is the reason.
    if (sources.empty()) {
        std::fprintf(stderr, "logbook: the logbook holds no runs\n");
        return false;
    }
    for (size_t i = 0; i < sources.size(); ++i) {
        Series s;
        // One source that cannot be resolved stops the whole command; takeSide or seriesOf has
        // told why.
        if (!seriesOf(store.get(), sources[i], o.all, o.program, s)) return false;
        // labels has one entry for each source named on the command line. It is empty when the
        // machines came from the store, hence the test of the index.
        if (i < labels.size() && !labels[i].empty()) s.label = labels[i];
        series.push_back(std::move(s));
    }
    return true;
}

// The cast matters where char is signed: the bytes of UTF-8 characters from 0x80 on would be
// negative there and count as below 0x20.
bool hasControlCharacters(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// rename-machine: the runs of one machine under another name; the old
// name may be given as list shows it, with its control characters escaped.
int renameMachine(const Options& o) {
    // Just the new name is checked. The old one may hold control characters, and renaming is the
    // way to get rid of them.
    checkName("the new name", o.renameTo);
    auto store = openStore(o, StoreAccess::update);
    std::string from = o.renameFrom;
    const auto machines = store->machines();
    // An exact match goes first, so a machine whose real name looks like another's escaped form
    // can still be reached.
    if (std::find(machines.begin(), machines.end(), from) == machines.end()) {
        const auto shown = std::find_if(machines.begin(), machines.end(),
                                        [&](const std::string& m) { return shownText(m) == from; });
        // From here on the stored name is used; the typed text serves only the message for a name
        // that was not found.
        if (shown != machines.end()) from = *shown;
    }
    // Compared after the escaped form has been resolved, so it is the stored name that is measured
    // against the new one.
    if (from == o.renameTo) throw UsageError("the machine is named \"" + shownText(from) + "\" already");
    // Gives no value when no machine has the old name. Otherwise it tells how many runs changed
    // and whether the new name already had runs.
    const auto renamed = store->renameMachine(from, o.renameTo);
    if (!renamed) {
        std::fprintf(stderr, "logbook: %s\n", noSuchSourceText(machines, o.renameFrom).c_str());
        return 1;
    }
    std::printf("machine \"%s\": %lld run%s %s \"%s\"\n", shownText(from).c_str(),
                static_cast<long long>(renamed->runs), renamed->runs == 1 ? "" : "s",
                renamed->merged ? "joined the runs of machine" : "now under the name", shownText(o.renameTo).c_str());
    return 0;
}

// Checks the output name and kind before loading anything, resolves the sources to series, has one
// of three builders fill a ChartScript, and lets drawChart turn that into the picture.
int drawChartCommand(const Options& o) {
    // Called before the work begins, so that an interrupt during loading or drawing is noted and
    // the command can clean up and report it in its status.
    stopOnSignals();
    ChartFormat format;
    // The ending of the name alone decides between the two formats; there is no option for it.
    if (!chartFormatOf(o.output, format)) {
        std::fprintf(stderr, "logbook: the chart's name must end in .svg or .png: %s\n", shownText(o.output).c_str());
        return 2;
    }
    if (hasControlCharacters(o.output)) {
        std::fprintf(stderr, "logbook: the chart's name holds control characters\n");
        return 2;
    }
    // The verdict branch reads series[0] and series[1] directly and depends on this count.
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
            // Compares the label and also the source as typed, so the baseline is found under
            // either name after --label. If several match, the last one is used.
            for (size_t i = 0; i < series.size(); ++i)
                if (series[i].label == o.baseline || (o.sources.size() > i && o.sources[i] == o.baseline))
                    bars.baseline = static_cast<int>(i);
            // Still negative means that no series matched; bars relative to nothing cannot be
            // drawn.
            if (bars.baseline < 0) {
                std::fprintf(stderr, "logbook: the baseline \"%s\" is none of the chart's sources\n", shownText(o.baseline).c_str());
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
        // acrossBackends stays off, so a program that the two sides timed on different back ends
        // gets no verdict here.
        const Comparison c = compareRuns(series[0].runs, series[1].runs, options);
        ok = verdictChart(c, series[0].label, series[1].label, format, stem, chart, why);
    }
    // Drawing is tried only when the script could be built, and why comes from whichever step
    // failed.
    if (!ok || !drawChart(chart, o.output, o.keepScript, why)) {
        std::fprintf(stderr, "logbook: %s\n", shownText(why).c_str());
        // An interrupt also makes the drawing fail, so it is asked for first: SIGINT is 2 and
        // gives 130, any other failure 1.
        return stopSignal() ? 128 + stopSignal() : 1;
    }
    // A signal may arrive when the picture is already done; the status still tells of it and the
    // closing line is left out.
    if (stopSignal()) return 128 + stopSignal();
    std::printf("%s: %d bar%s, %d point%s\n", o.output.c_str(), chart.bars, chart.bars == 1 ? "" : "s", chart.points,
                chart.points == 1 ? "" : "s");
    return 0;
}

// Builds the page in memory and puts it on disk as the last step, so nothing is written when a
// source or a chart fails.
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
    // In the same folder as the target, so that the rename stays within one file system, where it
    // replaces the old file in one step.
    const std::string partial = o.output + ".partial";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << html;
    out.close();
    std::error_code ec;
    // Asked between writing and moving: a signal up to here removes the partial file and leaves
    // the earlier report.
    if (stopSignal()) {
        std::filesystem::remove(partial, ec);
        return 128 + stopSignal();
    }
    // The comma expression tries the rename only when the writing went well and then yields ec as
    // the condition. An error in ec therefore comes from the rename; without one it was the
    // writing that failed, and errno is shown.
    if (!out || (std::filesystem::rename(partial, o.output, ec), ec)) {
        std::fprintf(stderr, "logbook: cannot write %s: %s\n", shownText(o.output).c_str(),
                     ec ? ec.message().c_str() : std::strerror(errno));
        // Comes after the message because it overwrites ec. If there is nothing to remove, the
        // result is ignored.
        std::filesystem::remove(partial, ec);
        return 1;
    }
    return 0;
}

// Option values checked as text, before CLI11 converts them, so that a
// word where a number belongs gets a plain message.
CLI::Validator wholeNumber(long long least) {
    // CLI11 takes an empty text as acceptance and any other as the error message. least is
    // captured by value, since the validator is used long after this function has returned.
    return CLI::Validator(
        [least](std::string& text) -> std::string {
            // Digits alone are accepted, so signs, blanks and "3x" fail. At most 18 of them keep
            // std::stoll from overflowing, as the largest long long has 19 digits; stoll runs only
            // when this holds.
            const bool digits = !text.empty() && text.size() <= 18 && text.find_first_not_of("0123456789") == std::string::npos;
            if (digits && std::stoll(text) >= least) return "";
            return "must be a whole number from " + std::to_string(least) + " on, not \"" + shownText(text) + "\"";
        },
        "N");
}

// A number in (low, high] when lowOpen, else [low, high].
CLI::Validator numberIn(double low, double high, bool lowOpen) {
    // The bounds are copied into the validator, which outlives this call.
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            // strtod stops at the first character it cannot use, so "0.05x" leaves end before the
            // terminator and is refused. It also reads "inf" and "nan", which isfinite turns away.
            const bool number = !text.empty() && end && *end == '\0' && std::isfinite(v);
            // For the level, with bounds 0 and 1 and the lower one open, 0 is refused and 1
            // accepted; for the threshold 0 is allowed.
            if (number && (lowOpen ? v > low : v >= low) && v <= high) return "";
            char range[96];
            std::snprintf(range, sizeof range, "a number %s %g and at most %g", lowOpen ? "above" : "from", low, high);
            return std::string("must be ") + range + ", not \"" + shownText(text) + "\"";
        },
        "NUMBER");
}

// The first word that would be the subcommand, when it is none: a slip of
// the keyboard gets the nearest command, not only "a subcommand is
// required".
bool unknownCommand(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // These two take the next word as their value, which must be skipped, or the path in "--db
        // results.db list" would be taken for a command. A new global option with a value has to
        // be added here. The form --db=PATH is one word and is passed over below as an option.
        if (arg == "--db" || arg == "--timeout") {
            ++i;
            continue;
        }
        if (arg.empty() || arg[0] == '-') continue;
        // Looks no further than the first plain word: once that is a command, what follows are its
        // own arguments and CLI11's concern.
        if (std::find(std::begin(kCommands), std::end(kCommands), arg) != std::end(kCommands)) return false;
        std::string text = "\"" + shownText(arg) + "\" is no command";
        const std::string near = nearestName(arg, kCommands);
        if (!near.empty()) text += "; did you mean \"" + near + "\"?";
        std::fprintf(stderr, "logbook: %s\nThe commands: %s (logbook --help says what each does)\n", text.c_str(),
                     joinedNames(kCommands).c_str());
        return true;
    }
    // No plain word was found, as with --help alone or no arguments; CLI11 answers these.
    return false;
}

}  // namespace

// Binds all options to one Options object, lets CLI11 parse, checks the names and then runs the
// chosen command. Commands report errors by status or by exception, and the handlers at the end
// turn exceptions into a message and status.
int main(int argc, char** argv) {
    // An import reads on several threads, each allocating many small
    // objects in its own heap: growing those heaps in larger steps, and not
    // handing memory back at every free, saves tens of thousands of calls
    // into the kernel that all wait on one lock.
    mallopt(M_TOP_PAD, 16 << 20);
    // 64 MiB of free memory at the top of a heap before it is given back, against steps of 16 MiB
    // for growing. Both are set before any thread has started.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    // Comes before CLI11, which would otherwise answer a misspelt command with its own less
    // helpful message.
    if (unknownCommand(argc, argv)) return 2;
    Options o;
    CLI::App app{"logbook: imports, compares and exports the results of the display and image speed tests"};
    // Exactly one subcommand: none or two are refused while parsing, so one of the branches at the
    // end applies.
    app.require_subcommand(1);
    // The size of a pointer tells the build apart: 8 bytes give 64-bit, 4 give 32-bit.
    app.set_version_flag("--version", std::string("logbook 1.0, display-speed-suite ") + support::kSuiteVersion +
                                          " (" + std::to_string(sizeof(void*) * 8) + "-bit build, git " +
                                          support::kGitRevision + ")");
    // Repeats the meaning of the status constants for the user and has to be kept in step with
    // them.
    app.footer("Exit status: 0 done; 1 a failure, or compare --fail-on-regression: a test is slower; 2 a command line "
               "that cannot be used; 3 import: damaged blocks were skipped, or compare --fail-on-regression: no test "
               "is slower but some cannot be told (too few runs, too short); 4 nothing selected or nothing comparable "
               "(compare, list, export; compare also where the sides took different back ends)");
    app.add_option("--db", o.db,
                   "the logbook: a SQLite file (PATH or sqlite:PATH) or a shared store (postgresql://USER@HOST[:PORT]/DB, "
                   "its password from ~/.pgpass or PGPASSWORD); default $LOGBOOK_DB, else " + defaultStorePath());
    app.add_option("--timeout", o.waitSeconds,
                   "PostgreSQL: the seconds connecting, and a statement's wait for a lock, may take (a statement "
                   "may run twice as long; default 30; 0: no limit)")
        ->check(wholeNumber(0));
    const char* machineHelp = "the machine of the runs: wins over the record's host and the name made from a "
                              "text block's system lines";
    // Shared by the subcommands that filter by program; the names are written out here and must
    // follow kPrograms.
    const char* programHelp = "only this program's runs (pencaster, flitterdeck, trellisor, rasterhold)";

    // The options keep references to the fields of o, which is why o is declared before app and
    // must live until parsing is done.
    CLI::App* import = app.add_subcommand("import", "read text logs (VideoLog.txt, BMPTime.txt) and run records (.jsonl) into the logbook");
    import->add_option("files", o.files, "log files")->required();
    import->add_option("--machine", o.machine, machineHelp);

    CLI::App* push = app.add_subcommand(
        "push", "import log files into the shared PostgreSQL store (--db or LOGBOOK_DB), one transaction a file");
    push->add_option("files", o.files, "log files")->required();
    push->add_option("--machine", o.machine, machineHelp);

    CLI::App* sync = app.add_subcommand("sync", "copy every run of one store into another (runs it holds already are skipped)");
    sync->add_option("--from", o.from, "the store to read: sqlite:PATH, PATH or postgresql://...")->required();
    sync->add_option("--to", o.to, "the store to fill (default --db, else LOGBOOK_DB)");

    // Taken from the table of state names in support, so that the check of --state knows each
    // state the runs can have.
    const std::vector<std::string> runStates(std::begin(support::kRunStateNames), std::end(support::kRunStateNames));
    CLI::App* list = app.add_subcommand("list", "list the runs, newest first");
    list->add_option("--machine", o.machine, "only this machine's runs");
    list->add_option("--program", o.program, programHelp);
    list->add_option("--state", o.state, "only runs in this state")->check(CLI::IsMember(runStates));
    list->add_option("--limit", o.limit, "how many (default 50)")->check(wholeNumber(1));
    list->add_flag("--all", o.all, "every run");
    list->add_flag("--latest", o.latest, "with --machine: its newest complete run of each program on each back end");
    list->add_option("--runs", o.latestRuns, "with --latest: its N newest complete runs of each program on each back end (default 1)")
        ->check(wholeNumber(1));
    list->add_flag("--ids", o.idsOnly, "only the run numbers, one a line (for scripts)");

    CLI::App* show = app.add_subcommand("show", "show one run with its tests and setup");
    show->add_option("run", o.run, "the run's number (from list)")->required()->check(wholeNumber(1));

    CLI::App* compare = app.add_subcommand(
        "compare", "compare A with B: runs (12 or 3,4,5), machines (latest runs, or --all) or log files read directly; "
                   "X11 and Wayland runs of a program are compared only when asked");
    compare->add_option("A", o.a, "the first side")->required();
    // Not marked as required, because --by-backend goes without it; compareSides checks which of
    // the two forms was used.
    compare->add_option("B", o.b, "the second side (none with --by-backend)");
    compare->add_flag("--all", o.all, "with machines: every complete run, not only the latest");
    compare->add_option("--threshold", o.thresholdPercent, "smallest change of the medians that counts, in per cent (default 5)")
        ->check(numberIn(0, 1000, false));
    compare->add_option("--level", o.level, "largest p-value of the U test that counts as real (default 0.05)")
        ->check(numberIn(0, 1, true));
    compare->add_flag("--fail-on-regression", o.failOnRegression,
                      "exit with status 1 when a test is slower, 3 when none is but some cannot be told");
    compare->add_option("--program", o.program, "only this program's tables");
    // One name each --label: the sides after it stay sides, B being optional.
    compare->add_option("--label", o.labels, "a name for A, given again for B, shown in the tables")
        ->allow_extra_args(false);
    compare->add_flag("--across-backends", o.acrossBackends,
                      "compare a program's X11 runs with its Wayland runs (without it a program one side timed on X11 "
                      "and the other on Wayland is not compared: the paths differ, and so do their figures)");
    compare->add_flag("--by-backend", o.byBackend,
                      "one side only (a machine, runs or a log file): its X11 runs as A against its Wayland runs as "
                      "B, side by side (with a machine: the latest of each program on each, or --all)");

    // Named exporter because export is a C++ keyword.
    CLI::App* exporter = app.add_subcommand("export", "one row per test result with every setup field");
    exporter->add_option("--format", o.format, "csv or json")->required()->check(CLI::IsMember({"csv", "json"}));
    exporter->add_option("--machine", o.machine, "only this machine's runs");
    exporter->add_option("--program", o.program, programHelp);
    exporter->add_option("--state", o.state, "only runs in this state")->check(CLI::IsMember(runStates));
    exporter->add_option("--run", o.ids, "only these runs")->check(wholeNumber(1));
    exporter->add_option("-o,--output", o.output, "write to this file (default standard output)");

    CLI::App* chart = app.add_subcommand(
        "chart", "draw runs with gnuplot: bars per test, Rasterhold against image size, or the verdicts of A against B");
    chart->add_option("sources", o.sources, "machines, runs (12 or 3,4,5) or log files (default: every machine)");
    chart->add_option("-o,--output", o.output, "the picture: FILE.svg or FILE.png")->required();
    chart->add_option("--kind", o.kind, "bars (default), sizes (Rasterhold) or verdict (two sources)")
        ->check(CLI::IsMember({"bars", "sizes", "verdict"}));
    chart->add_option("--baseline", o.baseline, "bars relative to this source (default: absolute values)");
    chart->add_flag("--all", o.all, "with machines: every complete run, not only the latest");
    chart->add_option("--program", o.program, programHelp);
    chart->add_option("--label", o.labels, "a name for each source, in their order");
    chart->add_flag("--keep-script", o.keepScript, "keep the gnuplot script and data beside the picture (FILE.gp and FILE.dat, replacing earlier ones)");
    chart->add_option("--threshold", o.thresholdPercent, "verdict: smallest change that counts, in per cent (default 5)")
        ->check(numberIn(0, 1000, false));
    chart->add_option("--level", o.level, "verdict: largest p-value that counts as real (default 0.05)")
        ->check(numberIn(0, 1, true));

    CLI::App* report = app.add_subcommand(
        "report", "one self-contained HTML page: setups side by side, comparisons with the first source, charts");
    report->add_option("sources", o.sources, "machines, runs (12 or 3,4,5) or log files (default: every machine)");
    report->add_option("-o,--output", o.output, "the page, e.g. report.html")->required();
    report->add_flag("--all", o.all, "with machines: every complete run, not only the latest");
    report->add_option("--program", o.program, programHelp);
    report->add_option("--label", o.labels, "a name for each source, in their order");
    report->add_option("--threshold", o.thresholdPercent, "smallest change that counts, in per cent (default 5)")
        ->check(numberIn(0, 1000, false));
    report->add_option("--level", o.level, "largest p-value that counts as real (default 0.05)")
        ->check(numberIn(0, 1, true));

    CLI::App* rename = app.add_subcommand(
        "rename-machine", "give a machine's runs another name (the runs join that machine's when it exists)");
    // Taken without a check of its characters, since the stored name may be the one that needs to
    // be replaced.
    rename->add_option("OLD", o.renameFrom, "the machine's name now (as list shows it)")->required();
    rename->add_option("NEW", o.renameTo, "its new name")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version requests also arrive here as exceptions; exit prints their text or the
        // error and returns 0 for the two requests.
        const int code = app.exit(e);
        // CLI11 has its own numbers for the kinds of errors; all of them become 2, the status for
        // a command line that cannot be used.
        return code == 0 ? 0 : 2;
    }
    try {
        // Asks whether the option was given, not whether the text is empty: --machine "" is
        // refused, while leaving it out is fine. Other subcommands have no option of this name to
        // count.
        for (CLI::App* sub : {import, push, list, exporter})
            if (sub->count("--machine")) checkName("--machine", o.machine);
        // Done for whichever subcommand was chosen; an empty program passes.
        checkProgram(o.program);
        // A subcommand converts to true when it was the one parsed. Each new subcommand needs its
        // line in this row.
        if (*import) return importFiles(o);
        if (*push) return pushFiles(o);
        if (*sync) return syncStores(o);
        if (*list) return listRuns(o);
        if (*show) return showRun(o);
        if (*compare) return compareSides(o);
        if (*exporter) return exportRuns(o);
        if (*chart) return drawChartCommand(o);
        if (*report) return reportCommand(o);
        if (*rename) return renameMachine(o);
    } catch (const UsageError& e) {
        // Printed as it is, because the places that throw it have already escaped the user's text.
        // The handler must come before the one for std::exception, from which UsageError derives.
        std::fprintf(stderr, "logbook: %s\n", e.what());
        return 2;
    } catch (const StoreError& e) {
        // These texts can quote a database or a file and are escaped here, at the point where they
        // are printed.
        std::fprintf(stderr, "logbook: %s\n", shownText(e.what()).c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "logbook: %s\n", shownText(e.what()).c_str());
        return 1;
    }
    // Reached only by a subcommand that was parsed but has no line above.
    return 2;
}
