// A stand-in clock and renderer for the frame loop: every rendered frame
// moves the clock on by a set time, so a test's rates and log lines come
// out exactly.
#pragma once
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "trellisor/command_line.h"
#include "trellisor/phases.h"
#include "trellisor/reports.h"
#include "trellisor/state.h"

namespace trellisor::testing {

struct FakeClock {
    int64_t now = 1'000'000'000;
    int64_t frameNs = 1'000'000;
    int frames = 0;
    support::ClockSource source{[](void* c) { return static_cast<FakeClock*>(c)->now; },
                                [](void*) -> int64_t { return 1'000'000'000; },
                                [](void*) -> uint64_t { return 0; }, this};
};

inline FakeClock* gClock = nullptr;

inline void fakeRender(D3DTestState&) {
    gClock->now += gClock->frameNs;
    ++gClock->frames;
}

// A state for a run of test `test` whose frames take frameNs, logging into
// a file of its own.
struct FakeRun {
    D3DTestState s;
    FakeClock clock;
    std::string path;

    FakeRun(const char* commandLine, int64_t frameNs) {
        char name[] = "/tmp/trellisor_log_XXXXXX";
        const int fd = mkstemp(name);
        close(fd);
        path = name;
        s.screenWidth = 1024;
        s.screenHeight = 768;
        parseCommandLine(s, commandLine);
        applyWindowRequest(s);
        copyTestNames(s);
        s.colourBits = 32;
        std::snprintf(s.dateText, sizeof s.dateText, "Tue Dec 22 04:53:07 2026\n");
        std::snprintf(s.adapterText, sizeof s.adapterText, " llvmpipe (test)");
        for (int i = 0; i < support::kSystemInfoLines; ++i)
            std::snprintf(s.systemInfo.lines[i], sizeof s.systemInfo.lines[i], "  system line %d", i);
        clock.frameNs = frameNs;
        gClock = &clock;
        s.timer.clock = &clock.source;
        s.steps.render = fakeRender;
        s.log.open(path.c_str());
    }
    ~FakeRun() { std::remove(path.c_str()); }

    std::string log() const {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

}  // namespace trellisor::testing
