/*
 * Checks and repairs text byte by byte, by one rule throughout: sequenceAt gives the length of the
 * UTF-8 sequence at an index, or 0 where there is none. Each scan moves on by that length, or by a
 * single byte after a 0, so it ends on any input. Repair for storing goes from makeTextsValid
 * through the run's strings and JSON down to validUtf8. Display goes through shownText, which
 * firstUnprintable calls for the one piece it finds.
 */
#include "logbook/safe_text.h"

#include <cstdio>

namespace logbook {

namespace {

using nlohmann::json;

// Bytes after the first of a sequence have the top bits 10, that is 0x80 to 0xbf.
bool continuation(unsigned char c) { return (c & 0xc0) == 0x80; }

// The length of the valid UTF-8 sequence at text[i], 0 when the byte there
// begins none (overlong forms, surrogates and code points above U+10FFFF
// are not valid).
size_t sequenceAt(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) return 1;
    const size_t left = text.size() - i;
    // The check of left comes first, so byte(i + 1) is not read past the end.
    if (c >= 0xc2 && c <= 0xdf) return left >= 2 && continuation(byte(i + 1)) ? 2 : 0;
    if (c >= 0xe0 && c <= 0xef) {
        if (left < 3) return 0;
        const unsigned char d = byte(i + 1);
        // The second byte has a narrower range after two lead bytes: below a0 after e0 is an
        // overlong form, above 9f after ed a surrogate. So ed a0 80, which would be U+D800, gives
        // 0.
        const bool second = c == 0xe0 ? (d >= 0xa0 && d <= 0xbf) : c == 0xed ? (d >= 0x80 && d <= 0x9f) : continuation(d);
        return second && continuation(byte(i + 2)) ? 3 : 0;
    }
    if (c >= 0xf0 && c <= 0xf4) {
        if (left < 4) return 0;
        const unsigned char d = byte(i + 1);
        // After f4 the second byte ends at 8f because U+10FFFF is f4 8f bf bf.
        const bool second = c == 0xf0 ? (d >= 0x90 && d <= 0xbf) : c == 0xf4 ? (d >= 0x80 && d <= 0x8f) : continuation(d);
        return second && continuation(byte(i + 2)) && continuation(byte(i + 3)) ? 4 : 0;
    }
    return 0;
}

bool fixString(std::string& s) {
    if (isValidUtf8(s)) return false;
    s = validUtf8(s);
    return true;
}

bool fixJson(json& j) {
    bool changed = false;
    if (j.is_string()) {
        changed = fixString(j.get_ref<std::string&>());
    } else if (j.is_array()) {
        // The call stands before the ||, or the first change would short-circuit the repair of the
        // later items.
        for (json& item : j) changed = fixJson(item) || changed;
    } else if (j.is_object()) {
        bool badKey = false;
        for (auto it = j.begin(); it != j.end(); ++it) {
            badKey = badKey || !isValidUtf8(it.key());
            changed = fixJson(it.value()) || changed;
        }
        if (badKey) {
            // The keys of a JSON object cannot be changed in place, so the object is built anew
            // and its values, already repaired, are moved over.
            json fixed = json::object();
            for (auto it = j.begin(); it != j.end(); ++it) fixed[validUtf8(it.key())] = std::move(it.value());
            j = std::move(fixed);
            changed = true;
        }
    }
    return changed;
}

void appendEscape(std::string& out, const char* format, unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, format, value);
    out += text;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t n = sequenceAt(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string validUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size();) {
        const size_t n = sequenceAt(text, i);
        if (n == 0) {
            out += "\xef\xbf\xbd";
            // One byte at a time: a cut-off e2 82 before an A becomes two U+FFFD and the A.
            ++i;
        } else {
            out.append(text.data() + i, n);
            i += n;
        }
    }
    return out;
}

bool makeTextsValid(Run& run) {
    bool changed = false;
    for (std::string* s : {&run.machine, &run.version, &run.commandLine, &run.error, &run.sourceFile, &run.program,
                           &run.startUtc, &run.startLocal, &run.endUtc, &run.endLocal})
        changed = fixString(*s) || changed;
    for (TestValue& t : run.tests) {
        changed = fixString(t.name) || changed;
        changed = fixString(t.unit) || changed;
    }
    changed = fixJson(run.settings) || changed;
    changed = fixJson(run.setup) || changed;
    return changed;
}

std::string shownText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t n = sequenceAt(text, i);
        if (n == 0 || c < 0x20 || c == 0x7f) {
            appendEscape(out, "\\x%02x", c);
            ++i;
        } else if (n == 2 && c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0) {
            // U+0080 to U+009F: the C1 controls, which some terminals obey.
            appendEscape(out, "\\u%04x", static_cast<unsigned char>(text[i + 1]));
            i += 2;
        } else {
            out.append(text.data() + i, n);
            i += n;
        }
    }
    return out;
}

std::string firstUnprintable(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t n = sequenceAt(text, i);
        const bool c1 = n == 2 && c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0;
        // A bad byte has n == 0 and is still passed on as one byte.
        if (n == 0 || c < 0x20 || c == 0x7f || c1) return shownText(text.substr(i, n ? n : 1));
        i += n;
    }
    return "";
}

size_t textColumns(std::string_view text) {
    size_t columns = 0;
    // Counting the bytes that begin a character gives 2 for the three bytes of "aé".
    for (char c : text) columns += !continuation(static_cast<unsigned char>(c));
    return columns;
}

}  // namespace logbook
