// What the logbook knows of one run, whether read from a text log block or
// from a run record, and what a parser reports about text it could not read.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_record.h"

namespace logbook {

using support::RunState;

struct TestValue {
    std::string name;
    std::optional<double> value;  // nullopt: the test did not run
    std::string unit;
};

enum class SourceKind { text, record };

// The window systems a run can be timed through, as the store keeps them:
// X11 (an X server, XWayland among them) and native Wayland.
inline constexpr const char* kX11 = "x11";
inline constexpr const char* kWayland = "wayland";
// "X11" and "Wayland", as the tables name them; any other text as it is.
std::string backendTitle(const std::string& backend);
// The back end a run record's setup names: its display server "wayland"
// is a Wayland run, anything else (or none) an X11 run.
std::string backendOfSetup(const nlohmann::json& setup);
// What a Wayland run's group ends with; X11 groups carry nothing.
inline constexpr std::string_view kWaylandGroupSuffix = " on Wayland";
// A group without the back end it ends with.
std::string_view groupOnAnyBackend(std::string_view group);

struct Run {
    // Stable across imports of the same text: the same block always gives
    // the same identity, wherever the file lies and whatever it is called.
    std::string identity;
    std::string program;  // pencaster, flitterdeck, trellisor, rasterhold
    std::string version;  // the version text of the log or record
    // kX11 or kWayland: the window system the run was timed through.
    std::string backend = kX11;
    int bits = 0;         // 32 or 64; 0 when the block does not say
    // ISO 8601 times. Text logs give local time only ("2026-12-22T10:26:08");
    // records give UTC and local time with its offset.
    std::string startUtc, startLocal, endUtc, endLocal;
    std::string commandLine;
    nlohmann::json settings = nlohmann::json::object();
    nlohmann::json setup = nlohmann::json::object();
    RunState state = RunState::complete;
    std::string error;
    std::vector<TestValue> tests;
    SourceKind source = SourceKind::text;
    std::string sourceFile;
    int sourceLine = 0;  // first line of the block or record
    // The machine the run belongs to: the record's host, else the name the
    // user gave on import, else one made from the block's system lines.
    std::string machine;

    // Program, bits, the back end when it is Wayland, and every value as
    // the text log prints it: the same for a text block and the record of
    // the same run.
    std::string signature() const;
    // A hash of the same, independent of the order of the tests; "" when the
    // run has no measured value.
    std::string signatureHash() const;
    // The local start time to the second, "" when the block has none.
    std::string localStartKey() const { return startLocal.substr(0, 19); }
    // The time to sort by: start, else end, local.
    std::string sortTime() const;
    // Program name, bits and back end as the comparison tables group runs:
    // "flitterdeck", "trellisor (32 bit)", "flitterdeck on Wayland".
    std::string group() const;
    bool onWayland() const { return backend == kWayland; }
    bool counts() const { return state == RunState::complete; }
};

struct Problem {
    std::string file;
    int line = 0;
    std::string message;
    std::string text() const { return file + ":" + std::to_string(line) + ": " + message; }
};

struct ParseResult {
    std::vector<Run> runs;
    std::vector<Problem> problems;
};

// Receives the runs of a parse one by one, in file order.
using RunSink = std::function<void(Run&&)>;

// A 64-bit hash of text that is the same on every machine and in every
// build (bytes read as little-endian words): the identities of blocks and
// records.
class Hasher {
public:
    Hasher& add(std::string_view text);
    Hasher& add(uint64_t value);
    uint64_t value() const;
    std::string hex() const;  // 16 hex digits

private:
    uint64_t state_ = 0x243f6a8885a308d3ull;
    uint64_t length_ = 0;
};

inline std::string hashText(std::string_view text) { return Hasher().add(text).hex(); }

}  // namespace logbook
