/*
 * Exercises the run record from its in-memory fields to the line in the file beside a log, and
 * then the readers of machine facts that fill its setup part. The record tests set fields, parse
 * line() back as JSON and compare members, so the text form is checked and not just the object.
 * Tests based on TempDir work on real files in a scratch directory, which also holds small
 * imitation cgroup trees. The parsers take their text as an argument, so fixed samples stand in
 * for kernel files. The time zone and the data limit belong to the whole process, so the tests
 * that change them put the old values back before they end.
 */
#include "support/run_record.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/tests/file_size_limit.h"

namespace support {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Reads in binary mode so that line feeds and torn endings can be compared byte for byte. A file
// that cannot be opened gives an empty string, not an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test its own scratch directory, since googletest builds a new fixture object per
// test. Files left by one test therefore cannot change the record file another one finds.
class TempDir : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/run_record_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    // Creates parent folders as needed and replaces what the file held. The temporary stream
    // closes at the end of the statement, so the text is in the file before the code under test
    // opens it.
    void write(const fs::path& relative, const std::string& text) {
        fs::create_directories((dir / relative).parent_path());
        std::ofstream(dir / relative) << text;
    }
    fs::path dir;
};

TEST(RunRecord, HoldsWhatWasSetOnOneLine) {
    RunRecord record("pencaster", "Windows Video Test Version 3.2x - 64 bit", 64);
    // 2026-12-22 10:11:52 UTC
    const auto start = std::chrono::system_clock::from_time_t(1797934312);
    record.setStart(start);
    record.setEnd(start + std::chrono::seconds(61));
    record.setCommandLine("SECS 1 RUN\nsecond line");
    record.setSetting("test_seconds", 1);
    record.addTest("BitBlt1", 1234.5678, "Mpixels/s");
    record.addTestNotRun("Ellipse", "Mpixels/s", "a blit failed (0x80070057)");
    // JSON has no NaN. The checks below expect this test back as a null value marked not_run, like
    // a test added as not run but without a reason.
    record.addTest("Rectfill", std::nan(""), "Mpixels/s");
    record.setSetup("", {{"host", "lab1"}, {"cores", 4}});
    record.setSetup("display", {{"server", "Xvfb"}});
    record.setState(RunState::escape);

    // The state is still escape here. The error state is set further down, after this line has
    // been taken, so j does not show it.
    const std::string line = record.line();
    ASSERT_EQ(line.back(), '\n');
    // The first line feed found must also be the last character. An unescaped one from the command
    // line would be found earlier and would split the record in two.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line, the command line's line feed escaped";
    const json j = json::parse(line);
    EXPECT_EQ(j["format"], kRunRecordFormat);
    EXPECT_EQ(j["format_version"], 1);
    EXPECT_EQ(j["program"], "pencaster");
    EXPECT_EQ(j["bits"], 64);
    EXPECT_EQ(j["start"], "2026-12-22T10:11:52Z");
    // The start plus 61 seconds: 10:11:52 becomes 10:12:53.
    EXPECT_EQ(j["end"], "2026-12-22T10:12:53Z");
    // The local text carries its offset; with TZ unset here it is UTC.
    EXPECT_EQ(j["start_local"].get<std::string>().substr(0, 10), "2026-12-22");
    EXPECT_EQ(j["command_line"], "SECS 1 RUN\nsecond line");
    EXPECT_EQ(j["settings"]["test_seconds"], 1);
    EXPECT_EQ(j["state"], "escape");
    EXPECT_FALSE(j.contains("error"));
    // Stops the test on a wrong count, because indexing a const JSON array past its end is
    // undefined.
    ASSERT_EQ(j["tests"].size(), 3u);
    EXPECT_DOUBLE_EQ(j["tests"][0]["value"].get<double>(), 1234.5678);
    EXPECT_FALSE(j["tests"][0].contains("not_run"));
    // Test 1 was added as not run and test 2 with NaN; both must look the same to a reader apart
    // from the reason.
    for (int i : {1, 2}) {
        EXPECT_TRUE(j["tests"][i]["value"].is_null()) << i;
        EXPECT_EQ(j["tests"][i]["not_run"], true) << i;
    }
    EXPECT_EQ(j["tests"][1]["reason"], "a blit failed (0x80070057)");
    EXPECT_FALSE(j["tests"][2].contains("reason"));
    // The host sits directly in setup, while the server is one level down, under the name its
    // object was given.
    EXPECT_EQ(j["setup"]["host"], "lab1");
    EXPECT_EQ(j["setup"]["display"]["server"], "Xvfb");

    // A record can change state after a line was taken from it, and json() shows the new state.
    // The error member appears together with its text.
    record.setState(RunState::error, "DDLoadBitmap 2 FAILED");
    EXPECT_EQ(record.json()["error"], "DDLoadBitmap 2 FAILED");
}

