// What both stores keep in the same form: a run's results as one blob of
// 12 bytes a test (the test's row id, 4 bytes, then its value as an IEEE
// double, 8 bytes, both little-endian, NaN for a test that did not run),
// the name of a run's source kind, and the start times a record and a text
// block of one run may differ by.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logbook/model.h"

namespace logbook {

// A record and a text block describe one run when they are of one program
// and started within this many seconds of each other.
constexpr int kSameStartSeconds = 2;

// Appends one test's entry to a results blob.
void appendResult(std::string& blob, uint32_t testId, std::optional<double> value);
// Sets the test ids of a blob's entries, in order (ids has one a entry).
void numberResults(std::string& blob, const std::vector<uint32_t>& ids);
// The entry of a results blob that begins at byte at.
void readResult(std::string_view blob, size_t at, uint32_t& testId, std::optional<double>& value);
// Calls each(testId, value) for every entry of a results blob, in order.
template <typename Each>
void forEachResult(std::string_view blob, Each&& each) {
    uint32_t id = 0;
    std::optional<double> value;
    for (size_t at = 0; at + 12 <= blob.size(); at += 12) {
        readResult(blob, at, id, value);
        each(id, value);
    }
}

const char* sourceName(SourceKind kind);

// What a store keeps of a run beside its tests, worked out from the run
// alone, so that an import can make it on other threads while it writes.
struct RunTexts {
    std::string startKey;     // the local start to the second, "" without one
    std::string sortTime;
    std::string signature;    // the signature hash, "" without measured values
    std::string settings;     // as JSON
    std::string setup;        // as JSON
    std::string setupDigest;  // names the setup among the stored ones
    uint64_t setupKey = 0;    // the same as a number, quick to compare
    // The results blob with each test's place in the run as its id, for
    // the store to number (numberResults), and a hash of the tests' names
    // and units in order: runs of the same tests share it, so that a store
    // finds their ids without reading the names again.
    std::string results;
    uint64_t testsKey = 0;
};
RunTexts runTexts(const Run& run);

// The same for runs one after another: a setup or settings equal to one of
// the last few is not written out and hashed again, since a log's runs
// mostly share them (comparing costs less than writing).
class RunTextMaker {
public:
    RunTexts make(const Run& run);

private:
    struct Kept {
        nlohmann::json value;
        std::string text, digest;
        uint64_t key;
    };
    // Most recent first; a few, as a log's programs take turns.
    static constexpr size_t kKept = 6;
    const Kept& kept(std::vector<Kept>& list, const nlohmann::json& value, bool digest);
    std::vector<Kept> setups_, settings_;
};

// "2026-12-22T10:26:08" moved by seconds; "" for a text that is no time.
std::string shiftedTime(const std::string& iso, int seconds);

}  // namespace logbook
