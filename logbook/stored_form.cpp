#include "logbook/stored_form.h"

#include <cmath>
#include <cstring>
#include <ctime>

namespace logbook {

namespace {

uint64_t readLittle(std::string_view bytes, size_t at, int count) {
    uint64_t v = 0;
    for (int i = count - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

void appendLittle(std::string& out, uint64_t v, int count) {
    for (int i = 0; i < count; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

}  // namespace

void appendResult(std::string& blob, uint32_t testId, std::optional<double> value) {
    appendLittle(blob, testId, 4);
    const double v = value && !std::isnan(*value) ? *value : std::nan("");
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    appendLittle(blob, bits, 8);
}

void readResult(std::string_view blob, size_t at, uint32_t& testId, std::optional<double>& value) {
    testId = static_cast<uint32_t>(readLittle(blob, at, 4));
    const uint64_t bits = readLittle(blob, at + 4, 8);
    double v;
    std::memcpy(&v, &bits, 8);
    value = std::isnan(v) ? std::nullopt : std::optional<double>(v);
}

const char* sourceName(SourceKind kind) { return kind == SourceKind::record ? "record" : "text"; }

std::string shiftedTime(const std::string& iso, int seconds) {
    struct tm parts {};
    if (iso.size() < 19 || !strptime(iso.substr(0, 19).c_str(), "%Y-%m-%dT%H:%M:%S", &parts)) return "";
    const time_t t = timegm(&parts) + seconds;
    struct tm out {};
    gmtime_r(&t, &out);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &out);
    return text;
}

}  // namespace logbook
