/*
 * Turns JSON text into Run values, one line at a time. The sink form of parseRecordLog cuts the
 * text into lines, parses them with exceptions off and gives the result to runFromRecord, which
 * checks and copies the fields and stops at the first one it refuses. An accepted run gets its
 * file and line and is moved into the sink; a refusal becomes a Problem and reading goes on. The
 * other form gathers the same runs in a ParseResult, while isRecordFile looks just at the name and
 * the first character.
 */
#include "logbook/reading/record_log.h"

#include <cmath>

namespace logbook {

namespace {

using nlohmann::json;

bool knownProgram(const std::string& p) {
    return p == "pencaster" || p == "flitterdeck" || p == "trellisor" || p == "rasterhold";
}

// A missing key and a value that is not a string both give an empty text. find returns end() on a
// json that is not an object, so run.setup can be passed here even when the record had no setup.
std::string stringField(const json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

bool runFromRecord(const json& j, Run& run, std::string& why) {
    if (!j.is_object()) {
        why = "not a JSON object";
        return false;
    }
    if (j.contains("format") && j["format"] != support::kRunRecordFormat) {
        why = "not a run record (format " + j["format"].dump().substr(0, 40) + ")";
        return false;
    }
    if (j.contains("format_version")) {
        if (!j["format_version"].is_number_integer()) {
            why = "format_version is not a number";
            return false;
        }
        if (j["format_version"].get<long long>() > support::kRunRecordFormatVersion) {
            why = "record of a newer format (version " + j["format_version"].dump() + "), not read";
            return false;
        }
    }
    // The refusals above leave the caller's run as it was; from here on it is overwritten, and a
    // later false leaves it partly filled.
    run = Run{};
    run.program = stringField(j, "program");
    if (!knownProgram(run.program)) {
        why = "no known program named";
        return false;
    }
    run.version = stringField(j, "version");
    if (j.contains("bits")) {
        if (!j["bits"].is_number_integer() || (j["bits"] != 32 && j["bits"] != 64)) {
            why = "bits is neither 32 nor 64";
            return false;
        }
        run.bits = j["bits"].get<int>();
    }
    run.startUtc = stringField(j, "start");
    run.startLocal = stringField(j, "start_local");
    run.endUtc = stringField(j, "end");
    run.endLocal = stringField(j, "end_local");
    run.commandLine = stringField(j, "command_line");
    // A record without a state counts as complete, but a state that is not a string goes on to
    // runStateFromName as an empty text.
    const std::string state = j.contains("state") ? stringField(j, "state") : "complete";
    const auto parsed = support::runStateFromName(state);
    if (!parsed) {
        why = "unknown state \"" + state.substr(0, 40) + "\"";
        return false;
    }
    run.state = *parsed;
    run.error = stringField(j, "error");
    if (j.contains("settings")) {
        if (!j["settings"].is_object()) {
            why = "settings is not an object";
            return false;
        }
        run.settings = j["settings"];
    }
    if (j.contains("setup")) {
        if (!j["setup"].is_object()) {
            why = "setup is not an object";
            return false;
        }
        run.setup = j["setup"];
    }
    const auto tests = j.find("tests");
    if (tests == j.end() || !tests->is_array()) {
        why = "no tests array";
        return false;
    }
    for (const json& t : *tests) {
        if (!t.is_object() || !t.contains("name") || !t["name"].is_string()) {
            why = "a test without a name";
            return false;
        }
        TestValue value{t["name"].get<std::string>(), std::nullopt, stringField(t, "unit")};
        const auto v = t.find("value");
        // Only the boolean true counts. A test with value 12.5 and not_run true is kept without a
        // value, as is one whose value is null or absent; a text as value refuses the whole
        // record, whatever not_run says.
        const bool notRun = t.contains("not_run") && t["not_run"] == true;
        if (v != t.end() && v->is_number() && !notRun) {
            const double d = v->get<double>();
            if (std::isfinite(d)) value.value = d;
        } else if (v != t.end() && !v->is_null() && !v->is_number()) {
            why = "test \"" + value.name.substr(0, 40) + "\" has a value that is not a number";
            return false;
        }
        run.tests.push_back(std::move(value));
    }
    run.backend = backendOfSetup(run.setup);
    run.source = SourceKind::record;
    run.machine = stringField(run.setup, "host");
    if (run.machine.empty()) run.machine = "unknown";
    // nlohmann::json keeps object keys sorted, so two lines that differ only in key order or
    // spacing get the same identity. File and line play no part in it.
    run.identity = "r-" + hashText(j.dump(-1, ' ', false, json::error_handler_t::replace));
    return true;
}

ParseResult parseRecordLog(std::string_view text, const std::string& fileName) {
    ParseResult result;
    parseRecordLog(text, fileName, [&](Run&& run) { result.runs.push_back(std::move(run)); }, result.problems);
    return result;
}

void parseRecordLog(std::string_view text, const std::string& fileName, const RunSink& sink,
                    std::vector<Problem>& problems) {
    size_t start = 0;
    int number = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        const json j = json::parse(line.begin(), line.end(), nullptr, false);
        if (j.is_discarded()) {
            problems.push_back({fileName, number, "not valid JSON; record skipped"});
            continue;
        }
        Run run;
        std::string why;
        if (!runFromRecord(j, run, why)) {
            problems.push_back({fileName, number, why + "; record skipped"});
            continue;
        }
        run.sourceFile = fileName;
        run.sourceLine = number;
        sink(std::move(run));
    }
}

bool looksLikeRecords(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '{';
}

bool isRecordFile(std::string_view path, std::string_view text) {
    // The size test must come first: for a shorter path size() - 6 would wrap round and substr
    // would throw.
    return (path.size() >= 6 && path.substr(path.size() - 6) == ".jsonl") || looksLikeRecords(text);
}

}  // namespace logbook
