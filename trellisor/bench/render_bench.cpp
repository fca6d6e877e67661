// Times render() of every test's scene through the 3D layer for a fixed number of
// frames and prints the frame times, so that changes to the layer can be
// compared. Run it on the X server to be judged, for example
//   scripts/with-xvfb 1024x768x24 -- build/bin/trellisor_render_bench 300
//   trellisor_render_bench [FRAMES]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/x11/colormaps.h"
#include "platform/x11/display.h"
#include "platform/x11/window.h"
#include "trellisor/command_line.h"
#include "trellisor/device_setup.h"
#include "trellisor/frame_loop.h"
#include "trellisor/geometry.h"
#include "trellisor/gl_objects.h"
#include "trellisor/scenes.h"
#include "trellisor/state.h"

using namespace trellisor;

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    if (!platform::openDisplay()) return 1;
    platform::useLinearColormaps();  // as Trellisor does
    const platform::ScreenFacts screen = platform::screenFacts();
    D3DTestState s;
    s.autoRun = 1;
    s.windowWidth = screen.width;
    s.windowHeight = screen.height;
    s.colourBits = screen.bitsPerPixel;
    s.aspect = static_cast<float>(s.windowWidth) / static_cast<float>(s.windowHeight);
    s.tunnelHalfWidth = (s.aspect - 1.0f) * 0.5f + 1.1f;
    copyTestNames(s);
    makeGlWindow(s, 0, 0, s.windowWidth, s.windowHeight, "D3D9 Benchmark ");
    s.window->show();
    s.window->waitUntilMapped();

    std::printf("render() of tests 1 to %d, %d frames each, %d x %d x %d\n", kSceneCount, frames, s.windowWidth, s.windowHeight,
                s.colourBits);
    std::printf("test  %-22s %9s %9s %9s %9s %9s\n", "name", "mean ms", "median", "min", "max", "fps");
    // The data files come from the current directory or beside the program,
    // as for the program itself.
    for (int test = 1; test <= kSceneCount; ++test) {
        const Scene& scene = sceneOf(test);
        s.currentTest = s.lastTest = test;
        s.firstInit = 0;
        if (InitD3D(s) != kOk || InitGeometry(s) != kOk || (scene.setUp == SceneSetUp::Buffers && InitVB(s) != kOk)) {
            std::fprintf(stderr, "render_bench: test %d cannot be set up\n", test);
            return 1;
        }
        if (!scene.lit) s.gl->device->setLighting(false);
        // Objects turn at the rate of a 50-frame batch and the shader
        // sweep runs at 100 frames per second, as a mid-range device has them.
        s.speedFactor = 2.0f;
        s.fps = 100.0;
        for (int i = 0; i < 5; ++i) render(s);  // warm up
        std::vector<double> times;
        times.reserve(frames);
        support::TimerState whole;
        support::startTimer(whole);
        for (int i = 0; i < frames; ++i) {
            support::startTimer(s.timer);
            render(s);
            support::endTimer(s.timer);
            times.push_back(s.timer.elapsedSecs * 1000.0);
        }
        support::endTimer(whole);
        platform::dispatchPending();
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        for (double t : times) sum += t;
        std::printf("%4d %-22s %9.3f %9.3f %9.3f %9.3f %9.1f\n", test, s.testNames[test], sum / frames,
                    sorted[frames / 2], sorted.front(), sorted.back(), frames / whole.elapsedSecs);
        cleanup(s);
    }
    return 0;
}
