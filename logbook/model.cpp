/*
 * Turns a run into the keys by which it can be matched, sorted and grouped, and supplies the hash
 * those keys rest on. Both signatures take each test's decimals from support::findTestInfo, with
 * two as the fallback; one writes the values out as text, the other feeds scaled integers to a
 * Hasher. A Hasher carries its state from one add to the next, so the order of the calls is part
 * of the result. Wayland adds to a signature or group name, while X11 leaves it bare.
 */
#include "logbook/model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace logbook {

namespace {

uint64_t mix(uint64_t h) {
    h ^= h >> 32;
    h *= 0xd6e8feb86659fd93ull;
    h ^= h >> 32;
    return h;
}

}  // namespace

Hasher& Hasher::add(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    length_ += n;
    while (n >= 8) {
        uint64_t word = 0;
        // Going from p[7] down to p[0] leaves the first byte lowest whatever the machine's byte
        // order: "ab" followed by six zero bytes gives 0x6261.
        for (int i = 7; i >= 0; --i) word = (word << 8) | p[i];
        state_ = mix(state_ ^ word) * 0x9e3779b97f4a7c15ull;
        p += 8;
        n -= 8;
    }
    uint64_t tail = 0;
    for (size_t i = n; i > 0; --i) tail = (tail << 8) | p[i - 1];
    // This round runs even when no bytes are left, so every call leaves its mark and "ab" then "c"
    // hashes unlike "a" then "bc". The remainder n is 0 to 7 and fits in the top bits, which tells
    // a short tail from one padded with zero bytes.
    state_ = mix(state_ ^ tail ^ (uint64_t{n} << 59)) * 0x9e3779b97f4a7c15ull;
    return *this;
}

Hasher& Hasher::add(uint64_t value) {
    state_ = mix(state_ ^ value) * 0x9e3779b97f4a7c15ull;
    return *this;
}

uint64_t Hasher::value() const { return mix(state_ ^ length_); }

std::string Hasher::hex() const {
    static const char digits[] = "0123456789abcdef";
    std::string out(16, '0');
    uint64_t v = value();
    for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<size_t>(i)] = digits[v & 15];
    return out;
}

namespace {

// A value as the log prints it, as an integer of its last digit: 5504.31
// with two decimals is 550431. Values that print alike give the same number
// (but for the rare ones within rounding error of a half).
int64_t printedValue(double v, int decimals) {
    static const double scale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    return std::llround(v * scale[decimals < 0 ? 0 : decimals > 6 ? 6 : decimals]);
}

}  // namespace

std::string Run::signatureHash() const {
    uint64_t sum = 0;
    bool measured = false;
    for (const TestValue& t : tests) {
        Hasher h;
        h.add(t.name);
        // With at most six decimals the scaled value stays below 1e18, which fits the int64_t that
        // llround's result goes into.
        if (t.value && std::isfinite(*t.value) && std::fabs(*t.value) < 1e12) {
            const support::TestInfo* info = support::findTestInfo(program, t.name);
            h.add(static_cast<uint64_t>(printedValue(*t.value, info ? info->decimals : 2)));
            measured = true;
        } else {
            h.add(~uint64_t{0});
        }
        // Unsigned addition wraps harmlessly, and two equal tests add up instead of cancelling as
        // they would under XOR.
        sum += h.value();  // order does not matter
    }
    if (!measured) return "";
    Hasher whole;
    whole.add(program).add(static_cast<uint64_t>(bits)).add(sum);
    // X11 runs hash as they did before there was a second back end.
    if (onWayland()) whole.add(backend);
    return whole.hex();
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
            const support::TestInfo* info = support::findTestInfo(program, t.name);
            char number[64];
            std::snprintf(number, sizeof number, "%.*f", info ? info->decimals : 2, *t.value);
            part += number;
        }
        parts.push_back(std::move(part));
    }
    std::sort(parts.begin(), parts.end());
    std::string out = program + "/" + std::to_string(bits) + (onWayland() ? "/" + backend : "");
    for (const std::string& p : parts) out += ";" + p;
    return out;
}

std::string Run::sortTime() const {
    // A time such as "2026-12-22T10:26:08" has 19 characters, so the cut drops any fraction or
    // offset; shorter text passes whole.
    if (!startLocal.empty()) return startLocal.substr(0, 19);
    return endLocal.substr(0, 19);
}

std::string Run::group() const {
    // Bits of 0 and 64 both give the bare program name.
    std::string out = bits == 32 ? program + " (32 bit)" : program;
    if (onWayland()) out += kWaylandGroupSuffix;
    return out;
}

std::string backendTitle(const std::string& backend) {
    if (backend == kX11) return "X11";
    if (backend == kWayland) return "Wayland";
    return backend;
}

std::string backendOfSetup(const nlohmann::json& setup) {
    const auto display = setup.find("display");
    if (display == setup.end() || !display->is_object()) return kX11;
    const auto server = display->find("server");
    return server != display->end() && server->is_string() && server->get<std::string>() == kWayland ? kWayland : kX11;
}

std::string_view groupOnAnyBackend(std::string_view group) {
    // The size test comes first because the subtraction would wrap on a shorter group and substr
    // would throw. The result still points into the caller's text, which must outlive it.
    if (group.size() >= kWaylandGroupSuffix.size() &&
        group.substr(group.size() - kWaylandGroupSuffix.size()) == kWaylandGroupSuffix)
        group.remove_suffix(kWaylandGroupSuffix.size());
    return group;
}

}  // namespace logbook
