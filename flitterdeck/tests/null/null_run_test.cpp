// Whole Flitterdeck runs against the null window system: the sequence of
// calls a run makes (start-up, each test's set-up, the timed spans, the
// completion reads, the vertical-blank waits), its log and its record, with
// no display. Escape, a close request and a covered window are scripted
// through the null back end.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "flitterdeck/results_log.h"
#include "flitterdeck/startup.h"
#include "flitterdeck/state.h"
#include "flitterdeck/tests/work_folder.h"
#include "platform/null/null_window_system.h"

namespace flitterdeck {
namespace {

using platform::null::CallLog;
using platform::null::NullWindowSystem;

class NullRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }

    int run(const char* commandLine) {
        const char* argv[] = {"flitterdeck", commandLine};
        return runProgram(ws_, s_, 2, argv);
    }

    // The calls between the n-th beginTimedSpan (0 = the first) and its
    // end (or the end of the log when it has none).
    std::vector<CallLog::Entry> span(int n) const {
        std::vector<CallLog::Entry> out;
        int seen = -1;
        bool inside = false;
        for (const CallLog::Entry& e : ws_.log().entries()) {
            if (e.call == "beginTimedSpan" && ++seen == n) {
                inside = true;
                continue;
            }
            if (inside && e.call == "endTimedSpan") break;
            if (inside) out.push_back(e);
        }
        return out;
    }

    static bool has(const std::vector<CallLog::Entry>& entries, const std::string& call) {
        for (const CallLog::Entry& e : entries)
            if (e.call == call) return true;
        return false;
    }

    static nlohmann::json lastRecord() {
        std::ifstream in("VideoLog.jsonl");
        std::string line, last;
        while (std::getline(in, line)) last = line;
        return last.empty() ? nlohmann::json() : nlohmann::json::parse(last);
    }

    WorkFolder folder_{"flitterdeck-null"};
    NullWindowSystem ws_;
    FlitterdeckState s_;
};

constexpr const char* kPrimary = "primary 1024x768";

TEST_F(NullRun, AWholeRunMakesItsCallsInOrderAndLogsWhatItMeasured) {
    ASSERT_EQ(run("SECS 1 RUN"), 0);
    const std::string calls = ws_.log().text();

    // Start-up: the drivers, the window, the device and its surfaces, the
    // pictures drawn into theirs and their colour keys matched.
    const std::string setUp = calls.substr(0, calls.find("beginTimedSpan\n"));
    EXPECT_EQ(setUp,
              "escapeKeyStateFromServer\n"
              "DirectDrawEnumerate\n"
              "DirectDrawCreate 0\n"
              "screenFacts\n"
              "openWindow 1024x768 fullScreen \" Tarrowby's Direct Draw Function Timingf Test \"\n"
              "show\n"
              "waitUntilMapped\n"
              "escapeKeyStateFromServer\n"
              "hideCursor\n"
              "DirectDrawCreate 0\n"
              "SetCooperativeLevel 17\n"
              "CreateSurface primary 1024x768\n"
              "CreatePalette\n"
              "SetPalette primary 1024x768\n"
              "CreateSurface video 128x64\n"
              "Restore video 128x64\n"
              "GetDC video 128x64\n"
              "putColours 0,0,128,64 video 128x64\n"
              "ReleaseDC video 128x64\n"
              "CreateSurface video 256x256\n"
              "Restore video 256x256\n"
              "GetDC video 256x256\n"
              "putColours 0,0,256,256 video 256x256\n"
              "ReleaseDC video 256x256\n"
              "CreateSurface system 1024x1024\n"
              "GetDC video 128x64\n"
              "getPixel 0,0 video 128x64\n"
              "setPixel 0,0 video 128x64\n"
              "ReleaseDC video 128x64\n"
              "Lock video 128x64\n"
              "Unlock video 128x64\n"
              "GetDC video 128x64\n"
              "setPixel 0,0 video 128x64\n"
              "ReleaseDC video 128x64\n"
              "SetColorKey video 128x64 0x0\n"
              "GetDC video 256x256\n"
              "getPixel 0,0 video 256x256\n"
              "setPixel 0,0 video 256x256\n"
              "ReleaseDC video 256x256\n"
              "Lock video 256x256\n"
              "Unlock video 256x256\n"
              "GetDC video 256x256\n"
              "setPixel 0,0 video 256x256\n"
              "ReleaseDC video 256x256\n"
              "SetColorKey video 256x256 0x0\n"
              "GetDC primary 1024x768\n"
              "fillRect 0,0,1024,768 primary 1024x768\n"
              "textOut 10,1 \"Test Starting 1024x768x32 bits" +
                  std::string(60, ' ') +
                  "\" primary 1024x768\n"
                  "ReleaseDC primary 1024x768\n"
                  "hideCursor\n");
    EXPECT_EQ(ws_.log().count("beginTimedSpan"), 5u);
    EXPECT_EQ(ws_.log().count("endTimedSpan"), 5u);

    // Each test's span: its own blits (and source), the vertical-blank
    // waits of test 4 alone, and the completion read (the pixel read back)
    // after the blits of every timed call, before its status line.
    struct Case {
        const char* blit;
        const char* source;
        bool paced;
    };
    const std::string p = kPrimary;
    const Case cases[] = {
        {"BltFast video 128x64 -> primary 1024x768", nullptr, false},
        {"Blt stretch video 128x64 -> primary 1024x768", nullptr, false},
        {"Blt fill primary 1024x768", nullptr, false},
        {"Blt fill primary 1024x768", nullptr, true},
        {"BltFast system 1024x1024 -> primary 1024x768", "Blt stretch video 256x256 -> system 1024x1024", false},
    };
    for (int t = 0; t < 5; ++t) {
        SCOPED_TRACE("test " + std::to_string(t + 1));
        const std::vector<CallLog::Entry> calls = span(t);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0].call, "flush");
        EXPECT_TRUE(has(calls, cases[t].blit));
        if (cases[t].source) { EXPECT_TRUE(has(calls, cases[t].source)); }
        EXPECT_EQ(has(calls, "WaitForVerticalBlank"), cases[t].paced);
        int statusLines = 0;
        bool unread = false;
        for (size_t i = 0; i < calls.size(); ++i) {
            const std::string& c = calls[i].call;
            if (c.rfind("Blt", 0) == 0) unread = true;
            if (c == "getPixel 2,1 " + p) unread = false;
            if (c.rfind("textOut", 0) == 0 && c.find("Sec") != std::string::npos) {
                ++statusLines;
                EXPECT_FALSE(unread) << "status line " << statusLines << " before the completion read";
            }
            // Every wait follows one frame of eight fills.
            if (c == "WaitForVerticalBlank") {
                ASSERT_GT(i, 0u);
                EXPECT_EQ(calls[i - 1].call, "Blt fill " + p);
                EXPECT_EQ(calls[i - 1].count, 8u);
            }
        }
        EXPECT_GE(statusLines, 1);
        // The span ends once the test's last drawing is sent and Escape was
        // looked at.
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[calls.size() - 2].call, "flush");
        EXPECT_EQ(calls.back().call, "escapeKeyState");
    }

    // The log holds the rates the run measured, every one of them set.
    std::ostringstream text;
    text << std::ifstream("VideoLog.txt").rdbuf();
    EXPECT_NE(text.str().find(resultLineText(s_)), std::string::npos) << text.str();
    for (int t = 0; t < 5; ++t) EXPECT_GT(s_.pixelRate[t], 0.0) << t;
    const nlohmann::json record = lastRecord();
    ASSERT_TRUE(record.is_object());
    EXPECT_EQ(record["state"], "complete");
    EXPECT_EQ(record["setup"]["display"]["server"], "null");
    ASSERT_EQ(record["tests"].size(), 8u);
    for (const auto& test : record["tests"]) EXPECT_GT(test["value"].get<double>(), 0.0) << test;
    // Surfaces go before the device, the cursor comes back.
    EXPECT_EQ(s_.directDraw, nullptr);
    EXPECT_EQ(ws_.log().entries().back().call, "showCursor");
}

