// The record parser, the SQLite store on a real file, the U test against
// values worked out by hand, and the comparison's ratios.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "logbook/comparing/compare.h"
#include "logbook/comparing/stats.h"
#include "logbook/reading/record_log.h"
#include "logbook/reading/text_import.h"
#include "logbook/reading/text_log.h"
#include "logbook/storing/schema.h"
#include "logbook/storing/store.h"

namespace logbook {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string sample(const std::string& name) {
    std::ifstream in(std::string(LOGBOOK_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The record the programs write for the first block of pencaster_forms.txt
// (which starts at 10:26:08 local time), as the run-record builder makes it:
// the measured values, which the text log shows rounded.
std::string pencasterRecord(const char* host = "lab1") {
    support::RunRecord record("pencaster", "Windows Video Test Version 3.2x - 64 bit", 64);
    record.setCommandLine("SECS 1 RUN");
    record.setSetting("test_seconds", 1);
    const double values[8] = {5504.31, 358.461, 5130.01, 3.290, 373.19, 6450.71, 125.99, 134.60};
    for (int i = 0; i < 8; ++i)
        record.addTest(support::kPencasterTests[i].name, values[i] + 0.0004, support::kPencasterTests[i].unit);
    record.setSetup("", {{"host", host}, {"cores", 15}});
    json j = record.json();
    j["start"] = "2026-12-22T09:26:09Z";
    j["start_local"] = "2026-12-22T10:26:09+01:00";
    return j.dump() + "\n";
}

TEST(RecordLog, ReadsBuilderRecordsAndSkipsBadLines) {
    std::string text = pencasterRecord();
    text += "{not json\n";                                                      // line 2
    text += R"({"format":"display-suite-run","program":"nothing","tests":[]})" "\n";  // 3
    text += R"({"format":"display-suite-run","format_version":99,"program":"pencaster","tests":[]})" "\n";
    text += R"({"program":"rasterhold","tests":[{"name":"save 8.0 MB","value":"fast"}]})" "\n";  // 5
    text += "\n";
    text += R"({"program":"rasterhold","state":"escape","tests":[{"name":"save 8.0 MB","value":null,"not_run":true}]})";
    const ParseResult r = parseRecordLog(text, "VideoLog.jsonl");
    ASSERT_EQ(r.problems.size(), 4u);
    const int lines[4] = {2, 3, 4, 5};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.problems[i].line, lines[i]) << r.problems[i].text();
    EXPECT_NE(r.problems[2].message.find("newer format"), std::string::npos);
    ASSERT_EQ(r.runs.size(), 2u);
    const logbook::Run& run = r.runs[0];
    EXPECT_EQ(run.program, "pencaster");
    EXPECT_EQ(run.machine, "lab1");
    EXPECT_EQ(run.bits, 64);
    EXPECT_EQ(run.localStartKey(), "2026-12-22T10:26:09");
    EXPECT_EQ(run.source, SourceKind::record);
    ASSERT_EQ(run.tests.size(), 8u);
    EXPECT_DOUBLE_EQ(*run.tests[1].value, 358.4614);
    EXPECT_EQ(r.runs[1].state, RunState::escape);
    EXPECT_FALSE(r.runs[1].tests[0].value);
    EXPECT_EQ(r.runs[1].sourceLine, 7);
    // A record's signature is the text block's: the same values as the log prints them.
    const ParseResult textRuns = parseTextLog(sample("pencaster_forms.txt"), "x");
    EXPECT_EQ(run.signature(), textRuns.runs[0].signature());
}

// The display server of a record's setup tells its back end: a Wayland
// compositor's runs are Wayland runs, those of any X server (XWayland too)
// X11 runs, and a record without a display part is an X11 run.
TEST(RecordLog, TheDisplayServerTellsTheBackEnd) {
    const struct {
        json display;
        const char* backend;
    } cases[] = {
        {{{"server", "wayland"}, {"compositor", "weston"}}, kWayland},
        {{{"server", "Xwayland"}}, kX11},
        {{{"server", "Xvfb"}}, kX11},
        {{{"server", 7}}, kX11},
        {"not an object", kX11},
        {nullptr, kX11},
    };
    for (const auto& c : cases) {
        json j = json::parse(pencasterRecord());
        if (!c.display.is_null()) j["setup"]["display"] = c.display;
        logbook::Run run;
        std::string why;
        ASSERT_TRUE(runFromRecord(j, run, why)) << why;
        EXPECT_EQ(run.backend, c.backend) << c.display.dump();
    }
}

class StoreFile : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/logbook_store_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        path = (dir / "sub" / "logbook.sqlite").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::string path;
};

TEST_F(StoreFile, ImportTwiceAddsNothing) {
    auto store = openSqliteStore(path);
    EXPECT_EQ(store->schemaVersion(), kMigrations[std::size(kMigrations) - 1].version);
    const ParseResult r = parseTextLog(sample("trellisor_forms.txt"), "t.txt");
    ImportSummary first = store->importRuns(r.runs);
    EXPECT_EQ(first.added, 10);
    const ParseResult again = parseTextLog(sample("trellisor_forms.txt"), "/other/place.txt");
    ImportSummary second = store->importRuns(again.runs);
    EXPECT_EQ(second.added, 0);
    EXPECT_EQ(second.duplicates, 10);
    EXPECT_EQ(store->countRuns({}), 10);
    // Stored with their state; only complete ones count.
    RunFilter complete;
    complete.state = "complete";
    EXPECT_EQ(store->countRuns(complete), 7);
    // The oldest run with a time comes back as it was read.
    const auto listed = store->listRuns({});
    const auto oldest = std::find_if(listed.rbegin(), listed.rend(), [](const RunSummary& s) { return !s.sortTime.empty(); });
    ASSERT_NE(oldest, listed.rend());
    const auto shown = store->loadRun(oldest->id);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->run.identity, r.runs[0].identity);
    EXPECT_EQ(shown->run.tests.size(), 1u);
    EXPECT_DOUBLE_EQ(shown->run.tests[0].value.value_or(0), 82.3);
    EXPECT_EQ(shown->run.setup.value("/gl/renderer"_json_pointer, ""), "llvmpipe (LLVM 15.0.6, 256 bits)");
}

TEST_F(StoreFile, TheRecordWinsInEitherOrder) {
    const ParseResult text = parseTextLog(sample("pencaster_forms.txt"), "VideoLog.txt");
    const ParseResult records = parseRecordLog(pencasterRecord(), "VideoLog.jsonl");
    {
        auto store = openSqliteStore(path);
        store->importRuns(text.runs);
        const ImportSummary s = store->importRuns(records.runs);
        EXPECT_EQ(s.added, 1);
        EXPECT_EQ(s.replaced, 1);
        EXPECT_EQ(store->countRuns({}), static_cast<int64_t>(text.runs.size()));
        // The text block, imported again, stays described by the record.
        const ImportSummary again = store->importRuns(text.runs);
        EXPECT_EQ(again.added, 0);
        EXPECT_EQ(again.duplicates, static_cast<int>(text.runs.size()));
    }
    fs::remove(path);
    auto store = openSqliteStore(path);
    store->importRuns(records.runs);
    const ImportSummary s = store->importRuns(text.runs);
    EXPECT_EQ(s.describedByRecord, 1);
    EXPECT_EQ(s.added, static_cast<int>(text.runs.size()) - 1);
    RunFilter lab1;
    lab1.machine = "lab1";
    const auto runs = store->loadRuns(lab1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].run.source, SourceKind::record);
    EXPECT_DOUBLE_EQ(*runs[0].run.tests[0].value, 5504.3104);