TEST(RunRecord, TextThatIsNotUtf8StillGivesALine) {
    RunRecord record("rasterhold", "BMP Benchmark Version 2.2x for 64 bit Linux", 64);
    // The bytes ff and fe occur nowhere in valid UTF-8, and the JSON library's default dump throws
    // on them. line() must still give parsable text; what replaces the bytes is left open by
    // comparing just the five characters before them.
    record.setCommandLine("AUTO \xff\xfe MAXSIZE 2");
    const json j = json::parse(record.line());
    EXPECT_EQ(j["command_line"].get<std::string>().substr(0, 5), "AUTO ");
}

TEST(RunRecord, LocalTimeCarriesTheOffset) {
    const char* old = getenv("TZ");
    // Copied because setenv may invalidate the pointer from getenv. Afterwards old serves just to
    // tell an unset variable from one that was set.
    const std::string saved = old ? old : "";
    // POSIX zone strings count the other way round: -05:30 means five and a half hours ahead of
    // UTC. So 10:11:52 UTC becomes 15:41:52 with the offset written as +05:30.
    setenv("TZ", "XYZ-05:30", 1);
    tzset();
    const auto when = std::chrono::system_clock::from_time_t(1797934312);
    EXPECT_EQ(isoTimeLocal(when), "2026-12-22T15:41:52+05:30");
    EXPECT_EQ(isoTimeUtc(when), "2026-12-22T10:11:52Z");
    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    // The C library keeps the zone it last read, so restoring the variable is not enough without
    // this call.
    tzset();
}

TEST(RunRecord, StatesAndTestTables) {
    for (const char* name : {"complete", "escape", "closed", "interrupted", "error", "covered"})
        EXPECT_STREQ(runStateName(*runStateFromName(name)), name);
    // Ties the enum's numeric values 0 to 5 to the order of kRunStateNames. Reordering one without
    // the other fails here.
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(runStateName(static_cast<RunState>(i)), kRunStateNames[i]);
    // Names are matched with their case, so a capital letter gives no state.
    EXPECT_FALSE(runStateFromName("Complete"));
    // The size is written with one decimal: 0.4765625 becomes 0.5.
    EXPECT_EQ(rasterholdTestName("scroll repeat", 0.4765625), "scroll repeat 0.5 MB");
    // The size at the end of the name must not prevent the lookup. The address is compared, so the
    // result has to be the table's own entry and not a copy.
    EXPECT_EQ(findTestInfo("rasterhold", "scroll repeat 512.0 MB"), &kRasterholdColumns[3]);
    EXPECT_EQ(findTestInfo("rasterhold", "enlarge"), nullptr);
    EXPECT_EQ(findTestInfo("pencaster", "SetPixel")->decimals, 3);
    EXPECT_EQ(findTestInfo("trellisor", "Pixel Shader2"), &kTrellisorTests[6]);
    EXPECT_EQ(findTestInfo("nothing", "BitBlt1"), nullptr);
}

