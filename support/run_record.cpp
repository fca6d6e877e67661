/*
 * Builds the JSON record of one run and appends it to the file beside the text log. A program
 * fills a RunRecord through its setters, with machineSetup and storageSetup supplying the parts
 * read from the system, and appendRunRecord turns it into one line and writes it through a
 * ResultsLog. The test tables tie test names to units, direction and decimals, and findTestInfo
 * looks them up again from a program and a test name. The parsers of brand lines and mount tables
 * take plain text, so they work without touching the system. Setup facts that cannot be read are
 * left out or written as null.
 */
#include "support/run_record.h"

#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdlib>
#include <vector>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "support/log_format/flitterdeck.h"
#include "support/log_format/pencaster.h"
#include "support/log_format/rasterhold.h"
#include "support/log_format/trellisor.h"
#include "support/results_log.h"
#include "support/text_lines.h"

namespace support {

namespace pencasterLog = log_format::pencaster;
namespace flitterdeckLog = log_format::flitterdeck;
namespace trellisorLog = log_format::trellisor;
namespace rasterholdLog = log_format::rasterhold;

// Named by the log's headings, with the log's decimals.
constexpr TestInfo pencasterTest(int column, const char* unit) {
    // column indexes the log's own kColumns, so a heading changed there changes the test name in
    // new records too, and findTestInfo then no longer matches the name in older ones.
    return {pencasterLog::kColumns[column].heading, unit, Better::higher, pencasterLog::kColumns[column].decimals};
}
const TestInfo kPencasterTests[8] = {
    pencasterTest(0, "Mpixels/s"), pencasterTest(1, "Mpixels/s"), pencasterTest(2, "Mpixels/s"),
    pencasterTest(3, "Mpixels/s"), pencasterTest(4, "Mpixels/s"), pencasterTest(5, "Mpixels/s"),
    pencasterTest(6, "frames/s"),  pencasterTest(7, "frames/s"),
};

// In the order of the log's cells: the five pixel rates, then the refresh
// rate of the vertical-blank fills and the frame rates of tests 1 and 5.
const TestInfo kFlitterdeckTests[8] = {
    {"bltfast vid_ram", "Mpixels/s", Better::higher, flitterdeckLog::kColumns[0].decimals},
    {"blt_and stretch", "Mpixels/s", Better::higher, flitterdeckLog::kColumns[1].decimals},
    {"bltfill rectngl", "Mpixels/s", Better::higher, flitterdeckLog::kColumns[2].decimals},
    {"bltrect +vsynch", "Mpixels/s", Better::higher, flitterdeckLog::kColumns[3].decimals},
    {"bltfast cpu_ram", "Mpixels/s", Better::higher, flitterdeckLog::kColumns[4].decimals},
    {"vsynch refresh", "frames/s", Better::higher, flitterdeckLog::kColumns[5].decimals},
    {"bltfast vid_ram frames", "frames/s", Better::higher, flitterdeckLog::kColumns[6].decimals},
    {"bltfast cpu_ram frames", "frames/s", Better::higher, flitterdeckLog::kColumns[7].decimals},
};

// One number of decimals serves all the cells of this log, unlike the other tables, which take
// theirs column by column.
constexpr int kTrellisorDecimals = trellisorLog::kCellDecimals;
const TestInfo kTrellisorTests[8] = {
    {"Shaded Egg", "frames/s", Better::higher, kTrellisorDecimals},
    {"WireEgg Vsync", "frames/s", Better::higher, kTrellisorDecimals},
    {"500 Cubes", "frames/s", Better::higher, kTrellisorDecimals},
    {"Texture Tunnel", "frames/s", Better::higher, kTrellisorDecimals},
    {"Colour Objects", "frames/s", Better::higher, kTrellisorDecimals},
    {"Texture Objects", "frames/s", Better::higher, kTrellisorDecimals},
    {"Pixel Shader2", "frames/s", Better::higher, kTrellisorDecimals},
    {"Vertex Shader2", "frames/s", Better::higher, kTrellisorDecimals},
};

// The names here carry no image size: findTestInfo strips it before searching this table. The
// direction differs by column: the times count as better when lower, the MB/s rate when higher,
// and the count in neither direction.
const TestInfo kRasterholdColumns[7] = {
    {"enlarge", "s", Better::lower, rasterholdLog::kColumnDecimals[0]},
    {"save", "s", Better::lower, rasterholdLog::kColumnDecimals[1]},
    {"load", "s", Better::lower, rasterholdLog::kColumnDecimals[2]},
    {"scroll repeat", "ms", Better::lower, rasterholdLog::kColumnDecimals[3]},
    {"scroll overall", "MB/s", Better::higher, rasterholdLog::kColumnDecimals[4]},
    {"rotate", "s", Better::lower, rasterholdLog::kColumnDecimals[5]},
    {"bitblt", "count", Better::neither, rasterholdLog::kColumnDecimals[6]},
};

// The blank before the number and the " MB" after it are what findTestInfo splits on, so the two
// must change together. ("load", 8) gives "load 8.0 MB".
std::string rasterholdTestName(std::string_view column, double megabytes) {
    char size[32];
    std::snprintf(size, sizeof size, " %.1f MB", megabytes);
    return std::string(column) + size;
}

const TestInfo* findTestInfo(std::string_view program, std::string_view test) {
    // Exact, case-sensitive search. The counts passed below must equal the table sizes, and the
    // pointer returned leads into a static table, so it stays valid for the whole run.
    auto find = [&](const TestInfo* table, size_t count, std::string_view name) -> const TestInfo* {
        for (size_t i = 0; i < count; ++i)
            if (name == table[i].name) return &table[i];
        return nullptr;
    };
    if (program == "pencaster") return find(kPencasterTests, 8, test);
    if (program == "flitterdeck") return find(kFlitterdeckTests, 8, test);
    if (program == "trellisor") return find(kTrellisorTests, 8, test);
    if (program == "rasterhold") {
        // "scroll repeat 8.0 MB": the column is what stands before the size.
        const size_t mb = test.rfind(" MB");
        if (mb == std::string_view::npos) return nullptr;
        // Steps back over the number. In "scroll repeat 8.0 MB" the " MB" stands at 17 and the
        // blank before "8.0" at 13, so the first 13 characters, "scroll repeat", are looked up.
        // The column's own blank does no harm because the search runs from the right. The number
        // itself is not checked.
        const size_t blank = test.rfind(' ', mb - 1);
        if (blank == std::string_view::npos) return nullptr;
        return find(kRasterholdColumns, 7, test.substr(0, blank));
    }
    return nullptr;
}

const char* runStateName(RunState state) {
    // Without a default case the compiler can warn when a new state is not handled here. A value
    // outside the enum falls through to "error".
    switch (state) {
        case RunState::complete: return "complete";
        case RunState::escape: return "escape";
        case RunState::closed: return "closed";
        case RunState::interrupted: return "interrupted";
        case RunState::error: return "error";
        case RunState::covered: return "covered";
    }
    return "error";
}

// The position is the enum's value: runStateFromName casts the index back to a RunState. A new
// state has to be added here at its enum position, in runStateName with the same text, and in the
// counts of 6.
const char* const kRunStateNames[6] = {"complete", "escape", "closed", "interrupted", "error", "covered"};

std::optional<RunState> runStateFromName(std::string_view name) {
    for (int i = 0; i < 6; ++i)
        if (name == kRunStateNames[i]) return static_cast<RunState>(i);
    return std::nullopt;
}

std::string isoTimeUtc(std::chrono::system_clock::time_point when) {
    // Fractions of a second are lost here, so two times within the same second can give the same
    // text.
    const time_t t = std::chrono::system_clock::to_time_t(when);
    struct tm parts {};
    gmtime_r(&t, &parts);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

std::string isoTimeLocal(std::chrono::system_clock::time_point when) {
    const time_t t = std::chrono::system_clock::to_time_t(when);
    struct tm parts {};
    localtime_r(&t, &parts);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    const long offset = parts.tm_gmtoff;
    // The sign is taken off before dividing, since / and % on a negative offset would put a minus
    // into both parts. An offset of -12600 seconds gives 210 minutes and so "-03:30".
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    char zone[48];
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return std::string(text) + zone;
}

// ---- memory limits -------------------------------------------------------

std::optional<uint64_t> MemoryLimits::effective() const {
    // An unset limit is skipped rather than counted as 0. With a cgroup limit of 4 GB, an address
    // space limit of 2 GB and no data limit, the result is 2 GB.
    std::optional<uint64_t> least;
    for (const auto& limit : {cgroup, addressSpace, data})
        if (limit && (!least || *limit < *least)) least = limit;
    return least;
}

namespace {

std::optional<uint64_t> resourceLimit(int resource) {
    struct rlimit limit {};
    // RLIM_INFINITY has to become nullopt, or it would be recorded as a huge byte count. A failed
    // query also counts as no limit.
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return static_cast<uint64_t>(limit.rlim_cur);
}

}  // namespace

MemoryLimits readMemoryLimits(const std::string& cgroupRoot, const std::string& procSelfCgroup) {
    MemoryLimits limits;
    // When the process's cgroup file cannot be read, the lookup goes on with an empty text instead
    // of failing, and the resource limits below are still read.
    const CgroupMemory cgroup = cgroupMemory(cgroupRoot, readSmallFile(procSelfCgroup).value_or(""));
    limits.cgroup = cgroup.limit;
    limits.cgroupVersion = cgroup.version;
    limits.addressSpace = resourceLimit(RLIMIT_AS);
    limits.data = resourceLimit(RLIMIT_DATA);
    return limits;
}

// ---- machine setup ---------------------------------------------------------

std::optional<int> measuredMHzFrom(std::string_view line) {
    // The last "Measured " counts, so the same word earlier in a processor's name does not mislead
    // the search. The 9 added below is the length of that text, its blank included.
    const size_t at = line.rfind("Measured ");
    if (at == std::string_view::npos) return std::nullopt;
    size_t pos = at + 9;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    bool negative = false;
    if (pos < line.size() && line[pos] == '-') {
        negative = true;
        ++pos;
    }
    long value = 0;
    bool any = false;
    // The bound on value ends the loop after nine significant digits, so the result is at most
    // 999999999 and fits an int. A longer number leaves a digit where " MHz" must follow and is
    // rejected below.
    for (; pos < line.size() && line[pos] >= '0' && line[pos] <= '9' && value < 100000000; ++pos) {
        value = value * 10 + (line[pos] - '0');
        any = true;
    }
    // Both a digit and the unit right after it are required: "Measured 2995 MHz" gives 2995, while
    // "Measured MHz" and "Measured 2995" give nullopt.
    if (!any || line.substr(pos, 4) != " MHz") return std::nullopt;
    return static_cast<int>(negative ? -value : value);
}

namespace {

std::string trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n')) text.remove_suffix(1);
    return std::string(text);
}

// Null in the record stands for "no limit", which keeps it apart from a limit of 0 bytes.
nlohmann::json optionalBytes(const std::optional<uint64_t>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace

// Each fact is added only when its source could be read, so a reader must expect keys such as
// "host" or "cores" to be absent. "memory_limit" is written in any case, with null for the limits
// that are not set.
nlohmann::json machineSetup(const SystemInfo& info) {
    nlohmann::json setup = nlohmann::json::object();
    char host[256] = {};
    // One byte less than the buffer is offered, because a name cut to fit may come back without
    // its terminator; the zeroed last byte then ends it.
    if (gethostname(host, sizeof host - 1) == 0) setup["host"] = host;
    struct utsname names {};
    if (uname(&names) == 0) {
        setup["kernel"] = names.release;
        setup["machine"] = names.machine;
    }
    if (auto osRelease = readSmallFile("/etc/os-release")) {
        char pretty[128];
        parsePrettyName(*osRelease, pretty, sizeof pretty);
        if (pretty[0]) setup["distribution"] = pretty;
    }
    // The strnlen bound keeps the read inside the array even when the text fills it without a
    // terminator.
    setup["cpu_brand"] = trimmed(std::string_view(info.brandString, strnlen(info.brandString, sizeof info.brandString)));
    setup["cpu_vendor"] = trimmed(std::string_view(info.vendorId, strnlen(info.vendorId, sizeof info.vendorId)));
    const std::string_view brand(info.lines[brandLine], strnlen(info.lines[brandLine], kSystemInfoLineSize));
    if (auto mhz = measuredMHzFrom(brand)) setup["cpu_mhz"] = *mhz;
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    if (cores > 0) setup["cores"] = cores;
    if (auto meminfo = readSmallFile("/proc/meminfo")) {
        bool found = false;
        const uint64_t total = parseKilobyteField(*meminfo, "MemTotal", found);
        if (found) setup["memory_bytes"] = total;
    }
    const MemoryLimits limits = readMemoryLimits();
    setup["memory_limit"] = {
        {"bytes", optionalBytes(limits.effective())},
        {"cgroup", optionalBytes(limits.cgroup)},
        {"cgroup_version", limits.cgroupVersion},
        {"rlimit_as", optionalBytes(limits.addressSpace)},
        {"rlimit_data", optionalBytes(limits.data)},
    };
    return setup;
}

std::string fileSystemTypeFrom(std::string_view mountinfo, std::string_view path) {
    // "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw"
    // Mount points escape blanks and the like as octal (\040).
    const auto unescape = [](std::string_view field) {
        std::string out;
        for (size_t i = 0; i < field.size(); ++i) {
            // Three octal digits make one byte: \040 is 0*64 + 4*8 + 0 = 32, a blank. The first
            // digit may go up to 3 only, which keeps the value within 255. A backslash not
            // followed by such digits is copied as it is.
            if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
                field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
                out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
                i += 3;
            } else {
                out += field[i];
            }
        }
        return out;
    };
    std::string best, bestType;
    forEachLine(mountinfo, [&](std::string_view line) {
        std::vector<std::string_view> fields;
        size_t pos = 0;
        while (pos < line.size()) {
            const size_t blank = line.find(' ', pos);
            const size_t stop = blank == std::string_view::npos ? line.size() : blank;
            if (stop > pos) fields.push_back(line.substr(pos, stop - pos));
            pos = stop + 1;
        }
        size_t dash = 0;
        // A varying number of optional fields stands before the "-", so the type is found relative
        // to it. In the example above the mount point is field 4, the "-" field 7 and the type
        // field 8. The search starts at 6, after the fixed fields, so dash == 0 can mean "not
        // found".
        for (size_t i = 6; i < fields.size(); ++i)
            if (fields[i] == "-") {
                dash = i;
                break;
            }
        if (fields.size() < 5 || dash == 0 || dash + 1 >= fields.size()) return;
        const std::string mountPoint = unescape(fields[4]);
        // The prefix has to end at a path separator: /mnt holds /mnt/a but not /mntx. The root is
        // a case of its own because its mount point already ends in the slash.
        const bool under = mountPoint == "/" ||
                           (path.substr(0, mountPoint.size()) == mountPoint &&
                            (path.size() == mountPoint.size() || path[mountPoint.size()] == '/'));
        // A later mount on the same point hides an earlier one.
        if (under && mountPoint.size() >= best.size()) {
            best = mountPoint;
            bestType = std::string(fields[dash + 1]);
        }
    });
    return bestType;
}

nlohmann::json storageSetup(const std::string& folder, bool cacheBypassed) {
    char resolved[PATH_MAX];
    // Links are resolved first, since the mount table is matched by path text and a link may lead
    // to another file system. If realpath fails, the folder is used as given.
    const std::string path = realpath(folder.c_str(), resolved) ? resolved : folder;
    const std::string type = fileSystemTypeFrom(readSmallFile("/proc/self/mountinfo").value_or(""), path);
    return {
        {"folder", path},
        {"file_system", type.empty() ? nlohmann::json(nullptr) : nlohmann::json(type)},
        {"cache_bypassed", cacheBypassed},
    };
}

// ---- the record ------------------------------------------------------------

RunRecord::RunRecord(std::string_view program, std::string_view version, int bits) {
    // The state starts as "complete", so a run that ends otherwise must call setState. The empty
    // containers are made here so that the record has them even when nothing is added.
    json_ = {
        {"format", kRunRecordFormat},
        {"format_version", kRunRecordFormatVersion},
        {"program", std::string(program)},
        {"version", std::string(version)},
        {"bits", bits},
        {"state", "complete"},
        {"settings", nlohmann::json::object()},
        {"tests", nlohmann::json::array()},
        {"setup", nlohmann::json::object()},
    };
}

void RunRecord::setStart(std::chrono::system_clock::time_point when) {
    json_["start"] = isoTimeUtc(when);
    json_["start_local"] = isoTimeLocal(when);
}

void RunRecord::setEnd(std::chrono::system_clock::time_point when) {
    json_["end"] = isoTimeUtc(when);
    json_["end_local"] = isoTimeLocal(when);
}

void RunRecord::setCommandLine(std::string_view commandLine) { json_["command_line"] = std::string(commandLine); }

void RunRecord::setSetting(const std::string& key, nlohmann::json value) { json_["settings"][key] = std::move(value); }

void RunRecord::setState(RunState state, std::string_view errorText) {
    json_["state"] = runStateName(state);
    // A later call without a text removes the error of an earlier one, so state and error always
    // come from the same call.
    if (errorText.empty()) json_.erase("error");
    else json_["error"] = std::string(errorText);
}

void RunRecord::setCoveredTest(std::string_view test) { json_["covered_test"] = std::string(test); }

nlohmann::json placedWindow(int x, int y, int width, int height, bool onScreen) {
    return {{"x", x}, {"y", y}, {"width", width}, {"height", height}, {"on_screen", onScreen}};
}

void RunRecord::addTest(std::string_view name, double value, std::string_view unit) {
    nlohmann::json test = {{"name", std::string(name)}, {"unit", std::string(unit)}};
    // JSON has no NaN or infinity: such a figure was not measured.
    if (value == value && value - value == 0) test["value"] = value;
    else {
        test["value"] = nullptr;
        test["not_run"] = true;
    }
    json_["tests"].push_back(std::move(test));
}

void RunRecord::addTestNotRun(std::string_view name, std::string_view unit, std::string_view reason) {
    nlohmann::json test = {{"name", std::string(name)}, {"value", nullptr}, {"unit", std::string(unit)}, {"not_run", true}};
    if (!reason.empty()) test["reason"] = std::string(reason);
    json_["tests"].push_back(std::move(test));
}

void RunRecord::setTestDetail(std::string_view name, const std::string& key, nlohmann::json value) {
    if (!json_.contains("tests")) return;
    // The value is copied rather than moved because several tests may bear the name. A test added
    // after this call does not get the key.
    for (auto& test : json_["tests"])
        if (test["name"] == name) test[key] = value;
}

void markXwaylandPacing(RunRecord& record, std::initializer_list<std::string_view> pacedTests) {
    // The keys are checked before they are read, since operator[] on a const JSON object must not
    // be given a missing key. The conditional yields a copy, which the reference keeps alive, so
    // the changes made to the record below do not affect it.
    const nlohmann::json& setup = record.json().contains("setup") ? record.json()["setup"] : nlohmann::json();
    if (!setup.is_object() || !setup.contains("display") || !setup["display"].is_object()) return;
    const nlohmann::json& display = setup["display"];
    if (!display.contains("server") || display["server"] != "Xwayland") return;
    for (std::string_view name : pacedTests) record.setTestDetail(name, "vertical_blank", "xwayland");
}

void RunRecord::setSetup(const std::string& key, nlohmann::json value) {
    // Merging overwrites keys that are already there and keeps the others, so a part set earlier,
    // such as "display", survives a merge that does not name it. A value that is not an object is
    // ignored here.
    if (key.empty()) {
        if (value.is_object())
            for (auto& [k, v] : value.items()) json_["setup"][k] = v;
        return;
    }
    json_["setup"][key] = std::move(value);
}

std::string RunRecord::line() const {
    // An indent of -1 puts the whole object on one line, and line feeds inside strings are written
    // as escapes, so the one added here is the only real one.
    return json_.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// The record's file is locked separately from the text log, and the wait lets two runs that end
// together both get their line in.
bool appendRunRecord(std::string_view logPath, const RunRecord& record, const char* program) {
    ResultsLog log(program);
    const std::string path = recordPathFor(logPath);
    if (!log.open(path.c_str(), ResultsLog::Busy::wait)) return false;
    // The extra line feed goes into the same text, so it is written in one append with the record
    // and taken back with it on a failure.
    std::string line = record.line();
    // A line that a killed run left without its end stays a line of its
    // own, and this record is read whole.
    if (!log.endsWithLineEnd()) line.insert(0, "\n");
    // The result can be ignored here: close() returns false when an earlier call failed. The lock
    // is given up when log is destroyed on return.
    log.write(line);
    return log.close();
}

}  // namespace support
