// What a side of a comparison names, against a SQLite store on a real file
// and log files on disk: run ids, a machine, a text log, a record file, a
// file that shadows a run id, and the sides that name nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "logbook/comparing/sides.h"
#include "logbook/reading/text_log.h"

namespace logbook {
namespace {

namespace fs = std::filesystem;

std::string sample(const std::string& name) {
    std::ifstream in(std::string(LOGBOOK_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A store holding Pencaster's sample runs on machine lab1 and Trellisor's on
// lab2, imported in that order (ids from 1).
class Sides : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/logbook_sides_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        store = openSqliteStore((dir / "logbook.sqlite").string());
        for (const auto& [file, machine] : {std::pair{"pencaster_forms.txt", "lab1"}, {"trellisor_forms.txt", "lab2"}}) {
            ParseResult r = parseTextLog(sample(file), file);
            for (logbook::Run& run : r.runs) run.machine = machine;
            store->importRuns(r.runs);
            parsed[machine] = std::move(r.runs);
        }
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string write(const std::string& name, const std::string& text) {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    fs::path dir;
    std::unique_ptr<Store> store;
    std::map<std::string, std::vector<logbook::Run>> parsed;
};

TEST_F(Sides, RunIdsGiveThoseRunsAndSayWhichDoNotCount) {
    const std::vector<logbook::Run>& runs = parsed["lab1"];
    // The first run that does not count, and one that does.
    size_t notCounting = 0;
    while (notCounting < runs.size() && runs[notCounting].counts()) ++notCounting;
    ASSERT_LT(notCounting, runs.size());
    ASSERT_TRUE(runs[0].counts());
    const std::string id = std::to_string(notCounting + 1);

    const SideResult r = resolveSide(store.get(), {"1," + id, false, "", ""});
    ASSERT_TRUE(r.side) << r.error;
    EXPECT_EQ(r.side->kind, ResolvedSide::Kind::runs);
    EXPECT_EQ(r.side->label, "runs 1, " + id);
    ASSERT_EQ(r.side->runs.size(), 2u);
    EXPECT_EQ(r.side->runs[0].identity, runs[0].identity);
    EXPECT_EQ(r.side->runs[1].identity, runs[notCounting].identity);
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(r.notes[0], "run " + id + " ended " + support::runStateName(runs[notCounting].state) +
                              "; it does not count as a result");

    // One id is "run", not "runs"; another program's runs are left out but
    // the id still names a run.
    const SideResult one = resolveSide(store.get(), {"1", false, "trellisor", ""});
    ASSERT_TRUE(one.side) << one.error;
    EXPECT_EQ(one.side->label, "run 1");
    EXPECT_TRUE(one.side->runs.empty());
}

TEST_F(Sides, AMachineGivesItsLatestRunOfEachProgramOrAllItsCompleteRuns) {
    const SideResult latest = resolveSide(store.get(), {"lab2", false, "", ""});
    ASSERT_TRUE(latest.side) << latest.error;
    EXPECT_EQ(latest.side->kind, ResolvedSide::Kind::machine);
    // One run of each bits the machine ran Trellisor at, each complete.
    std::set<int> bits;
    for (const logbook::Run& run : parsed["lab2"])
        if (run.counts()) bits.insert(run.bits);
    ASSERT_EQ(latest.side->runs.size(), bits.size());
    for (const logbook::Run& run : latest.side->runs) {
        EXPECT_EQ(run.program, "trellisor");
        EXPECT_TRUE(run.counts());
        EXPECT_EQ(bits.erase(run.bits), 1u);
    }
    const std::string runs = latest.side->runs.size() == 1 ? "(run " : "(runs ";
    EXPECT_EQ(latest.side->label.rfind("machine lab2, latest run of each program " + runs, 0), 0u) << latest.side->label;

    size_t complete = 0;
    for (const logbook::Run& run : parsed["lab1"]) complete += run.counts();
    ASSERT_GT(complete, 1u);
    const SideResult all = resolveSide(store.get(), {"lab1", true, "", ""});
    ASSERT_TRUE(all.side) << all.error;
    EXPECT_EQ(all.side->runs.size(), complete);
    for (const logbook::Run& run : all.side->runs) EXPECT_TRUE(run.counts() && run.machine == "lab1");
    EXPECT_EQ(all.side->label, "machine lab1, all " + std::to_string(complete) + " complete runs");

    // Only the program asked for.
    const SideResult none = resolveSide(store.get(), {"lab1", true, "trellisor", ""});
    ASSERT_TRUE(none.side) << none.error;
    EXPECT_TRUE(none.side->runs.empty());
    EXPECT_TRUE(all.notes.empty() && latest.notes.empty());
}

TEST_F(Sides, LogFilesOfEitherKindNeedNoStore) {
    const std::string text = write("VideoLog.txt", sample("pencaster_forms.txt") + sample("damaged.txt"));
    const ParseResult expected = parseTextLog(sample("pencaster_forms.txt") + sample("damaged.txt"), text);
    ASSERT_FALSE(expected.problems.empty());
    size_t complete = 0;
    for (const logbook::Run& run : expected.runs) complete += run.counts();

    const SideResult r = resolveSide(nullptr, {text, false, "", ""});
    ASSERT_TRUE(r.side) << r.error;
    EXPECT_EQ(r.side->kind, ResolvedSide::Kind::file);
    EXPECT_EQ(r.side->runs.size(), expected.runs.size());
    EXPECT_EQ(r.side->label, "file " + text + " (" + std::to_string(complete) + " complete runs)");
    // The blocks that could not be read are told, with their lines.
    ASSERT_EQ(r.notes.size(), expected.problems.size());
    EXPECT_EQ(r.notes[0], expected.problems[0].text());

    // Records, by the name's ending and by the text alone.
    for (const char* name : {"VideoLog.jsonl", "records.log"}) {
        const SideResult records = resolveSide(nullptr, {write(name, sample("records.jsonl")), false, "trellisor", ""});
        ASSERT_TRUE(records.side) << records.error;
        ASSERT_FALSE(records.side->runs.empty()) << name;
        for (const logbook::Run& run : records.side->runs) EXPECT_EQ(run.source, SourceKind::record);
        EXPECT_TRUE(contains(records.side->label, " complete run")) << records.side->label;
        // The sample's second line is no record.
        ASSERT_EQ(records.notes.size(), 1u);
        EXPECT_TRUE(contains(records.notes[0], std::string(name) + ":2: ")) << records.notes[0];
    }
}

// A file of the name wins over the run ids it also spells.
TEST_F(Sides, AFileShadowsTheRunIdOfItsName) {
    write("2", sample("trellisor_forms.txt"));
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    const SideResult r = resolveSide(store.get(), {"2", false, "", ""});
    fs::current_path(before);
    ASSERT_TRUE(r.side) << r.error;
    EXPECT_EQ(r.side->kind, ResolvedSide::Kind::file);
    EXPECT_EQ(r.side->runs.size(), parsed["lab2"].size());
}

TEST_F(Sides, SidesThatNameNothingAreErrors) {
    const struct {
        std::string side;
        bool withStore;
        std::string error;
    } cases[] = {
        {"999", true, "no run 999 in the logbook"},
        {"1,999", true, "no run 999 in the logbook"},
        {"1234567890123456789", true, "no run 1234567890123456789 in the logbook"},
        {"lab3", true, "\"lab3\" is no file, run or machine of the logbook (did you mean \"lab1\"?); the machines are lab1, lab2"},
        {"nothing like it", true, "\"nothing like it\" is no file, run or machine of the logbook; the machines are lab1, lab2"},
        // A file that is not there is taken for a machine's name.
        {(dir / "missing.txt").string(), true,
         "\"" + (dir / "missing.txt").string() + "\" is no file, run or machine of the logbook; the machines are lab1, lab2"},
        {"lab1\x1b[2J", true, "\"lab1\\x1b[2J\" is no file, run or machine of the logbook"},
        {"lab1", false, "\"lab1\" is no file, and runs and machines need the logbook"},
        {"12", false, "\"12\" is no file, and runs and machines need the logbook"},
    };
    for (const auto& c : cases) {
        const SideResult r = resolveSide(c.withStore ? store.get() : nullptr, {c.side, false, "", ""});
        EXPECT_FALSE(r.side) << c.side;
        EXPECT_TRUE(r.error.rfind(c.error, 0) == 0) << c.side << ": " << r.error;
    }
    // A directory is no log file.
    const SideResult folder = resolveSide(store.get(), {dir.string(), false, "", ""});
    EXPECT_FALSE(folder.side);
    EXPECT_TRUE(contains(folder.error, "is no file, run or machine")) << folder.error;
}

TEST(SideNames, RunListsAreDigitsAndCommas) {
    for (const char* yes : {"1", "12", "3,4,5", "3,,4", "3,"}) EXPECT_TRUE(isRunList(yes)) << yes;
    for (const char* no : {"", ",3", "3a", "-1", "3 4", "lab1"}) EXPECT_FALSE(isRunList(no)) << no;
}

}  // namespace
}  // namespace logbook