// Only a record whose display is Xwayland marks its paced tests, and only
// those that were added.
TEST(RunRecord, PacedTestsOnXwaylandSayWhosePacingTheyHad) {
    for (const char* server : {"Xwayland", "Xorg", "Xvfb", ""}) {
        RunRecord record("flitterdeck", "4.10", 64);
        record.addTest("bltrect +vsynch", 120.5, "Mpixels/s");
        record.addTest("bltfill rectngl", 900.0, "Mpixels/s");
        // An empty name adds no display entry, so a record that never had one set is covered as
        // well.
        if (server[0]) record.setSetup("display", {{"server", server}});
        // The second name was not added to the record. Marking must skip it and not create an
        // entry, which the count of two below confirms.
        markXwaylandPacing(record, {"bltrect +vsynch", "vsynch refresh"});
        const auto& tests = record.json()["tests"];
        ASSERT_EQ(tests.size(), 2u) << server;
        EXPECT_EQ(tests[0].contains("vertical_blank"), std::string(server) == "Xwayland") << server;
        if (tests[0].contains("vertical_blank")) { EXPECT_EQ(tests[0]["vertical_blank"], "xwayland"); }
        EXPECT_FALSE(tests[1].contains("vertical_blank")) << server;
    }
}

TEST(RunRecord, RecordPathBesideTheLog) {
    // Just the last extension is replaced, so x.tar.txt keeps its .tar. A dot in a folder name
    // does not count, nor does the leading dot of a hidden file; in those cases .jsonl is
    // appended.
    const std::pair<const char*, const char*> cases[] = {
        {"VideoLog.txt", "VideoLog.jsonl"},     {"BMPTime.txt", "BMPTime.jsonl"},
        {"logs/RESULTS.TXT", "logs/RESULTS.jsonl"}, {"RESULTS", "RESULTS.jsonl"},
        {"a.b/log", "a.b/log.jsonl"},           {".hidden", ".hidden.jsonl"},
        {"dir/x.tar.txt", "dir/x.tar.jsonl"},
    };
    for (const auto& [log, record] : cases) EXPECT_EQ(recordPathFor(log), record) << log;
}

TEST(RunRecord, MeasuredMHzFromTheBrandLine) {
    // The figure after the word Measured is wanted, not the 2.20 of the brand text.
    EXPECT_EQ(measuredMHzFrom("  Intel(R) Xeon(R) CPU @ 2.20GHz Measured 2195 MHz"), 2195);
    // A measured zero is a value of its own, distinct from the empty result for a line without a
    // figure.
    EXPECT_EQ(measuredMHzFrom("   Measured 0 MHz"), 0);
    EXPECT_EQ(measuredMHzFrom("  AMD EPYC Measured MHz"), std::nullopt);
    EXPECT_EQ(measuredMHzFrom("no figure"), std::nullopt);
}

