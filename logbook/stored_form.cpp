/*
 * Turns a run into the forms a store keeps and back. appendResult and readResult are each other's
 * inverse over entries of 12 bytes, written byte by byte so that the host's byte order does not
 * matter. runTexts derives the keys and JSON texts of a run, and shiftedTime moves a time for
 * range queries.
 */
#include "logbook/stored_form.h"

#include <cmath>
#include <cstring>
#include <ctime>

namespace logbook {

namespace {

uint64_t readLittle(std::string_view bytes, size_t at, int count) {
    uint64_t v = 0;
    // Starts at the highest byte: 01 02 gives 0x0201.
    for (int i = count - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}


}  // namespace

void appendResult(std::string& blob, uint32_t testId, std::optional<double> value) {
    // A missing value and every kind of NaN become one NaN, which readResult gives back as
    // nullopt.
    const double v = value && !std::isnan(*value) ? *value : std::nan("");
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    char entry[12];
    for (int i = 0; i < 4; ++i) entry[i] = static_cast<char>((testId >> (8 * i)) & 0xff);
    for (int i = 0; i < 8; ++i) entry[4 + i] = static_cast<char>((bits >> (8 * i)) & 0xff);
    blob.append(entry, sizeof entry);
}

void readResult(std::string_view blob, size_t at, uint32_t& testId, std::optional<double>& value) {
    testId = static_cast<uint32_t>(readLittle(blob, at, 4));
    const uint64_t bits = readLittle(blob, at + 4, 8);
    double v;
    std::memcpy(&v, &bits, 8);
    value = std::isnan(v) ? std::nullopt : std::optional<double>(v);
}

const char* sourceName(SourceKind kind) { return kind == SourceKind::record ? "record" : "text"; }

RunTexts runTexts(const Run& run) {
    using nlohmann::json;
    // The replace handler puts U+FFFD for invalid UTF-8, where dump would otherwise throw.
    const auto dump = [](const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); };
    RunTexts t;
    t.startKey = run.localStartKey();
    t.sortTime = run.sortTime();
    t.signature = run.signatureHash();
    t.settings = dump(run.settings);
    t.setup = dump(run.setup);
    t.setupDigest = hashText(t.setup) + "-" + std::to_string(t.setup.size());
    return t;
}

std::string shiftedTime(const std::string& iso, int seconds) {
    struct tm parts {};
    // What follows the seconds is dropped; an unreadable time gives "".
    if (iso.size() < 19 || !strptime(iso.substr(0, 19).c_str(), "%Y-%m-%dT%H:%M:%S", &parts)) return "";
    // Counting as UTC keeps clock changes out: 23:59:58 plus 5 is 00:00:03 of the next day.
    const time_t t = timegm(&parts) + seconds;
    struct tm out {};
    gmtime_r(&t, &out);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &out);
    return text;
}

}  // namespace logbook
