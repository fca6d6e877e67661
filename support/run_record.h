// The machine-readable record of one run: one JSON object per run, on one
// line, appended to "<log name>.jsonl" beside the text log after its block
// has been written. It carries what the text blocks cannot: the program
// and its settings, the state the run ended in, every test as name, value
// and unit (a test that did not run is marked so, not written as 0), and
// the setup the figures belong to (host, kernel, distribution, processor,
// memory and the process's memory limit; the display part is added by
// platform/x11/run_record_x11.h).
//
// Field names and test names are shared with the logbook, which reads
// these records and the text logs alike; the test tables below are the one
// place that names each program's tests.
#pragma once
#include "support/cgroup_memory.h"
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/results_log.h"  // recordPathFor, openRunLog
#include "support/sysinfo.h"

namespace support {

// Schema of the records: bumped when a field changes meaning.
constexpr int kRunRecordFormatVersion = 1;
constexpr const char* kRunRecordFormat = "display-suite-run";

// covered: a test's window was not all on view (covered by another window,
// hidden, partly off the screen), so the X server may have skipped drawing
// and the run's figures are no results.
enum class RunState { complete, escape, closed, interrupted, error, covered };
const char* runStateName(RunState state);
// The state of a name as runStateName gives it; nullopt for anything else.
std::optional<RunState> runStateFromName(std::string_view name);
// Every state's name, in the order of the enum.
extern const char* const kRunStateNames[6];


// Whether a larger value of a test is better (a rate), worse (a time) or
// neither (a count that describes the run).
enum class Better { higher, lower, neither };

struct TestInfo {
    const char* name;
    const char* unit;
    Better better;
    int decimals;  // digits after the point in the text log
};

// Each program's tests, in the order of its log's columns.
extern const TestInfo kPencasterTests[8];
extern const TestInfo kFlitterdeckTests[8];
extern const TestInfo kTrellisorTests[8];
// Rasterhold's columns, one set per image size; the test names are
// rasterholdTestName(column, megabytes).
extern const TestInfo kRasterholdColumns[7];

// "enlarge 8.0 MB": a Rasterhold column at one image size (buffer MB as the
// log's first column prints it, one decimal).
std::string rasterholdTestName(std::string_view column, double megabytes);

// What is known of a test by program and name, or nullptr; Rasterhold's names
// are looked up by their column.
const TestInfo* findTestInfo(std::string_view program, std::string_view test);

// ISO 8601 texts of a time: UTC ("2026-12-22T10:11:52Z") and local time
// with its offset ("2026-12-22T11:11:52+01:00").
std::string isoTimeUtc(std::chrono::system_clock::time_point when);
std::string isoTimeLocal(std::chrono::system_clock::time_point when);

// The process's memory limits in bytes; nullopt where there is none.
struct MemoryLimits {
    std::optional<uint64_t> cgroup;      // memory.max (v2) or memory.limit_in_bytes (v1)
    int cgroupVersion = 0;               // 2, 1, or 0 when no memory controller was found
    std::optional<uint64_t> addressSpace;  // RLIMIT_AS soft limit
    std::optional<uint64_t> data;        // RLIMIT_DATA soft limit
    // The smallest of the three, nullopt when none is set.
    std::optional<uint64_t> effective() const;
};

// Reads the limits of the running process: its memory cgroup's (the cgroup
// file systems mounted at cgroupRoot), then the resource limits.
MemoryLimits readMemoryLimits(const std::string& cgroupRoot = "/sys/fs/cgroup",
                              const std::string& procSelfCgroup = "/proc/self/cgroup");

// The MHz figure of a brand line ("... Measured 2995 MHz"); nullopt when the
// line has none.
std::optional<int> measuredMHzFrom(std::string_view brandLine);

// The setup that needs no program state: host name, kernel release,
// distribution, CPU brand and measured MHz (taken from info, which the
// program has already filled with getDetails), core count, installed
// memory and the process's memory limits.
nlohmann::json machineSetup(const SystemInfo& info);

// The file-system type ("ext4", "tmpfs", ...) of the mount that holds path,
// from a /proc/self/mountinfo text: the mount with the longest mount point
// that path lies under; "" when none does. path should be absolute and
// free of symbolic links (realpath).
std::string fileSystemTypeFrom(std::string_view mountinfo, std::string_view path);

// The storage part of a setup, for RunRecord::setSetup("storage", ...): the
// folder, its file-system type (from /proc/self/mountinfo) and whether the
// run's transfers bypassed the page cache.
nlohmann::json storageSetup(const std::string& folder, bool cacheBypassed);

// Where a program's window really lay on the root, for its "window"
// setting: {"x", "y", "width", "height", "on_screen"}.
nlohmann::json placedWindow(int x, int y, int width, int height, bool onScreen);

// Builds one record. Every setter may be called in any order; the record
// holds what was set.
class RunRecord {
public:
    // version is the program's version text as its log shows it; bits is
    // 32 or 64.
    RunRecord(std::string_view program, std::string_view version, int bits);

    void setStart(std::chrono::system_clock::time_point when);
    void setEnd(std::chrono::system_clock::time_point when);
    void setCommandLine(std::string_view commandLine);
    // One setting in effect ("test_seconds", "tests", "window", ...).
    void setSetting(const std::string& key, nlohmann::json value);
    void setState(RunState state, std::string_view errorText = {});
    // With state covered: the test during which the window was not all on
    // view, by its name in the tests.
    void setCoveredTest(std::string_view test);
    void addTest(std::string_view name, double value, std::string_view unit);
    // A test without a result; reason, when given, says why (a failure, or
    // what the system lacks for it).
    void addTestNotRun(std::string_view name, std::string_view unit, std::string_view reason = {});
    // Adds key to every test of that name already added (a note on how it
    // was measured); nothing when there is none.
    void setTestDetail(std::string_view name, const std::string& key, nlohmann::json value);
    // Replaces the setup object's key (e.g. "display", "gl", "storage") or
    // merges a whole object of keys (e.g. machineSetup's) when key is empty.
    void setSetup(const std::string& key, nlohmann::json value);

    const nlohmann::json& json() const { return json_; }
    // The record as one line of JSON and a line feed. Text that is not
    // valid UTF-8 (a command line, a vendor string) is written with
    // replacement characters instead of failing.
    std::string line() const;

private:
    nlohmann::json json_;
};

// On XWayland the vertical blank a paced test waits for is Xwayland's own
// pacing, not the compositor's presentation of the frames: when the
// record's display setup names the server Xwayland, each of pacedTests gets
// "vertical_blank": "xwayland". Call it after the display setup is set.
void markXwaylandPacing(RunRecord& record, std::initializer_list<std::string_view> pacedTests);

// Appends the record as one line to recordPathFor(logPath), with the text
// log's rules (ResultsLog): the file found ignoring case when it exists,
// only a regular file or /dev/null, locked while the line goes in with one
// write, taken back to its length before on a failure, every failure
// reported on standard error with program's name; false when anything
// failed. A file whose last line has no line end gets one first.
bool appendRunRecord(std::string_view logPath, const RunRecord& record, const char* program);

}  // namespace support
