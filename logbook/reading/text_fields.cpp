/*
 * Reads fields out of log lines by moving a position along a string_view. The readers skip blanks,
 * take one value and leave the position just behind it, so calls chain from left to right and
 * atEnd confirms that nothing is left over. On top of them, readSystemLine fills the setup json
 * that machineLabel later words as a name, and the two iso functions turn dates into one sortable
 * form, with an empty text for failure.
 */
#include "logbook/reading/text_fields.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "logbook/reading/text_log.h"
#include "support/run_record.h"

namespace logbook {

namespace reading {

using nlohmann::json;

std::string_view trimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}
std::string_view trim(std::string_view s) {
    s = trimRight(s);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

bool ruleLine(std::string_view line, char c, size_t count) {
    const std::string_view t = trim(line);
    return t.size() == count && t.find_first_not_of(c) == std::string_view::npos;
}

void skipBlanks(std::string_view s, size_t& pos) {
    while (pos < s.size() && s[pos] == ' ') ++pos;
}

// Stops at the first character that is no digit: on " 1920 1080" from 0 it gives 1920 and leaves
// pos at 5. A number too large for long fails and leaves value as it was, though pos has then
// already moved past the blanks.
bool readInt(std::string_view s, size_t& pos, long& value) {
    skipBlanks(s, pos);
    const char* begin = s.data() + pos;
    const auto [end, ec] = std::from_chars(begin, s.data() + s.size(), value);
    if (ec != std::errc() || end == begin) return false;
    pos += static_cast<size_t>(end - begin);
    return true;
}

bool readFixed(std::string_view s, size_t& pos, int decimals, double& value) {
    skipBlanks(s, pos);
    size_t p = pos;
    if (p < s.size() && s[p] == '-') ++p;
    // Infinities become NaN too, so a caller has one kind of missing figure to test for.
    for (std::string_view word : {"nan", "inf"}) {
        if (s.substr(p, 3) == word) {
            value = std::nan("");
            pos = p + 3;
            return true;
        }
    }
    const size_t digits = p;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p;
    if (p == digits) return false;
    if (decimals > 0) {
        if (p >= s.size() || s[p] != '.') return false;
        ++p;
        // Taking exactly this many digits is what parts joined cells: with one decimal, "12.34.5"
        // gives 12.3 here and 4.5 on the next call.
        for (int i = 0; i < decimals; ++i, ++p)
            if (p >= s.size() || s[p] < '0' || s[p] > '9') return false;
    }
    const auto [end, ec] = std::from_chars(s.data() + pos, s.data() + p, value);
    if (ec != std::errc() || end != s.data() + p) return false;
    pos = p;
    return true;
}

bool atEnd(std::string_view s, size_t pos) {
    skipBlanks(s, pos);
    return pos >= s.size();
}

bool labelledInt(std::string_view line, std::string_view label, long& value) {
    if (!startsWith(line, label)) return false;
    size_t pos = label.size();
    // atEnd skips blanks only, so a carriage return or a tab after the number makes this fail; the
    // line needs its right end trimmed first.
    return readInt(line, pos, value) && atEnd(line, pos);
}

// On false, r may hold the numbers read before the one that failed.
bool readResolution(std::string_view line, size_t& pos, Resolution& r) {
    return readInt(line, pos, r.width) && readInt(line, pos, r.height) && readInt(line, pos, r.bits) && r.width > 0 &&
           r.height > 0 && r.bits > 0;
}

// The first branch that fits takes the line, and a line that fits none leaves setup as it is.
// Numbers are stored only when they could be read, so a key's absence means unknown.
void readSystemLine(json& setup, std::string_view line) {
    const std::string_view t = trim(line);
    if (startsWith(t, "CPU ") && contains(t, ", Features Code")) {
        setup["cpu_vendor"] = std::string(t.substr(4, t.find(',') - 4));
    } else if (contains(t, "Measured ") && endsWith(t, " MHz")) {
        // The last "Measured " is the one before the speed, so a brand that holds the word itself
        // stays whole.
        const size_t at = t.rfind("Measured ");
        setup["cpu_brand"] = std::string(trim(t.substr(0, at)));
        if (auto mhz = support::measuredMHzFrom(t)) setup["cpu_mhz"] = *mhz;
    } else if (contains(t, "processor architecture, ")) {
        // 14 is the length of "architecture, ", which puts pos on the processor count.
        size_t pos = t.find("architecture, ") + 14;
        long cores = 0;
        if (readInt(t, pos, cores)) setup["cores"] = cores;
        setup["architecture"] = std::string(t.substr(0, t.find(" processor")));
    } else if (contains(t, " Version ") && contains(t, "build ")) {
        setup["os_version"] = std::string(t);
        // "Linux  Version 6.18, build 44, Debian GNU/Linux 12 (bookworm)"
        size_t pos = t.find(" Version ") + 9;
        long major = 0, minor = 0, patch = 0;
        if (readInt(t, pos, major) && pos < t.size() && t[pos] == '.' && readInt(t, ++pos, minor)) {
            const size_t build = t.find("build ", pos);
            // b means something only if build was found, hence the test in both conditions below.
            // In the example, readInt moves b from the 44 to the comma behind it, giving kernel
            // "6.18.44" and the rest as distribution.
            size_t b = build + 6;
            if (build != std::string_view::npos && readInt(t, b, patch))
                setup["kernel"] = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
            if (build != std::string_view::npos && b < t.size() && t[b] == ',') {
                const std::string_view distribution = trim(t.substr(b + 1));
                if (!distribution.empty()) setup["distribution"] = std::string(distribution);
            }
        }
    } else if (startsWith(t, "Memory ") && contains(t, " MB")) {
        size_t pos = 7;
        long mb = 0;
        if (readInt(t, pos, mb)) setup["memory_mb"] = mb;
    }
}

// Expects the types readSystemLine stores; json throws on others. With memory alone known the name
// begins "unknown CPU".
std::string machineLabel(const json& setup) {
    if (!setup.contains("cpu_brand") && !setup.contains("memory_mb")) return "unknown";
    std::string label = setup.value("cpu_brand", std::string("unknown CPU"));
    if (label.empty()) label = setup.value("cpu_vendor", std::string("unknown CPU"));
    if (setup.contains("cores")) label += ", " + std::to_string(setup["cores"].get<long>()) + " CPUs";
    if (setup.contains("memory_mb")) {
        // Rounded to the nearest whole: 24100 MB is 23.5 and a little more, so 24 GB.
        const long gb = std::lround(setup["memory_mb"].get<long>() / 1024.0);
        label += ", " + std::to_string(gb) + " GB";
    }
    return label;
}

int bitsOfVersion(std::string_view version) {
    if (contains(version, "64 bit") || contains(version, "64 Bit")) return 64;
    if (contains(version, "32 bit") || contains(version, "32 Bit")) return 32;
    return 0;
}

}  // namespace reading

using namespace reading;

namespace {

std::string isoText(long year, long month, long day, long hour, long minute, long second) {
    // Each field is checked by itself, so the day is not held against the length of its month.
    // Second 60 passes because a leap second is written so.
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 60)
        return "";
    char out[32];
    std::snprintf(out, sizeof out, "%04ld-%02ld-%02ldT%02ld:%02ld:%02ld", year, month, day, hour, minute, second);
    return out;
}

}  // namespace

