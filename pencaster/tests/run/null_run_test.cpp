// Whole Pencaster runs on the null window system: no display, every call of
// the run recorded. A clock that moves half a second at every reading makes
// the run short and its figures exact: each timed pass is two iterations,
// test 7 two frames, test 8 a calibration of one frame (two frames a call)
// and two calls. The checks read the calls (the window, the palette, each
// test's set-up, the timed spans and what ends their iterations), the log
// and the run record.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "pencaster/main_loop.h"
#include "pencaster/state.h"
#include "platform/null/null_window_system.h"
#include "support/run_record.h"

namespace pencaster {
namespace {

using platform::null::CallLog;
using platform::null::NullWindowSystem;

// Every reading of the counter is a "clock" call in the run's log and half
// a second later than the one before.
struct SteppingClock {
    CallLog* log = nullptr;
    int64_t now = 0;
    uint64_t cycles = 0;
    static int64_t counter(void* ctx) {
        auto* c = static_cast<SteppingClock*>(ctx);
        c->log->add("clock");
        c->now += 500'000'000;
        return c->now;
    }
    static int64_t frequency(void*) { return 1'000'000'000; }
    static uint64_t cycleCounter(void* ctx) { return static_cast<SteppingClock*>(ctx)->cycles += 1'000'000; }
};

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One run: the state on a null window system of its own, its log in a
// folder of its own.
class NullRun {
public:
    NullRun() {
        char pattern[] = "/tmp/pencaster_null_run_XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
        dir_ = pattern;
        logPath_ = (dir_ / "VideoLog.txt").string();
        auto ws = std::make_unique<NullWindowSystem>();
        ws_ = ws.get();
        s_ = std::make_unique<PencasterState>();
        s_->windowSystem = std::move(ws);
        s_->logPath = logPath_.c_str();
        clock_.log = &ws_->log();
        source_ = {SteppingClock::counter, SteppingClock::frequency, SteppingClock::cycleCounter, &clock_};
        s_->timer.clock = &source_;
    }
    ~NullRun() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    NullRun(const NullRun&) = delete;
    NullRun& operator=(const NullRun&) = delete;

    NullWindowSystem& ws() { return *ws_; }
    PencasterState& state() { return *s_; }

    // By default "SECS 1 SAVEHR": one pass a test of at least a second, the
    // header and the result line, no confirmation.
    int run(std::vector<const char*> words = {"SECS", "1", "SAVEHR"}) {
        words.insert(words.begin(), "pencaster");
        return runPencaster(*s_, static_cast<int>(words.size()), const_cast<char**>(words.data()));
    }
    bool logExists() const { return std::filesystem::exists(logPath_); }

    // The log's text with the start time masked.
    std::string logText() const {
        return std::regex_replace(readFile(logPath_), std::regex(", [0-9/]+ [0-9:]+ \n"), ", <time> \n");
    }
    nlohmann::json record() const {
        std::ifstream in(support::recordPathFor(logPath_));
        std::string line;
        std::getline(in, line);
        return nlohmann::json::parse(line);
    }