    // A text row without time, described by its values: the SAVER row.
    support::RunRecord saver("pencaster", "Windows Video Test Version 3.2x - 64 bit", 64);
    const double values[8] = {5448.17, 282.691, 3853.99, 2.381, 332.15, 6303.88, 111.56, 128.07};
    for (int i = 0; i < 8; ++i) saver.addTest(support::kPencasterTests[i].name, values[i], "Mpixels/s");
    saver.setSetup("host", "lab1");
    const ImportSummary replaced = store->importRuns(parseRecordLog(saver.line(), "r.jsonl").runs);
    EXPECT_EQ(replaced.replaced, 1);
}

TEST_F(StoreFile, LatestRunOfEachProgramAndState) {
    auto store = openSqliteStore(path);
    ParseResult r = parseTextLog(sample("suite_24bit_VideoLog.txt"), "v.txt");
    for (logbook::Run& run : r.runs) run.machine = "lab1";
    store->importRuns(r.runs);
    const auto latest = store->latestRuns("lab1");
    ASSERT_EQ(latest.size(), 3u);
    for (const StoredRun& s : latest) {
        if (s.run.program == "pencaster") {
            EXPECT_EQ(s.run.sortTime(), "2026-12-22T10:27:55");
        }
        if (s.run.program == "trellisor") {
            EXPECT_EQ(s.run.tests.size(), 8u);
        }
    }
    EXPECT_TRUE(store->latestRuns("nobody").empty());
}

TEST_F(StoreFile, SchemaVersionsAndBadFiles) {
    openSqliteStore(path);
    // A store made by a later logbook is not touched.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE schema_version SET version = 7", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    try {
        openSqliteStore(path);
        ADD_FAILURE() << "a newer schema opened";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("newer than this logbook knows"), std::string::npos) << e.what();
    }
    const std::string junk = (dir / "junk.sqlite").string();
    std::ofstream(junk) << "this is not a database, it is a text file of some length............";
    EXPECT_THROW(openSqliteStore(junk), StoreError);
    EXPECT_THROW(openSqliteStore("/proc/no/such/place/logbook.sqlite"), StoreError);
}