TEST_F(TempDir, AppendsOneLinePerRecordWithTheLogsRules) {
    const std::string log = (dir / "VideoLog.txt").string();
    // An existing record file of another case is the one appended to.
    write("videolog.JSONL", "{\"earlier\":1}\n");
    RunRecord first("pencaster", "v", 64);
    RunRecord second("flitterdeck", "v", 64);
    ASSERT_TRUE(appendRunRecord(log, first, "pencaster"));
    ASSERT_TRUE(appendRunRecord(log, second, "flitterdeck"));
    // Shows that the existing file was reused. This check relies on a file system that
    // distinguishes case.
    EXPECT_FALSE(fs::exists(dir / "VideoLog.jsonl"));
    std::istringstream lines(readFile(dir / "videolog.JSONL"));
    std::string line;
    std::vector<std::string> programs;
    while (std::getline(lines, line)) {
        const json j = json::parse(line);
        // The line written at the start has no program member, so the default stands in for it in
        // the list.
        programs.push_back(j.value("program", "earlier"));
    }
    EXPECT_EQ(programs, (std::vector<std::string>{"earlier", "pencaster", "flitterdeck"}));

    testing::internal::CaptureStderr();
    // The folder does not exist and is not created: the append fails, returns false and prints a
    // message that starts with the program name passed in.
    EXPECT_FALSE(appendRunRecord((dir / "missing" / "VideoLog.txt").string(), first, "pencaster"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("pencaster: opening results file"), std::string::npos);
}

TEST_F(TempDir, ARecordGoesInWholeOrNotAtAll) {
    const std::string log = (dir / "VideoLog.txt").string();
    RunRecord record("pencaster", "v", 64);
    // Makes the line longer than 300 bytes, so that it cannot fit in the 100 bytes which the size
    // limit below leaves free.
    record.setCommandLine(std::string(300, 'c'));
    // A line that a killed run left without its end: the record starts on
    // a line of its own.
    write("VideoLog.jsonl", "{\"earlier\":1}\n{\"cut");
    ASSERT_TRUE(appendRunRecord(log, record, "pencaster"));
    const std::string withRecord = readFile(dir / "VideoLog.jsonl");
    // The torn text is kept and just closed with a line feed. Gluing the record onto it would make
    // both unreadable.
    EXPECT_EQ(withRecord, "{\"earlier\":1}\n{\"cut\n" + record.line());

    // A record that does not fit (here a file size limit cuts the write)
    // leaves the file as it was.
    {
        // Leaves room for 100 more bytes, so a write can begin but not finish. The limit applies
        // inside this block; the append after it has to succeed again.
        tests::FileSizeLimit limit(withRecord.size() + 100);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(appendRunRecord(log, record, "pencaster"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "pencaster: writing to results file " + (dir / "VideoLog.jsonl").string() + " failed: File too large\n");
    }
    // Part of the record may have reached the file before the failure, so this equality means that
    // the file was brought back to its old length.
    EXPECT_EQ(readFile(dir / "VideoLog.jsonl"), withRecord);
    ASSERT_TRUE(appendRunRecord(log, record, "pencaster"));
    EXPECT_EQ(readFile(dir / "VideoLog.jsonl"), withRecord + record.line());
}

TEST_F(TempDir, ARunIsRefusedBeforeItStartsWhenItsRecordCouldNotBeWritten) {
    const std::string log = (dir / "VideoLog.txt").string();
    // A directory at the record's path makes it impossible to append there, whatever rights the
    // user has.
    fs::create_directory(dir / "VideoLog.jsonl");
    ResultsLog text("pencaster");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(openRunLog(text, log.c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("VideoLog.jsonl is a directory, not a regular file"),
              std::string::npos);
    EXPECT_FALSE(text.wasOpened());
    EXPECT_FALSE(fs::exists(log)) << "the text log is not touched";
    fs::remove(dir / "VideoLog.jsonl");
    // The same log object can be opened after a refusal once the obstacle is gone.
    EXPECT_TRUE(openRunLog(text, log.c_str()));
    EXPECT_TRUE(text.wasOpened());

    // A log named like a record would take its own record.
    ResultsLog jsonl("trellisor");
    testing::internal::CaptureStderr();
    // The record path for this name is the name itself, so log text and JSON lines would mix in
    // one file. The refusal comes before anything is created.
    EXPECT_FALSE(openRunLog(jsonl, (dir / "Results.jsonl").c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "trellisor: results file " + (dir / "Results.jsonl").string() +
                  " would also take the run record: a log's name must not end in .jsonl\n");
    EXPECT_FALSE(fs::exists(dir / "Results.jsonl"));
}

TEST(MemoryLimits, CgroupPathsAndLimitTexts) {
    const char* v2 = "0::/user.slice/user-1000.slice/session-2.scope\n";
    const char* v1 =
        "12:pids:/user.slice\n"
        "4:cpu,cpuacct:/\n"
        "3:memory,hugetlb:/docker/abc\n"
        "0::/\n";
    // Version 2 has the single line with number 0 and no controller. Version 1 has a line per
    // hierarchy, and memory has to be found inside a comma-separated list such as memory,hugetlb.
    EXPECT_EQ(cgroupPathFrom(v2, 2), "/user.slice/user-1000.slice/session-2.scope");
    EXPECT_EQ(cgroupPathFrom(v2, 1), std::nullopt);
    EXPECT_EQ(cgroupPathFrom(v1, 1), "/docker/abc");
    EXPECT_EQ(cgroupPathFrom(v1, 2), "/");
    EXPECT_EQ(cgroupPathFrom("garbage\n::\n", 2), std::nullopt);

    struct Case {
        const char* text;
        bool ok;
        // Empty both for "no limit" and for text that cannot be read; ok tells the two apart. A
        // limit of 0 is a real limit.
        std::optional<uint64_t> limit;
    };
    const Case cases[] = {
        {"max\n", true, std::nullopt},
        {"536870912\n", true, 536870912},
        {"9223372036854771712\n", true, std::nullopt},  // v1's "no limit"
        {"0", true, 0},
        {"", false, std::nullopt},
        {"12k", false, std::nullopt},
        {"99999999999999999999999", false, std::nullopt},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so the call must write it on success as well
        // as on failure.
        bool ok = !c.ok;
        EXPECT_EQ(cgroupLimitFrom(c.text, ok), c.limit) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST_F(TempDir, CgroupV2LimitOfTheGroupOrAParent) {
    write("proc_cgroup", "0::/lab.slice/run.scope\n");
    write("cg/memory.max", "max\n");  // the root has no limit file in practice
    write("cg/lab.slice/memory.max", "1073741824\n");
    write("cg/lab.slice/run.scope/memory.max", "max\n");
    // The group itself says max, but its parent allows 1 GiB, and a parent's limit binds its
    // children. Reading the group's own file alone would report no limit.
    MemoryLimits limits = readMemoryLimits((dir / "cg").string(), (dir / "proc_cgroup").string());
    EXPECT_EQ(limits.cgroupVersion, 2);
    EXPECT_EQ(limits.cgroup, 1073741824u);

    // Now 256 MiB in the group itself, below the parent's 1 GiB, so this one applies.
    write("cg/lab.slice/run.scope/memory.max", "268435456\n");
    limits = readMemoryLimits((dir / "cg").string(), (dir / "proc_cgroup").string());
    EXPECT_EQ(limits.cgroup, 268435456u);
    // An upper bound and not an equality, because limits of the process may be lower than that of
    // the group.
    EXPECT_EQ(limits.effective().value_or(0) <= 268435456u, true);
}

TEST_F(TempDir, CgroupV1AndNoControllerAtAll) {
    write("proc_cgroup", "5:memory:/batch\n0::/\n");
    write("cg/memory/batch/memory.limit_in_bytes", "9223372036854771712\n");
    // The memory controller has its own line here, so version 1 is chosen although a line starting
    // with 0:: is present too. The huge figure in the group's file counts as no limit.
    MemoryLimits limits = readMemoryLimits((dir / "cg").string(), (dir / "proc_cgroup").string());
    EXPECT_EQ(limits.cgroupVersion, 1);
    EXPECT_EQ(limits.cgroup, std::nullopt);
    // Version 1 also looks above the group: 2 GiB set at the top of the memory hierarchy applies
    // to /batch.
    write("cg/memory/memory.limit_in_bytes", "2147483648\n");
    limits = readMemoryLimits((dir / "cg").string(), (dir / "proc_cgroup").string());
    EXPECT_EQ(limits.cgroup, 2147483648u);

    // Neither path exists. That is no error but version 0 without a limit.
    limits = readMemoryLimits((dir / "none").string(), (dir / "no_such_file").string());
    EXPECT_EQ(limits.cgroupVersion, 0);
    EXPECT_EQ(limits.cgroup, std::nullopt);
}

TEST(MemoryLimits, ResourceLimitsOfTheProcess) {
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_DATA, &saved), 0);
    struct rlimit lower = saved;
    // 64 TiB: a real limit, yet far above what the process maps, also with
    // AddressSanitizer's shadow memory.
    lower.rlim_cur = uint64_t{1} << 46;
    // setrlimit rejects a soft limit above the hard one, so an already lower hard limit is taken
    // instead.
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < lower.rlim_cur) lower.rlim_cur = saved.rlim_max;
    ASSERT_EQ(setrlimit(RLIMIT_DATA, &lower), 0);
    const MemoryLimits limits = readMemoryLimits();
    EXPECT_EQ(limits.data, static_cast<uint64_t>(lower.rlim_cur));
    // Another limit, such as a cgroup's, may be lower still. The checks up to the restoring call
    // are EXPECTs, so a mismatch does not leave the lowered limit in place.
    EXPECT_LE(*limits.effective(), static_cast<uint64_t>(lower.rlim_cur));
    ASSERT_EQ(setrlimit(RLIMIT_DATA, &saved), 0);
}

TEST(StorageSetup, FileSystemOfTheFolder) {
    const char* mountinfo =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
        "30 22 0:25 / /tmp rw shared:5 - tmpfs tmpfs rw\n"
        "31 30 0:26 / /tmp/ram rw - ramfs none rw\n"
        "32 22 0:27 / /mnt/my\\040disk rw master:3 - xfs /dev/sdb1 rw\n"
        "33 22 0:28 / /data rw - nfs4 srv:/x rw\n"
        "34 22 0:29 / /data rw - fuse.sshfs host:/y rw\n"  // mounted over /data
        "garbage line\n";
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/logs", "ext4"},  {"/tmp", "tmpfs"},           {"/tmp/ram/x", "ramfs"},
        {"/tmp/ramx", "tmpfs"},    {"/mnt/my disk/a", "xfs"},   {"/data/z", "fuse.sshfs"},
        {"/", "ext4"},
    };
    // The type follows the lone hyphen, as the number of optional fields before it varies. The
    // longest mount point made of whole path parts wins: /tmp/ramx belongs to /tmp, not to
    // /tmp/ram. A space is written as \040 in the table, and of two mounts on /data the later one
    // counts.
    for (const auto& [path, type] : cases) EXPECT_EQ(fileSystemTypeFrom(mountinfo, path), type) << path;
    EXPECT_EQ(fileSystemTypeFrom("", "/x"), "");
    // Uses the running system's mount table. The folder is reported in resolved form, without the
    // dots.
    const json proc = storageSetup("/proc/self/..", false);
    EXPECT_EQ(proc["folder"], "/proc");
    EXPECT_EQ(proc["file_system"], "proc");
    EXPECT_EQ(proc["cache_bypassed"], false);
}

TEST(MachineSetup, TakesBrandAndClockFromTheSystemInfo) {
    SystemInfo info;
    std::snprintf(info.brandString, sizeof info.brandString, "   Example CPU 3000  ");
    std::snprintf(info.vendorId, sizeof info.vendorId, "GenuineIntel");
    // The clock is read back from this finished line. Its 2999 differs from the 3000 in the brand,
    // so taking the wrong number would show.
    std::snprintf(info.lines[brandLine], kSystemInfoLineSize, "  Example CPU 3000   Measured 2999 MHz");
    const json setup = machineSetup(info);
    EXPECT_EQ(setup["cpu_brand"], "Example CPU 3000");
    EXPECT_EQ(setup["cpu_vendor"], "GenuineIntel");
    EXPECT_EQ(setup["cpu_mhz"], 2999);
    EXPECT_EQ(setup["cores"].get<long>(), sysconf(_SC_NPROCESSORS_ONLN));
    char host[256] = {};
    // One byte less than the array, so the last byte stays zero and ends the string even if the
    // name was cut.
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(setup["host"], host);
    EXPECT_GT(setup["memory_bytes"].get<uint64_t>(), 0u);
    EXPECT_TRUE(setup["kernel"].is_string());
    EXPECT_TRUE(setup["memory_limit"].contains("cgroup_version"));
}

}  // namespace
}  // namespace support