std::string isoFromDayMonthYear(std::string_view text) {
    text = trim(text);
    long v[6];
    size_t pos = 0;
    const char seps[6] = {'/', '/', ' ', ':', ':', '\0'};
    for (int i = 0; i < 6; ++i) {
        // from_chars would accept a minus sign, so a digit is demanded first; this also rules out
        // blanks inside the date.
        if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return "";
        const auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), v[i]);
        if (ec != std::errc()) return "";
        pos = static_cast<size_t>(end - text.data());
        if (i < 5) {
            if (pos >= text.size() || text[pos] != seps[i]) return "";
            ++pos;
        }
    }
    if (pos != text.size()) return "";
    // The text has the day first: "22/12/2026 10:27:55" fills v with 22, 12, 2026 and becomes
    // "2026-12-22T10:27:55".
    return isoText(v[2], v[1], v[0], v[3], v[4], v[5]);
}

std::string isoFromCtime(std::string_view text) {
    text = trim(text);
    // "Tue Dec 22 10:27:55 2026"
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Weekday and month stand in fixed columns, and the length test keeps the indexing within the
    // text. The weekday's letters are not checked.
    if (text.size() < 24 || text[3] != ' ' || text[7] != ' ') return "";
    long month = 0;
    for (int i = 0; i < 12; ++i)
        if (text.substr(4, 3) == months[i]) month = i + 1;
    if (month == 0) return "";
    size_t pos = 8;
    long day = 0, hour = 0, minute = 0, second = 0, year = 0;
    // ctime pads a day below 10 with a blank, which readInt skips.
    if (!readInt(text, pos, day) || pos >= text.size() || text[pos] != ' ') return "";
    if (!readInt(text, pos, hour) || pos >= text.size() || text[pos++] != ':') return "";
    if (!readInt(text, pos, minute) || pos >= text.size() || text[pos++] != ':') return "";
    if (!readInt(text, pos, second) || !readInt(text, pos, year) || !atEnd(text, pos)) return "";
    return isoText(year, month, day, hour, minute, second);
}

}  // namespace logbook
