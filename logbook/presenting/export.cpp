/*
 * Turns stored runs into one flat table, written as CSV or JSON. runFields flattens a run into a
 * map from column name to value, and eachRow passes that map on once per test with the test's
 * name, value and unit added. Both writers walk the list from exportColumns, so a field that a run
 * lacks still keeps its place, as an empty cell or a null.
 */
#include "logbook/presenting/export.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace logbook {

namespace {

using nlohmann::json;

// These names must match the keys set in runFields and, for the last three, in eachRow: a name
// without such a key gives an empty column.
const char* const kRunColumns[] = {"run_id",   "machine",     "program",   "version",    "bits",      "backend",
                                   "start_utc", "start_local", "end_utc",   "end_local",  "state",
                                   "error",    "source",      "source_file", "source_line", "command_line",
                                   "test",     "value",       "unit"};

// Arrays, nulls and empty objects are leaves here; a 1 at b within a, under the prefix "setup", is
// stored as "setup.a.b".
void flatten(const json& j, const std::string& prefix, std::map<std::string, json>& out) {
    if (j.is_object() && !j.empty()) {
        for (const auto& [key, value] : j.items()) flatten(value, prefix + "." + key, out);
        return;
    }
    out[prefix] = j;
}

std::map<std::string, json> runFields(const StoredRun& s) {
    const Run& r = s.run;
    std::map<std::string, json> f = {
        {"run_id", s.id},
        {"machine", r.machine},
        {"program", r.program},
        {"version", r.version},
        {"bits", r.bits},
        {"backend", r.backend},
        {"start_utc", r.startUtc},
        {"start_local", r.startLocal},
        {"end_utc", r.endUtc},
        {"end_local", r.endLocal},
        {"state", support::runStateName(r.state)},
        {"error", r.error},
        {"source", r.source == SourceKind::record ? "record" : "text"},
        {"source_file", r.sourceFile},
        {"source_line", r.sourceLine},
        {"command_line", r.commandLine},
    };
    flatten(r.settings, "settings", f);
    flatten(r.setup, "setup", f);
    // Null or empty settings leave a leaf under the bare prefix, which is no column.
    f.erase("settings");
    f.erase("setup");
    return f;
}

std::string cell(const json& v) {
    if (v.is_null()) return "";
    if (v.is_string()) return v.get<std::string>();
    // Without the replace handler, dump throws on text that is not valid UTF-8.
    return v.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A text that reads wholly as a decimal number ("-12.5", "+3e2"): a
// spreadsheet takes it as that number, never as a formula.
bool plainNumber(const std::string& text) {
    if (text.empty()) return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    // strtod stops after "-1" in "-1+2", so that text still counts as a formula. It would also
    // accept "0x1F", "inf" and "nan", which the search for x and n rules out.
    return end == text.c_str() + text.size() && text.find_first_of("xXnN") == std::string::npos;
}

// A cell that a spreadsheet would run as a formula (it begins with =, +,
// - or @, or a tab or carriage return before one) is given an apostrophe
// in front and quoted, so that it shows as the text it is; numbers, also
// negative ones, stay numbers.
std::string csvField(const std::string& text) {
    const bool formula = !text.empty() && std::strchr("=+-@\t\r", text[0]) && !plainNumber(text);
    if (!formula && text.find_first_of(",\"\r\n") == std::string::npos) return text;
    // The apostrophe goes inside the quotes: =1+2 becomes "'=1+2".
    std::string out = formula ? "\"'" : "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

template <typename Row>
void eachRow(const std::vector<StoredRun>& runs, Row row) {
    for (const StoredRun& s : runs) {
        std::map<std::string, json> fields = runFields(s);
        // A run without tests gives no row. The map is reused from test to test, so all three keys
        // must be set each time or the previous test's would show.
        for (const TestValue& t : s.run.tests) {
            fields["test"] = t.name;
            fields["value"] = t.value ? json(*t.value) : json(nullptr);
            fields["unit"] = t.unit;
            row(fields);
        }
    }
}

}  // namespace

std::vector<std::string> exportColumns(const std::vector<StoredRun>& runs) {
    std::vector<std::string> columns(std::begin(kRunColumns), std::end(kRunColumns));
    std::set<std::string> extra;
    for (const StoredRun& s : runs)
        for (const auto& [key, value] : runFields(s))
            if (key.rfind("settings.", 0) == 0 || key.rfind("setup.", 0) == 0) extra.insert(key);
    // The set has sorted these names, so their order does not depend on the order of the runs.
    columns.insert(columns.end(), extra.begin(), extra.end());
    return columns;
}

std::string exportCsv(const std::vector<StoredRun>& runs) {
    const std::vector<std::string> columns = exportColumns(runs);
    std::string out;
    for (size_t i = 0; i < columns.size(); ++i) out += (i ? "," : "") + csvField(columns[i]);
    out += "\r\n";
    eachRow(runs, [&](const std::map<std::string, json>& fields) {
        for (size_t i = 0; i < columns.size(); ++i) {
            const auto it = fields.find(columns[i]);
            if (i) out += ',';
            if (it != fields.end()) out += csvField(cell(it->second));
        }
        out += "\r\n";
    });
    return out;
}

std::string exportJson(const std::vector<StoredRun>& runs) {
    const std::vector<std::string> columns = exportColumns(runs);
    // Made an array at once, so that no runs give an empty list and not null.
    json rows = json::array();
    eachRow(runs, [&](const std::map<std::string, json>& fields) {
        json row = json::object();
        for (const std::string& c : columns) {
            const auto it = fields.find(c);
            row[c] = it != fields.end() ? it->second : json(nullptr);
        }
        rows.push_back(std::move(row));
    });
    return rows.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace logbook