TEST_F(NullRun, EscapeDuringATestEndsTheRunWithTheLaterTestsNotRun) {
    ws_.escapeAfterPolls = 2;  // the third poll of test 1's timed loop
    ASSERT_EQ(run("SECS 1 RUN"), 0);
    EXPECT_TRUE(s_.escapePressed);
    EXPECT_EQ(ws_.log().count("beginTimedSpan"), 1u);
    EXPECT_EQ(ws_.log().count("endTimedSpan"), 0u) << "a span cut short is not ended";
    std::ostringstream text;
    text << std::ifstream("VideoLog.txt").rdbuf();
    EXPECT_NE(text.str().find("\n ESCAPE PRESSED\n"), std::string::npos) << text.str();
    EXPECT_EQ(s_.pixelRate[0], 0.0);
    EXPECT_GT(s_.frameRate[0], 0.0);
    EXPECT_EQ(lastRecord()["state"], "escape");
}

TEST_F(NullRun, AClosedWindowEndsTheRunWithoutResults) {
    ws_.closeAfterSpans = 1;
    ASSERT_EQ(run("SECS 1 RUN"), 0);
    EXPECT_EQ(ws_.log().count("close"), 1u);
    EXPECT_EQ(ws_.log().count("dismissMessageBoxes"), 1u);
    EXPECT_EQ(ws_.log().count("beginTimedSpan"), 1u);
    EXPECT_EQ(s_.directDraw, nullptr);
    std::ostringstream text;
    text << std::ifstream("VideoLog.txt").rdbuf();
    EXPECT_EQ(text.str().find(resultLineText(s_)), std::string::npos) << text.str();
    EXPECT_EQ(lastRecord()["state"], "closed");
}

TEST_F(NullRun, ACoveredSpanEndsTheRunAsCoveredWithStatusFour) {
    ws_.faultSpan = 2;
    EXPECT_EQ(run("SECS 1 RUN"), 4);
    EXPECT_EQ(s_.notShownTest, 2);
    EXPECT_EQ(ws_.log().count("beginTimedSpan"), 2u);
    std::ostringstream text;
    text << std::ifstream("VideoLog.txt").rdbuf();
    EXPECT_NE(text.str().find(std::string("ERROR MESSAGE ") + s_.errorText), std::string::npos) << text.str();
    EXPECT_NE(std::string(s_.errorText).find("covered"), std::string::npos) << s_.errorText;
    const nlohmann::json record = lastRecord();
    EXPECT_EQ(record["state"], "covered");
    EXPECT_EQ(record["covered_test"], record["tests"][1]["name"]);
}

}  // namespace
}  // namespace flitterdeck