// A store of the first schema gets the later steps when opened, keeps its
// runs, and then reads a machine's runs newest first from an index, without
// sorting them.
TEST_F(StoreFile, OlderSchemaIsBroughtUpToDate) {
    fs::create_directories(fs::path(path).parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string first = std::string("CREATE TABLE schema_version (version INTEGER NOT NULL);"
                                          "INSERT INTO schema_version VALUES (1);") + kMigrations[0].sql;
    ASSERT_EQ(sqlite3_exec(db, first.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    {
        // Only the first step has run: the store is opened here after it.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT count(*) FROM sqlite_master WHERE name = 'runs_by_program'", -1, &s,
                                     nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(s, 0), 1);
        sqlite3_finalize(s);
        sqlite3_close(raw);
    }
    auto store = openSqliteStore(path);
    EXPECT_EQ(store->schemaVersion(), kMigrations[std::size(kMigrations) - 1].version);
    ParseResult r = parseTextLog(sample("pencaster_forms.txt"), "p.txt");
    for (logbook::Run& run : r.runs) run.machine = "lab1";
    const ImportSummary added = store->importRuns(r.runs);
    EXPECT_GT(added.added, 0);
    RunFilter mine;
    mine.machine = "lab1";
    EXPECT_EQ(store->countRuns(mine), added.added);
    store.reset();

    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* plan = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "EXPLAIN QUERY PLAN SELECT r.id FROM runs r WHERE r.machine_id = "
                                 "(SELECT id FROM machines WHERE name = 'lab1') ORDER BY r.sort_time DESC, r.id DESC",
                                 -1, &plan, nullptr),
              SQLITE_OK);
    std::string steps;
    while (sqlite3_step(plan) == SQLITE_ROW) steps += std::string(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3))) + "\n";
    sqlite3_finalize(plan);
    sqlite3_close(db);
    EXPECT_NE(steps.find("runs_by_machine ("), std::string::npos) << steps;
    EXPECT_EQ(steps.find("TEMP B-TREE"), std::string::npos) << steps;
}

