#include "logbook/model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace logbook {

std::string hashText(std::string_view text) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(hash));
    return out;
}

std::string Run::signature() const {
    // Sorted by name, so the order a program lists its tests in does not matter.
    std::vector<std::string> parts;
    parts.reserve(tests.size());
    for (const TestValue& t : tests) {
        std::string part = t.name + "=";
        if (!t.value || !std::isfinite(*t.value)) {
            part += "-";
        } else {
            const support::TestSpec* spec = support::findTestSpec(program, t.name);
            char number[64];
            std::snprintf(number, sizeof number, "%.*f", spec ? spec->decimals : 2, *t.value);
            part += number;
        }
        parts.push_back(std::move(part));
    }
    std::sort(parts.begin(), parts.end());
    std::string out = program + "/" + std::to_string(bits);
    for (const std::string& p : parts) out += ";" + p;
    return out;
}

std::string Run::sortTime() const {
    if (!startLocal.empty()) return startLocal.substr(0, 19);
    return endLocal.substr(0, 19);
}

std::string Run::group() const { return bits == 32 ? program + " (32 bit)" : program; }

}  // namespace logbook
