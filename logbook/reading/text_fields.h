// The pieces of a text log's lines that every program's grammar reads:
// trimmed text, integers, numbers as printf's "%.Nf" writes them, labelled
// values, rule lines, and the system-information lines that all four
// programs write the same way. Pure functions of their arguments.
#pragma once
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace logbook::reading {

inline bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
inline bool endsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}
inline bool contains(std::string_view s, std::string_view p) { return s.find(p) != std::string_view::npos; }

std::string_view trimRight(std::string_view s);
std::string_view trim(std::string_view s);
inline bool blank(std::string_view s) { return trim(s).empty(); }

// A line of only c, count times, after the indent.
bool ruleLine(std::string_view line, char c, size_t count);

void skipBlanks(std::string_view s, size_t& pos);
// A decimal integer (optional sign) at pos after blanks.
bool readInt(std::string_view s, size_t& pos, long& value);
// A number as printf's "%.Nf" writes it, at pos after blanks: digits, the
// point and exactly N digits, so that two numbers written without a blank
// between them (a cell wider than its column) are still told apart. printf's
// "nan", "-nan", "inf" and "-inf" read as not-a-number.
bool readFixed(std::string_view s, size_t& pos, int decimals, double& value);
// Only blanks from pos on.
bool atEnd(std::string_view s, size_t pos);
// The value after a fixed label, as an integer ("  Test Seconds 5").
bool labelledInt(std::string_view line, std::string_view label, long& value);

// A screen or window size as the rows begin: "%5d %4d %2d".
struct Resolution {
    long width = 0, height = 0, bits = 0;
};
bool readResolution(std::string_view line, size_t& pos, Resolution& r);

// What a system-information line tells of the machine, added to setup.
void readSystemLine(nlohmann::json& setup, std::string_view line);
// A machine name made from the system lines when nothing better is known:
// "AMD EPYC, 15 CPUs, 24 GB".
std::string machineLabel(const nlohmann::json& setup);
// 64 or 32 when a version text names its bits, else 0.
int bitsOfVersion(std::string_view version);

}  // namespace logbook::reading