    const std::vector<CallLog::Entry>& calls() const { return ws_->log().entries(); }
    // Where the spans begin and end, in the call log.
    std::vector<std::pair<size_t, size_t>> spans() const {
        std::vector<std::pair<size_t, size_t>> out;
        for (size_t i = 0; i < calls().size(); ++i) {
            if (calls()[i].call == "beginTimedSpan") out.push_back({i, 0});
            if (calls()[i].call == "endTimedSpan") out.back().second = i;
        }
        return out;
    }
    // Calls (repeats counted) from entry `from` to entry `to`, exclusive,
    // that start with `prefix`.
    size_t countBetween(size_t from, size_t to, const std::string& prefix) const {
        size_t n = 0;
        for (size_t i = from; i < to; ++i)
            if (calls()[i].call.rfind(prefix, 0) == 0) n += calls()[i].count;
        return n;
    }
    size_t find(const std::string& call, size_t from = 0) const {
        for (size_t i = from; i < calls().size(); ++i)
            if (calls()[i].call == call) return i;
        return std::string::npos;
    }

private:
    std::filesystem::path dir_;
    std::string logPath_;
    NullWindowSystem* ws_ = nullptr;
    std::unique_ptr<PencasterState> s_;
    SteppingClock clock_;
    support::ClockSource source_{};
};

const char* const kHeader =
    "\n    ***************************************************************************\n\n"
    "       Windows Video Test Version 3.2x - 64 bit, <time> \n\n"
    "                  Pencaster: 2D drawing speed of the X server on Linux\n\n"
    "               .......... Millions of Pixels Per Second ........... ..Frames/Second..\n"
    "  Resolution   BitBlt1  Ellipse Rectfill SetPixel DrawLine  BitBlt2 Lines10K Ellips1K\n\n";

TEST(NullRunOfPencaster, EightTestsTimedAndLogged) {
    NullRun run;
    EXPECT_EQ(run.run(), 0);
    const std::vector<CallLog::Entry>& calls = run.calls();

    // The window: full screen on the primary monitor, before anything is drawn.
    EXPECT_EQ(calls[0].call, "screenFacts");
    EXPECT_EQ(calls[1].call, "openWindow 1024x768 fullScreen \" Tarrowby's Windows Function Timing Test \"");
    const size_t palette = run.find("createPalette 256");
    ASSERT_NE(palette, std::string::npos);
    EXPECT_EQ(calls[palette + 1].call, "selectPalette");
    EXPECT_EQ(calls[palette + 2].call, "realizePalette");
    EXPECT_EQ(run.countBetween(0, palette, "fillRect"), 0u);

    // One timed span a test, each ended, in order.
    const auto span = run.spans();
    ASSERT_EQ(span.size(), 8u);
    for (size_t t = 0; t < 8; ++t) {
        SCOPED_TRACE("test " + std::to_string(t + 1));
        const auto [begin, end] = span[t];
        ASSERT_GT(end, begin);
        // The clock starts right after the span begins.
        EXPECT_EQ(calls[begin + 1].call, "clock");
        for (size_t i = begin + 2; i < end; ++i) {
            if (calls[i].call != "clock" || t == 6) continue;
            // Every later clock reading comes right after the read-back that
            // completes the drawing (test 8's calibration starts the clock
            // again at once: the two readings are one entry).
            EXPECT_EQ(calls[i - 1].call, "getPixel 2,1") << i;
        }
        if (t < 6) {
            // Two iterations, each ended by the flush, a pixel set black and
            // read back, the clock, and the Escape poll: nothing is drawn
            // between the read-back and the clock, nor after the last
            // iteration's Escape poll.
            EXPECT_EQ(run.countBetween(begin, end, "getPixel 2,1"), 2u);
            for (size_t i = begin; i < end; ++i) {
                if (calls[i].call != "getPixel 2,1") continue;
                ASSERT_LT(i + 2, end);
                EXPECT_EQ(calls[i - 2].call, "flush");
                EXPECT_EQ(calls[i - 1].call, "setPixel");
                EXPECT_EQ(calls[i + 1].call, "clock");
                EXPECT_EQ(calls[i + 2].call, "escapeKeyState");
            }
            EXPECT_EQ(calls[end - 3].call, "getPixel 2,1");
        }
    }
    // What each test draws inside its span.
    EXPECT_EQ(run.countBetween(span[0].first, span[0].second, "bitBlt"), 2u * 2 * 227 * 4);
    // The widest copy from the start picture, growing and shrinking, twice.
    EXPECT_EQ(run.countBetween(span[0].first, span[0].second, "bitBlt 66,110,227,164 from bitmap1 0,0"), 2u * 2);
    EXPECT_EQ(run.countBetween(span[1].first, span[1].second, "ellipse"), 2u * 25 * 80);
    EXPECT_EQ(run.countBetween(span[2].first, span[2].second, "rectangle"), 2u * 3 * 86 * 3);
    EXPECT_EQ(run.countBetween(span[3].first, span[3].second, "setPixel"), 2u * 4 * 75570 + 2);
    EXPECT_EQ(run.countBetween(span[4].first, span[4].second, "lineTo"), 2u * 50 * 36);
    EXPECT_EQ(run.countBetween(span[5].first, span[5].second, "bitBlt"), 2u * 5 * 227 * 4 * 2);
    EXPECT_EQ(run.countBetween(span[6].first, span[6].second, "lineTo"), 2u * 10000);
    EXPECT_EQ(run.countBetween(span[6].first, span[6].second, "getPixel"), 0u);
    EXPECT_EQ(run.countBetween(span[6].first, span[6].second, "flush"), 0u);
    EXPECT_EQ(run.countBetween(span[7].first, span[7].second, "ellipse"), (1u + 2 + 2) * 1000);
    // Set-ups, outside the spans: test 4's yellow brush, its picture of the
    // pixels after the pass, test 6's copy into the centre panel, test 7's
    // pen at (1, 1).
    EXPECT_EQ(run.countBetween(span[2].second, span[3].first, "selectBrush 0x00ffff"), 1u);
    EXPECT_EQ(run.countBetween(span[3].second, span[4].first, "memoryBitmap"), 1u);
    EXPECT_EQ(run.countBetween(span[4].second, span[5].first, "bitBlt 398,110,228,164 from window 65,110"), 1u);
    EXPECT_EQ(run.countBetween(span[5].second, span[6].first, "moveTo 1,1"), 1u);

    EXPECT_EQ(run.logText(), std::string(kHeader) +
                             " 1024  768 32    68.32    1.521    58.04    0.605     0.41   341.59     2.00     4.00\n");
    const nlohmann::json r = run.record();
    EXPECT_EQ(r["state"], "complete");
    ASSERT_EQ(r["tests"].size(), 8u);
    EXPECT_EQ(r["tests"][7]["name"], "Ellips1K");
    EXPECT_DOUBLE_EQ(r["tests"][7]["value"].get<double>(), 4.0);
    EXPECT_EQ(run.state().pixelErrors, 0u);
    EXPECT_TRUE(run.state().quitRequested);
}

// The Escape polls a whole run makes before test 8's timed span begins.
size_t escapePollsBeforeTest8() {
    NullRun whole;
    whole.run();
    const auto spans = whole.spans();
    return whole.countBetween(0, spans.at(7).first, "escapeKeyState");
}

// How a run ends early: the log, the record and the exit status.
TEST(NullRunOfPencaster, EndedEarly) {
    struct Case {
        const char* name;
        long escapeAfterPolls;
        int closeAfterSpans;
        int faultSpan;
        int signal;
        const char* resultLines;  // after the header; nullptr: the header alone
        const char* state;
        int measured;             // tests with a value in the record, from the first
        int status;
        size_t spansEnded;
    };
    const long test8 = static_cast<long>(escapePollsBeforeTest8());
    const Case cases[] = {
        // Escape in test 1's first iteration: no rate at all.
        {"escape in test 1", 1, -1, -1, 0,
         "\n ESCAPE Pressed\n\n"
         " 1024  768 32     0.00    0.000     0.00    0.000     0.00     0.00     0.00     0.00\n",
         "escape", 0, 0, 0},
        // Escape after the third ring of test 8's calibration frame: test 8
        // has no rate, the seven before it keep theirs.
        {"escape in test 8", test8 + 2, -1, -1, 0,
         "\n ESCAPE Pressed\n\n"
         " 1024  768 32    68.32    1.521    58.04    0.605     0.41   341.59     2.00     0.00\n",
         "escape", 7, 0, 7},
        // The window closed after test 3's pass: no results written.
        {"closed", -1, 3, -1, 0, nullptr, "closed", 2, 0, 3},
        // A termination signal that closed it: interrupted, 128 + the signal.
        {"signal", -1, 3, -1, 15, nullptr, "interrupted", 2, 143, 3},
        // Test 2's window covered: no rates, and the exit status says so.
        {"covered", -1, -1, 2, 0,
         "               ERROR The window was covered during test 2; the rates are not valid\n", "covered", 0, 4,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NullRun run;
        run.ws().escapeAfterPolls = c.escapeAfterPolls;
        run.ws().closeAfterSpans = c.closeAfterSpans;
        run.ws().faultSpan = c.faultSpan;
        run.ws().signal = c.signal;
        EXPECT_EQ(run.run(), c.status);
        EXPECT_EQ(run.logText(), std::string(kHeader) + (c.resultLines ? c.resultLines : ""));
        const nlohmann::json r = run.record();
        EXPECT_EQ(r["state"], c.state);
        ASSERT_EQ(r["tests"].size(), 8u);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(!r["tests"][i].contains("not_run"), i < c.measured) << i;
        size_t ended = 0;
        for (const auto& [begin, end] : run.spans()) ended += end > begin ? 1 : 0;
        EXPECT_EQ(ended, c.spansEnded);
        // The palette and the pictures are given back.
        EXPECT_EQ(run.countBetween(0, run.calls().size(), "deletePalette"), 1u);
        EXPECT_EQ(run.countBetween(0, run.calls().size(), "deleteBitmap"),
                  run.countBetween(0, run.calls().size(), "memoryBitmap"));
    }
}

// A run drawn natively on Wayland: the copy from the screen and the single
// pixels are not run (no span, nothing drawn for them), their cells say so
// at the width of a figure, the title names Wayland, the record gives the
// reason; a pass is ended by the read alone, which commits its frame.
TEST(NullRunOfPencaster, WaylandRunLeavesOutTheTestsWithoutACounterpart) {
    NullRun run;
    run.state().onWayland = true;
    EXPECT_EQ(run.run(), 0);
    const std::vector<CallLog::Entry>& calls = run.calls();

    const auto span = run.spans();
    ASSERT_EQ(span.size(), 6u);
    for (size_t t = 0; t < 4; ++t) {
        SCOPED_TRACE("span " + std::to_string(t));
        const auto [begin, end] = span[t];
        EXPECT_EQ(run.countBetween(begin, end, "getPixel 2,1"), 2u);
        EXPECT_EQ(run.countBetween(begin, end, "flush"), 0u);
        for (size_t i = begin; i < end; ++i)
            if (calls[i].call == "getPixel 2,1") { EXPECT_EQ(calls[i - 1].call, "setPixel"); }
    }
    // The spans are tests 1, 2, 3, 5, 7 and 8: no pixels but the read's own,
    // no copy from the window to itself.
    EXPECT_EQ(run.countBetween(span[2].second, span[3].first, "setPixel"), 0u);
    EXPECT_EQ(run.countBetween(span[3].first, span[3].second, "lineTo"), 2u * 50 * 36);
    EXPECT_EQ(run.countBetween(span[3].second, span[4].first, "bitBlt 398,110,228,164 from window"), 0u);
    EXPECT_EQ(run.countBetween(span[4].first, span[4].second, "lineTo"), 2u * 10000);
    // Test 7's frames are each committed, none waited for.
    EXPECT_EQ(run.countBetween(span[4].first, span[4].second, "flush"), 2u);
    EXPECT_EQ(run.countBetween(span[4].first, span[4].second, "getPixel"), 0u);
    EXPECT_EQ(run.countBetween(0, calls.size(), "memoryBitmap"), 2u);  // the start pictures alone

    std::string header = kHeader;
    const std::string title = "Version 3.2x - 64 bit, ";
    header.replace(header.find(title), title.size(), "Version 3.2x - 64 bit on Wayland, ");
    const std::string credit = "of the X server on Linux";
    header.replace(header.find(credit), credit.size(), "of a Wayland client on Linux");
    const std::string row = " 1024  768 32    68.32    1.521    58.04      n/a     0.41      n/a     2.00     4.00\n";
    EXPECT_EQ(run.logText(), header + row);
    // The columns stand where an X block's do.
    EXPECT_EQ(row.size(), std::string(" 1024  768 32    68.32    1.521    58.04    0.605     0.41   341.59     2.00     4.00\n").size());

    const nlohmann::json r = run.record();
    EXPECT_EQ(r["state"], "complete");
    ASSERT_EQ(r["tests"].size(), 8u);
    for (int t : {3, 5}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(r["tests"][t]["not_run"], true);
        EXPECT_TRUE(r["tests"][t]["value"].is_null());
        EXPECT_NE(r["tests"][t]["reason"].get<std::string>().find("not run on Wayland: "), std::string::npos);
    }
    EXPECT_NEAR(r["tests"][4]["value"].get<double>(), 0.41, 0.005);
    EXPECT_DOUBLE_EQ(r["tests"][7]["value"].get<double>(), 4.0);
}

TEST(NullRunOfPencaster, CancelledConfirmationTouchesNoLog) {
    NullRun run;
    run.ws().answers = {platform::Answer::Cancel};
    EXPECT_EQ(run.run({}), 0);
    EXPECT_EQ(run.countBetween(0, run.calls().size(),
                               "messageBox OkCancel \"Pencaster Windows Speed Tests\" -> Cancel"),
              1u);
    EXPECT_EQ(run.countBetween(0, run.calls().size(), "beginTimedSpan"), 0u);
    EXPECT_FALSE(run.logExists());
}

TEST(NullRunOfPencaster, PictureThatCannotBeMadeEndsTheRunBeforeTheTests) {
    NullRun run;
    run.ws().canvas2d().failBitmap = 2;  // the colour band's
    EXPECT_EQ(run.run(), 1);
    EXPECT_EQ(run.countBetween(0, run.calls().size(), "beginTimedSpan"), 0u);
    EXPECT_EQ(run.logText(), kHeader);
    const nlohmann::json r = run.record();
    EXPECT_EQ(r["state"], "error");
    EXPECT_EQ(r["error"], "CreateDiscardableBitmap Failed");
}

}  // namespace
}  // namespace pencaster