// A read opens the store as it is: a missing one is an error and is not
// made, an older schema is read and not brought up to date, a file of no
// logbook is named as such; nothing of the store changes.
TEST_F(StoreFile, ReadingNeverMakesOrMigratesAStore) {
    StoreOptions reading;
    reading.access = StoreAccess::read;
    try {
        openSqliteStore(path, reading);
        ADD_FAILURE() << "a missing store opened";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("no logbook at " + path), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(fs::path(path).parent_path()));
    StoreOptions updating;
    updating.access = StoreAccess::update;
    EXPECT_THROW(openSqliteStore(path, updating), StoreError);
    EXPECT_FALSE(fs::exists(fs::path(path).parent_path()));

    // A store of the first schema, with runs in it.
    fs::create_directories(fs::path(path).parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string first = std::string("CREATE TABLE schema_version (version INTEGER NOT NULL);"
                                          "INSERT INTO schema_version VALUES (1);") + kMigrations[0].sql;
    ASSERT_EQ(sqlite3_exec(db, first.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO machines (name) VALUES ('lab1');"
                           "INSERT INTO setups (digest, setup) VALUES ('d', '{}');"
                           "INSERT INTO runs (identity, machine_id, program, version, bits, start_utc, start_local, "
                           "start_key, end_utc, end_local, sort_time, state, error, source_kind, source_file, "
                           "source_line, signature_hash, command_line, settings, setup_id, results, imported_at) "
                           "VALUES ('x', 1, 'pencaster', 'v', 64, '', '', '', '', '', '2026-01-01T00:00:00', "
                           "'complete', '', 'text', 'f', 1, '', '', '{}', 1, x'', '');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    const auto before = fs::last_write_time(path);
    {
        auto store = openSqliteStore(path, reading);
        EXPECT_EQ(store->schemaVersion(), 1);
        EXPECT_EQ(store->countRuns({}), 1);
        EXPECT_EQ(store->machines(), std::vector<std::string>{"lab1"});
        EXPECT_THROW(store->importRuns(parseTextLog(sample("repeat_a.txt"), "a.txt").runs), StoreError);
    }
    EXPECT_EQ(fs::last_write_time(path), before);
    EXPECT_EQ(openSqliteStore(path, updating)->schemaVersion(), kMigrations[std::size(kMigrations) - 1].version);

    // An empty file is no logbook, and stays empty.
    const std::string empty = (dir / "empty.sqlite").string();
    std::ofstream(empty).close();
    try {
        openSqliteStore(empty, reading);
        ADD_FAILURE() << "an empty file opened";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("holds no logbook yet"), std::string::npos) << e.what();
    }
    EXPECT_EQ(fs::file_size(empty), 0u);
}

// A store of the schema before the back end was kept: read as it is, its
// runs are X11 runs; brought up to date, they stay X11 runs, and Wayland
// runs imported then keep their back end, each program's latest run
// being one on each back end.
TEST_F(StoreFile, TheBackEndOfRunsOldAndNew) {
    fs::create_directories(fs::path(path).parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::string before = "CREATE TABLE schema_version (version INTEGER NOT NULL);";
    for (const Migration& m : kMigrations)
        if (m.version < kBackendSchema) before += m.sql;
    before += "INSERT INTO schema_version VALUES (" + std::to_string(kBackendSchema - 1) + ");"
              "INSERT INTO machines (name) VALUES ('lab1');"
              "INSERT INTO setups (digest, setup) VALUES ('d', '{}');"
              "INSERT INTO runs (identity, machine_id, program, version, bits, start_utc, start_local, "
              "start_key, end_utc, end_local, sort_time, state, error, source_kind, source_file, "
              "source_line, signature_hash, command_line, settings, setup_id, results, imported_at) "
              "VALUES ('old', 1, 'pencaster', 'v', 64, '', '', '', '', '', '2026-01-01T00:00:00', "
              "'complete', '', 'text', 'f', 1, '', '', '{}', 1, x'', '');";
    ASSERT_EQ(sqlite3_exec(db, before.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    StoreOptions reading;
    reading.access = StoreAccess::read;
    {
        auto store = openSqliteStore(path, reading);
        EXPECT_EQ(store->schemaVersion(), kBackendSchema - 1);
        ASSERT_EQ(store->listRuns({}).size(), 1u);
        EXPECT_EQ(store->listRuns({}).front().backend, kX11);
        EXPECT_EQ(store->loadRun(1)->run.backend, kX11);
        const auto latest = store->latestRuns("lab1");
        ASSERT_EQ(latest.size(), 1u);
        EXPECT_EQ(latest[0].run.backend, kX11);
    }
    auto store = openSqliteStore(path);
    EXPECT_EQ(store->schemaVersion(), kBackendSchema);
    EXPECT_EQ(store->loadRun(1)->run.backend, kX11);

    ParseResult r = parseTextLog(sample("wayland_forms.txt"), "w.txt");
    json record = json::parse(pencasterRecord());
    record["setup"]["display"] = {{"server", "wayland"}, {"compositor", "weston"}};
    record["start_local"] = "2026-12-26T10:00:00+01:00";
    for (logbook::Run& run : parseRecordLog(record.dump() + "\n", "w.jsonl").runs) r.runs.push_back(run);
    for (logbook::Run& run : r.runs) run.machine = "lab1";
    ASSERT_EQ(store->importRuns(r.runs).added, static_cast<int>(r.runs.size()));
    store.reset();
    store = openSqliteStore(path, reading);
    std::map<std::string, int> listed;
    for (const RunSummary& s : store->listRuns({})) ++listed[s.program + " " + s.backend];
    EXPECT_EQ(listed, (std::map<std::string, int>{{"pencaster x11", 3},
                                                   {"pencaster wayland", 3},
                                                   {"flitterdeck wayland", 1},
                                                   {"trellisor wayland", 1},
                                                   {"rasterhold wayland", 1}}));
    std::map<std::string, std::string> read = {{"old", kX11}};
    for (const logbook::Run& run : r.runs) read[run.identity] = run.backend;
    for (const StoredRun& s : store->loadRuns({})) EXPECT_EQ(s.run.backend, read.at(s.run.identity)) << s.run.identity;
    // The newest of each program on each back end, X11 before Wayland.
    std::vector<std::string> latest;
    for (const StoredRun& s : store->latestRuns("lab1")) latest.push_back(s.run.group() + " " + s.run.sortTime());
    EXPECT_EQ(latest, (std::vector<std::string>{"flitterdeck on Wayland 2026-12-25T18:03:00",
                                                "pencaster 2026-12-25T18:06:00",
                                                "pencaster on Wayland 2026-12-26T10:00:00",
                                                "rasterhold on Wayland 2026-12-25T18:05:00",
                                                "trellisor on Wayland 2026-12-25T18:04:00"}));

    // The record of the first Wayland block's run takes its place, a
    // Wayland run as the block was.
    store = openSqliteStore(path);
    json same = json::parse(pencasterRecord());
    same["setup"]["display"] = {{"server", "wayland"}, {"compositor", "weston"}};
    same["start_local"] = "2026-12-25T18:02:10+01:00";
    const ImportSummary replaced = store->importRuns(parseRecordLog(same.dump() + "\n", "w.jsonl").runs);
    EXPECT_EQ(replaced.replaced, 1);
    RunFilter wayland;
    wayland.program = "pencaster";
    int found = 0;
    for (const StoredRun& s : store->loadRuns(wayland)) {
        if (s.run.startLocal.rfind("2026-12-25T18:02:10", 0) != 0) continue;
        ++found;
        EXPECT_TRUE(s.run.source == SourceKind::record && s.run.onWayland()) << s.run.identity;
    }
    EXPECT_EQ(found, 1);
}

// rename-machine's work: a machine's runs under a new name, or joined to
// those of a machine that has the name already.
TEST_F(StoreFile, RenamingAMachineMovesItsRuns) {
    auto store = openSqliteStore(path);
    for (const auto& [file, machine] : {std::pair<const char*, const char*>{"repeat_a.txt", "labA"}, {"repeat_b.txt", "labB"}}) {
        ParseResult r = parseTextLog(sample(file), file);
        for (logbook::Run& run : r.runs) run.machine = machine;
        store->importRuns(r.runs);
    }
    EXPECT_FALSE(store->renameMachine("nobody", "x"));
    const auto renamed = store->renameMachine("labB", "after");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->runs, 5);
    EXPECT_FALSE(renamed->merged);
    EXPECT_EQ(store->machines(), (std::vector<std::string>{"after", "labA"}));
    const auto merged = store->renameMachine("labA", "after");
    ASSERT_TRUE(merged);
    EXPECT_TRUE(merged->merged);
    EXPECT_EQ(store->machines(), std::vector<std::string>{"after"});
    RunFilter after;
    after.machine = "after";
    EXPECT_EQ(store->countRuns(after), 10);
}

// An import read on several threads stores what a reading on one thread
// stores: the same runs, identities, versions and machines, the same problems.
TEST_F(StoreFile, ImportOnSeveralThreadsStoresWhatOneThreadStores) {
    std::string text;
    for (int round = 0; round < 3; ++round)
        for (const char* f : {"pencaster_forms.txt", "flitterdeck_forms.txt", "trellisor_forms.txt",
                              "rasterhold_forms.txt", "damaged.txt"})
            text += sample(f);
    std::vector<std::vector<std::string>> stored;
    std::vector<std::string> problemTexts;
    for (unsigned threads : {1u, 4u}) {
        auto store = openSqliteStore((dir / ("t" + std::to_string(threads) + ".sqlite")).string());
        auto importer = store->beginImport();
        std::vector<Problem> problems;
        TextImportOptions options;
        options.threads = threads;
        options.pieceBytes = 3000;  // many pieces
        options.adjust = [](logbook::Run& r) { r.machine = "lab9"; };
        const size_t read = importTextLog(text, "VideoLog.txt", *importer, problems, options);
        const ImportSummary summary = importer->commit();
        EXPECT_EQ(summary.added + summary.duplicates, static_cast<int>(read));
        std::vector<std::string> rows;
        for (const StoredRun& s : store->loadRuns({}))
            rows.push_back(s.run.identity + " " + s.run.machine + " " + s.run.version + " " + s.run.signature() + " " +
                           std::to_string(s.run.sourceLine));
        std::sort(rows.begin(), rows.end());
        stored.push_back(rows);
        std::string all;
        for (const Problem& p : problems) all += p.text() + "\n";
        problemTexts.push_back(all);
    }
    ASSERT_GT(stored[0].size(), 20u);
    EXPECT_EQ(stored[0], stored[1]);
    EXPECT_FALSE(problemTexts[0].empty());
    EXPECT_EQ(problemTexts[0], problemTexts[1]);
}

TEST(Store, DefaultPathFollowsXdg) {
    setenv("XDG_DATA_HOME", "/data/x", 1);
    EXPECT_EQ(defaultStorePath(), "/data/x/display-speed-suite/logbook.sqlite");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(defaultStorePath(), "/home/u/.local/share/display-speed-suite/logbook.sqlite");
}

TEST(MannWhitney, AgainstValuesWorkedOutByHand) {
    // a = {1, 2, 3}, b = {4, 5, 6}: no a beats a b, U = 0. Of the C(6,3) = 20
    // orderings one has U = 0, so P(U <= 0) = 1/20 and two-sided p = 0.1.
    UTest u = mannWhitney({1, 2, 3}, {4, 5, 6});
    EXPECT_EQ(u.u, 0);
    EXPECT_TRUE(u.exact);
    EXPECT_NEAR(u.p, 0.1, 1e-12);
    // a = {1, 2, 5}, b = {3, 4, 6}: 5 beats 3 and 4, U = 2. Orderings with
    // U = 0, 1, 2: 1, 1, 2 of 20 (U = 2 is a's ranks {1,2,5} or {1,3,4}),
    // so p = 2 * 4/20 = 0.4.
    u = mannWhitney({1, 2, 5}, {3, 4, 6});
    EXPECT_EQ(u.u, 2);
    EXPECT_NEAR(u.p, 0.4, 1e-12);
    // Five against five, all of a above: U = 25, the other tail U' = 0 has
    // 1 of C(10,5) = 252 orderings, p = 2/252 = 0.0079365.
    u = mannWhitney({100, 101, 102, 103, 104}, {90, 91, 92, 93, 94});
    EXPECT_EQ(u.u, 25);
    EXPECT_NEAR(u.p, 2.0 / 252, 1e-12);
    // Ties: a = {1, 2, 2}, b = {2, 3, 4}. Ranks: 1 -> 1, the three 2s -> 3,
    // 3 -> 5, 4 -> 6; R_a = 7, U = 7 - 6 = 1. Mean 4.5; tie term 3^3 - 3 = 24;
    // variance = 9/12 * (7 - 24/30) = 4.65; z = (3.5 - 0.5)/sqrt(4.65)
    // = 1.39122; p = erfc(z/sqrt 2) = 0.16416.
    u = mannWhitney({1, 2, 2}, {2, 3, 4});
    EXPECT_EQ(u.u, 1);
    EXPECT_FALSE(u.exact);
    EXPECT_NEAR(u.p, 0.16416, 5e-5);
    // Nothing to compare.
    EXPECT_EQ(mannWhitney({}, {1}).p, 1);
    EXPECT_EQ(mannWhitney({2, 2}, {2, 2}).p, 1);
    EXPECT_EQ(median({3, 1, 2}), 2);
    EXPECT_EQ(median({4, 1, 2, 3}), 2.5);
}

logbook::Run pencasterRun(std::vector<double> values) {
    logbook::Run run;
    run.program = "pencaster";
    run.bits = 64;
    for (size_t i = 0; i < values.size(); ++i)
        run.tests.push_back({support::kPencasterTests[i].name, values[i], support::kPencasterTests[i].unit});
    return run;
}

TEST(Compare, RatiosAndTheirGeometricMean) {
    // A: 100, 200, 50; B: 110, 100, 50. Ratios 1.1, 0.5, 1.0; geometric
    // mean (1.1 * 0.5 * 1.0)^(1/3) = 0.55^(1/3) = 0.819321.
    const Comparison c = compareRuns({pencasterRun({100, 200, 50})}, {pencasterRun({110, 100, 50})}, {});
    ASSERT_EQ(c.programs.size(), 1u);
    const ProgramComparison& p = c.programs[0];
    ASSERT_EQ(p.tests.size(), 3u);
    EXPECT_NEAR(*p.tests[0].ratio, 1.1, 1e-12);
    EXPECT_NEAR(*p.tests[1].ratio, 0.5, 1e-12);
    EXPECT_NEAR(*p.geometricMean, 0.819321, 1e-6);
    // One run a side: the smallest p is 2 / C(2, 1) = 1, no verdict.
    EXPECT_EQ(p.tests[0].verdict, Verdict::tooFew);
    EXPECT_FALSE(c.anySlower());
    EXPECT_EQ(c.undecided(), 3);
    const std::string text = formatComparison(c, {"", "a"}, {"", "b"}, {});
    EXPECT_NE(text.find("too few runs: one run a side cannot tell a change from noise; p < 0.05 takes at least 4 "
                        "runs a side"),
              std::string::npos)
        << text;
}

// A program timed on X11 on one side and on Wayland on the other is not
// compared unless asked; asked, the tables say the paths differ. Where a
// side has both, each back end meets its own.
TEST(Compare, AProgramOnTwoBackEndsIsComparedOnlyWhenAsked) {
    const logbook::Run x = pencasterRun({100, 200}), w = [&] {
        logbook::Run run = pencasterRun({40, 50});
        run.backend = kWayland;
        return run;
    }();
    const Comparison apart = compareRuns({x}, {w}, {});
    EXPECT_TRUE(apart.programs.empty());
    EXPECT_TRUE(apart.onlyA.empty() && apart.onlyB.empty());
    ASSERT_EQ(apart.otherPaths.size(), 1u);
    EXPECT_EQ(apart.otherPaths[0].group, "pencaster");
    EXPECT_EQ(apart.otherPaths[0].backendsA, "X11");
    EXPECT_EQ(apart.otherPaths[0].backendsB, "Wayland");
    const std::string text = formatComparison(apart, {"", "a"}, {"", "b"}, {});
    EXPECT_NE(text.find("\npencaster: A timed on X11, B on Wayland: not compared, the sides took different paths "
                        "(--across-backends compares them)\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("no program has complete runs on both sides"), std::string::npos) << text;

    CompareOptions across;
    across.acrossBackends = true;
    const Comparison asked = compareRuns({x}, {w}, across);
    ASSERT_EQ(asked.programs.size(), 1u);
    EXPECT_TRUE(asked.otherPaths.empty());
    EXPECT_TRUE(asked.programs[0].pathsDiffer());
    EXPECT_NEAR(*asked.programs[0].tests[0].ratio, 0.4, 1e-12);
    EXPECT_NE(formatComparison(asked, {"", "a"}, {"", "b"}, across)
                  .find("\npencaster: A 1 run on X11, B 1 run on Wayland; the sides took different paths\n"),
              std::string::npos);
    // Across back ends, a side with both pools them, and says so.
    const Comparison pooled = compareRuns({x, w}, {w}, across);
    ASSERT_EQ(pooled.programs.size(), 1u);
    EXPECT_EQ(pooled.programs[0].backendsA, "X11 and Wayland");
    EXPECT_EQ(pooled.programs[0].runsA, 2);

    // Without it, Wayland meets Wayland and the X11 run is A's alone.
    const Comparison mixed = compareRuns({x, w}, {w}, {});
    ASSERT_EQ(mixed.programs.size(), 1u);
    EXPECT_EQ(mixed.programs[0].group, "pencaster on Wayland");
    EXPECT_FALSE(mixed.programs[0].pathsDiffer());
    EXPECT_EQ(mixed.onlyA, std::vector<std::string>{"pencaster"});
    EXPECT_TRUE(mixed.otherPaths.empty());
}

TEST(Compare, TimesAreFasterWhenSmallerAndRunsThatDidNotCompleteDoNotCount) {
    logbook::Run a, b;
    a.program = b.program = "rasterhold";
    a.tests = {{"save 8.0 MB", 2.0, "s"}, {"bitblt 8.0 MB", 3, "count"}};
    b.tests = {{"save 8.0 MB", 1.0, "s"}, {"bitblt 8.0 MB", 3, "count"}};
    logbook::Run escaped = b;
    escaped.state = RunState::escape;
    escaped.tests[0].value = 100.0;
    const Comparison c = compareRuns({a}, {b, escaped}, {});
    ASSERT_EQ(c.programs.size(), 1u);
    EXPECT_EQ(c.programs[0].runsB, 1);
    EXPECT_NEAR(*c.programs[0].tests[0].ratio, 0.5, 1e-12);
    EXPECT_NEAR(*c.programs[0].tests[0].speedRatio, 2.0, 1e-12);
    EXPECT_FALSE(c.programs[0].tests[1].speedRatio);  // a count is no speed
    EXPECT_NEAR(*c.programs[0].geometricMean, 2.0, 1e-12);
}

TEST(Compare, VerdictsFromRepeatedRuns) {
    // BitBlt1 drops by about 10 % in every run (p = 2/252), Ellipse moves
    // within its noise, Rectfill by 1 % with p = 2/252 (below the threshold).
    std::vector<logbook::Run> a, b;
    for (int i = 0; i < 5; ++i) {
        a.push_back(pencasterRun({100.0 + i, 10.0 + 2 * i, 1000.0 + i}));
        b.push_back(pencasterRun({90.0 + i, 11.0 + 2 * i, 990.0 + i}));
    }
    const Comparison c = compareRuns(a, b, {});
    const ProgramComparison& p = c.programs[0];
    EXPECT_TRUE(p.verdicts);
    EXPECT_EQ(p.tests[0].verdict, Verdict::slower);
    EXPECT_NEAR(p.tests[0].u->p, 2.0 / 252, 1e-12);
    EXPECT_NEAR(*p.tests[0].ratio, 92.0 / 102.0, 1e-12);
    EXPECT_EQ(p.tests[1].verdict, Verdict::same);
    EXPECT_EQ(p.tests[2].verdict, Verdict::same);
    EXPECT_TRUE(c.anySlower());
    CompareOptions strict;
    strict.threshold = 0.005;
    EXPECT_EQ(compareRuns(a, b, strict).programs[0].tests[2].verdict, Verdict::slower);
    EXPECT_EQ(compareRuns(b, a, {}).programs[0].tests[0].verdict, Verdict::faster);
}

TEST(MannWhitney, TheSmallestPOfSampleSizesAndTiesAgainstValuesWorkedOutByHand) {
    // Without ties the most extreme ordering, every value of one sample
    // above the other's, is 1 of C(m + n, m): two-sided p = 2 / C(m + n, m).
    // 3 v 3: 2/20 = 0.1; 2 v 7: 2/C(9,2) = 2/36 = 0.05556; 4 v 4: 2/70 = 0.028571;
    // 5 v 5: 2/252 = 0.0079365; 1 v 1: 2/2, and never more than 1.
    EXPECT_NEAR(smallestTwoSidedP(3, 3), 0.1, 1e-12);
    EXPECT_NEAR(smallestTwoSidedP(2, 7), 2.0 / 36, 1e-12);
    EXPECT_NEAR(smallestTwoSidedP(4, 4), 2.0 / 70, 1e-12);
    EXPECT_NEAR(smallestTwoSidedP(5, 5), 2.0 / 252, 1e-12);
    EXPECT_EQ(smallestTwoSidedP(1, 1), 1);
    EXPECT_NEAR(smallestTwoSidedP({1, 2}, {3, 4, 5, 6, 7, 8, 9}), 2.0 / 36, 1e-12);
    // At 0.05: 3 a side give 0.1, 4 give 0.0286 < 0.05. At 0.01: 4 give
    // 0.0286, 5 give 0.0079. At 0.1 two a side give 2/6 = 0.33, three 0.1
    // (not below), four 0.0286.
    EXPECT_EQ(runsNeededASide(0.05), 4);
    EXPECT_EQ(runsNeededASide(0.01), 5);
    EXPECT_EQ(runsNeededASide(0.1), 4);
    // Ties go to the normal approximation with the tie correction. Pooled
    // {1, 2, 2, 2, 3, 4, 5} split 3 v 4. The first sample the three largest,
    // {3, 4, 5} against {1, 2, 2, 2}: U = 12, mean 6; tie term 3^3 - 3 = 24;
    // variance = 12/12 * (8 - 24/42) = 7.428571; z = (6 - 0.5)/2.725541 =
    // 2.017949; p = erfc(z/sqrt 2) = 0.043594. The three smallest, {1, 2, 2}
    // against {2, 3, 4, 5}: U = 0 + 0.5 + 0.5 = 1, |U - 6| = 5, z = 4.5 /
    // 2.725541 = 1.651049, p = 0.098730. The smaller: 0.043594.
    EXPECT_NEAR(smallestTwoSidedP({1, 2, 2}, {2, 3, 4, 5}), 0.043594, 5e-6);
    EXPECT_NEAR(mannWhitney({3, 4, 5}, {1, 2, 2, 2}).p, 0.043594, 5e-6);
    // 3 v 3 of two values: {2, 2, 2} against {1, 1, 1}: U = 9, mean 4.5;
    // tie term 2 * (27 - 3) = 48; variance = 9/12 * (7 - 48/30) = 4.05;
    // z = (4.5 - 0.5)/2.012461 = 1.987616; p = 0.046854. The approximation
    // reaches below 0.05 where the sizes alone, untied, could not (0.1).
    EXPECT_NEAR(smallestTwoSidedP({1, 1, 1}, {2, 2, 2}), 0.046854, 5e-6);
    // Every value the same: no split moves U, p = 1.
    EXPECT_EQ(smallestTwoSidedP({7, 7}, {7, 7, 7}), 1);
}

std::vector<logbook::Run> pencasterRuns(int count, double bitBlt, double step) {
    std::vector<logbook::Run> out;
    for (int i = 0; i < count; ++i) out.push_back(pencasterRun({bitBlt + step * i}));
    return out;
}

TEST(Compare, TooFewRunsToReachTheLevelAreSaidSo) {
    // A 40 % loss in every run: 3 v 3 can never reach p < 0.05 (at best
    // 0.1), 5 v 5 calls it (p = 2/252), 2 v 7 cannot (2/36 = 0.056) but can
    // at 0.1, 4 v 4 can (2/70).
    struct Case {
        int a, b;
        double level;
        Verdict verdict;
    };
    const Case cases[] = {{3, 3, 0.05, Verdict::tooFew}, {5, 5, 0.05, Verdict::slower}, {2, 7, 0.05, Verdict::tooFew},
                          {2, 7, 0.1, Verdict::slower},  {4, 4, 0.05, Verdict::slower}, {1, 1, 0.05, Verdict::tooFew}};
    for (const Case& k : cases) {
        CompareOptions options;
        options.level = k.level;
        const Comparison c = compareRuns(pencasterRuns(k.a, 100, 1), pencasterRuns(k.b, 60, 1), options);
        const TestComparison& t = c.programs.at(0).tests.at(0);
        EXPECT_EQ(t.verdict, k.verdict) << k.a << " v " << k.b << " at " << k.level;
        EXPECT_EQ(c.anySlower(), k.verdict == Verdict::slower);
        EXPECT_EQ(c.undecided(), k.verdict == Verdict::tooFew ? 1 : 0);
    }
    const Comparison few = compareRuns(pencasterRuns(3, 100, 1), pencasterRuns(3, 60, 1), {});
    const std::string text = formatComparison(few, {"before", "runs 1, 2, 3"}, {"after", "runs 4, 5, 6"}, {});
    // The names head the columns, which widen to hold them.
    EXPECT_NE(text.find("  test    unit      before median after median     B/A       p  verdict\n"
                        "  BitBlt1 Mpixels/s        101.00        61.00   0.604  0.1000  too few runs\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("with 3 runs of A and 3 of B the smallest p the U test can give is 0.1000; p < 0.05 takes "
                        "at least 4 runs a side"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("A: before (runs 1, 2, 3)\nB: after (runs 4, 5, 6)\n"), std::string::npos) << text;
    // Runs that all gave one value are the same, not too few.
    const Comparison flat = compareRuns(pencasterRuns(2, 50, 0), pencasterRuns(3, 50, 0), {});
    EXPECT_EQ(flat.programs[0].tests[0].verdict, Verdict::same);
    // Tied values that keep p up although the sizes could do without.
    const Comparison tied = compareRuns({pencasterRun({1}), pencasterRun({1}), pencasterRun({1}), pencasterRun({1}),
                                         pencasterRun({2})},
                                        {pencasterRun({1}), pencasterRun({1}), pencasterRun({1}), pencasterRun({2}),
                                         pencasterRun({2})},
                                        {});
    EXPECT_EQ(tied.programs[0].tests[0].verdict, Verdict::tooFew);
    const auto notes = undecidedNotes(tied.programs[0], {});
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("too few runs for BitBlt1: their values tie"), std::string::npos) << notes[0];
}

TEST(Compare, TimesTheTextLogPrintsTooCoarselyAreTooShort) {
    // 0.00 s against 0.01 s from text logs is rounding, not a change;
    // the same runs from their records compare.
    const auto runs = [](double save, SourceKind source) {
        std::vector<logbook::Run> out;
        for (int i = 0; i < 5; ++i) {
            logbook::Run r;
            r.program = "rasterhold";
            r.source = source;
            r.tests = {{"save 0.5 MB", save + 0.0001 * i, "s"}, {"load 0.5 MB", 1.0 + 0.01 * i, "s"}};
            out.push_back(r);
        }
        return out;
    };
    const Comparison text = compareRuns(runs(0.001, SourceKind::text), runs(0.011, SourceKind::text), {});
    const ProgramComparison& p = text.programs.at(0);
    EXPECT_EQ(p.tests[0].verdict, Verdict::tooShort);
    EXPECT_FALSE(p.tests[0].ratio);
    EXPECT_EQ(p.tests[1].verdict, Verdict::same);
    EXPECT_NEAR(*p.geometricMean, 1.0, 1e-12);  // the short time takes no part
    EXPECT_EQ(text.undecided(), 1);
    const std::string shown = formatComparison(text, {"", "a"}, {"", "b"}, {});
    EXPECT_NE(shown.find("too short to compare: 1 time below 0.05 s, which the text log prints to 0.01 s"),
              std::string::npos)
        << shown;
    const Comparison records = compareRuns(runs(0.001, SourceKind::record), runs(0.011, SourceKind::record), {});
    EXPECT_EQ(records.programs[0].tests[0].verdict, Verdict::slower);
    // Measured in full, a short time shows three significant digits.
    EXPECT_NE(formatComparison(records, {"", "a"}, {"", "b"}, {}).find("  save 0.5 MB s              0.00120       0.0112   9.333  0.0079  slower"),
              std::string::npos)
        << formatComparison(records, {"", "a"}, {"", "b"}, {});
    EXPECT_TRUE(tooShortInText(0.049, 2));
    EXPECT_FALSE(tooShortInText(0.05, 2));
    EXPECT_TRUE(tooShortInText(0.4, 1));
}

}  // namespace
}  // namespace logbook
