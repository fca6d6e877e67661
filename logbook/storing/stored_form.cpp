/*
 * Turns a run into the texts, keys and result blob that a store keeps, and reads blob entries
 * back. Results are first numbered by their place in the run; numberResults can then overwrite
 * those numbers with other ids. runTexts computes everything afresh, while RunTextMaker::make
 * fills the same fields but reuses the JSON text and digest of recently seen settings and setups.
 */
#include "logbook/storing/stored_form.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace logbook {

namespace {

uint64_t readLittle(std::string_view bytes, size_t at, int count) {
    uint64_t v = 0;
    // The cast stops a byte such as 0xff from being sign-extended over the higher bits. There is
    // no bounds check: at + count must lie within bytes.
    for (int i = count - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}


}  // namespace

void appendResult(std::string& blob, uint32_t testId, std::optional<double> value) {
    // A missing value and any NaN are stored as the same NaN, which readResult turns back into
    // nullopt.
    const double v = value && !std::isnan(*value) ? *value : std::nan("");
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    char entry[12];
    // Shifting fixes the order as low byte first on any host: id 258 is written 02 01 00 00.
    for (int i = 0; i < 4; ++i) entry[i] = static_cast<char>((testId >> (8 * i)) & 0xff);
    for (int i = 0; i < 8; ++i) entry[4 + i] = static_cast<char>((bits >> (8 * i)) & 0xff);
    blob.append(entry, sizeof entry);
}

void numberResults(std::string& blob, const std::vector<uint32_t>& ids) {
    // Stops at the shorter of the two: a blob of 24 bytes with three ids gets two numbered. The
    // values stay untouched.
    for (size_t i = 0; i < ids.size() && 12 * i + 12 <= blob.size(); ++i)
        for (int b = 0; b < 4; ++b) blob[12 * i + static_cast<size_t>(b)] = static_cast<char>((ids[i] >> (8 * b)) & 0xff);
}

void readResult(std::string_view blob, size_t at, uint32_t& testId, std::optional<double>& value) {
    testId = static_cast<uint32_t>(readLittle(blob, at, 4));
    const uint64_t bits = readLittle(blob, at + 4, 8);
    double v;
    std::memcpy(&v, &bits, 8);
    value = std::isnan(v) ? std::nullopt : std::optional<double>(v);
}

const char* sourceName(SourceKind kind) { return kind == SourceKind::record ? "record" : "text"; }

namespace {

// Compact, and invalid UTF-8 is replaced rather than making dump throw.
std::string dumped(const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

// A setup's digest, and the same as a number.
void digestOf(const std::string& setup, std::string& digest, uint64_t& key) {
    Hasher hash;
    hash.add(setup);
    digest = hash.hex() + "-" + std::to_string(setup.size());
    // The length enters both forms, so texts of different lengths stay distinct even when their
    // hashes are equal.
    key = hash.value() ^ (static_cast<uint64_t>(setup.size()) * 0x9e3779b97f4a7c15ull);
}

// The tests' part of a run's texts: the blob numbered by place, and the key
// of the names and units.
void testTexts(const Run& run, RunTexts& t) {
    Hasher key;
    t.results.reserve(12 * run.tests.size());
    for (size_t i = 0; i < run.tests.size(); ++i) {
        const TestValue& test = run.tests[i];
        appendResult(t.results, static_cast<uint32_t>(i), test.value);
        // The value is left out, so runs of the same tests share a key whatever their results.
        key.add(test.name).add(test.unit);
    }
    t.testsKey = key.add(static_cast<uint64_t>(run.tests.size())).value();
}

// Equal as written out: of the same types throughout (json's own == takes
// 1 and 1.0 for one value, which are written differently), numbers bit for
// bit.
bool writtenAlike(const nlohmann::json& a, const nlohmann::json& b) {
    using T = nlohmann::json::value_t;
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case T::object: {
            if (a.size() != b.size()) return false;
            // Walking both in step works because json keeps its keys sorted; the equal sizes keep
            // j in range.
            for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
                if (i.key() != j.key() || !writtenAlike(*i, *j)) return false;
            return true;
        }
        case T::array: {
            if (a.size() != b.size()) return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (!writtenAlike(a[i], b[i])) return false;
            return true;
        }
        case T::number_float: {
            const double x = a.get<double>(), y = b.get<double>();
            // Tells 0.0 from -0.0, which == would not, and lets a NaN match its own bits.
            return std::memcmp(&x, &y, sizeof x) == 0;
        }
        default:
            return a == b;
    }
}

}  // namespace

RunTexts runTexts(const Run& run) {
    RunTexts t;
    t.startKey = run.localStartKey();
    t.sortTime = run.sortTime();
    t.signature = run.signatureHash();
    t.settings = dumped(run.settings);
    t.setup = dumped(run.setup);
    digestOf(t.setup, t.setupDigest, t.setupKey);
    testTexts(run, t);
    return t;
}

const RunTextMaker::Kept& RunTextMaker::kept(std::vector<Kept>& list, const nlohmann::json& value, bool digest) {
    auto it = std::find_if(list.begin(), list.end(), [&](const Kept& k) { return writtenAlike(k.value, value); });
    if (it == list.end()) {
        // The list runs from most to least recently used, so the last entry makes room.
        if (list.size() == kKept) list.pop_back();
        Kept k{value, dumped(value), {}, 0};
        if (digest) digestOf(k.text, k.digest, k.key);
        list.insert(list.begin(), std::move(k));
        return list.front();
    }
    // Moves the hit to the front and shifts those before it back by one. The reference returned
    // holds only until the next call on the same list.
    std::rotate(list.begin(), it, it + 1);
    return list.front();
}

RunTexts RunTextMaker::make(const Run& run) {
    RunTexts t;
    t.startKey = run.localStartKey();
    t.sortTime = run.sortTime();
    t.signature = run.signatureHash();
    t.settings = kept(settings_, run.settings, false).text;
    // Setups have a list of their own because settings entries are kept without a digest.
    const Kept& setup = kept(setups_, run.setup, true);
    t.setup = setup.text;
    t.setupDigest = setup.digest;
    t.setupKey = setup.key;
    testTexts(run, t);
    return t;
}

std::string shiftedTime(const std::string& iso, int seconds) {
    struct tm parts {};
    // Only the first 19 characters count, so a fraction or zone suffix is dropped. Shorter or
    // unparsable text gives an empty string.
    if (iso.size() < 19 || !strptime(iso.substr(0, 19).c_str(), "%Y-%m-%dT%H:%M:%S", &parts)) return "";
    // Reading and writing both as UTC keeps daylight saving out; 23:59:50 shifted by 20 becomes
    // 00:00:10 of the next day.
    const time_t t = timegm(&parts) + seconds;
    struct tm out {};
    gmtime_r(&t, &out);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &out);
    return text;
}

}  // namespace logbook
