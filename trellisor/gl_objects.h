// The GL side of a run, which the driver owns for the state: the GL window,
// the GL system and device of the current test and its scene objects.
// attachGlObjects gives a state its GL objects and the device's steps of the
// phases; every driver function reaches the objects as s.gl->...
#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "platform/gl/device.h"
#include "platform/gl/effect.h"
#include "platform/gl/mesh.h"
#include "platform/gl/window.h"
#include "trellisor/state.h"

namespace trellisor {

struct GlObjects {
    GlObjects() = default;
    GlObjects(const GlObjects&) = delete;
    GlObjects& operator=(const GlObjects&) = delete;
    // The scene objects go before the device, the device before the window.
    ~GlObjects();

    // The program window, and the surface GL draws on in it: on X the
    // GlWindow itself (glWindow), on Wayland an EGL surface of its own
    // (ownSurface), made once the window is shown; surfaceError says why
    // there is none where it could not be made.
    std::unique_ptr<platform::ws::MainWindow> window;
    platform::GlWindow* glWindow = nullptr;
    std::unique_ptr<platform::GlSurface> ownSurface;
    platform::GlSurface* surface = nullptr;
    std::string surfaceError;

    // What the display said of each timed span's frames, where it says
    // anything (by test number): the counts at its start and end and the
    // span's length by the driver's clock.
    struct SpanFrames {
        bool measured = false;
        platform::PresentationCounts start, end;
        std::chrono::steady_clock::time_point startTime;
        double seconds = 0;
    };
    SpanFrames spans[kSceneCount + 1];

    // Device (set up per test).
    std::unique_ptr<platform::GlSystem> d3d;
    std::unique_ptr<platform::Device> device;

    // Scene objects (made per test).
    std::unique_ptr<platform::Mesh> eggMesh;
    std::unique_ptr<std::unique_ptr<platform::Texture>[]> eggTextures;
    std::unique_ptr<platform::VertexBuffer> cubes500VB;
    std::unique_ptr<platform::Mesh> sphereMesh, teapotMesh, torusMesh, polygonMesh, cylinderMesh, boxMesh;
    std::unique_ptr<platform::Mesh> textMesh;
    std::unique_ptr<platform::VertexBuffer> tunnelWallsVB, tunnelRoofVB, plainCubesVB, texCubeVB;
    std::unique_ptr<platform::Texture> texWindows, texTile1, texTile2, texTile4, texATile;
    std::unique_ptr<platform::Effect> mainEffect, secondEffect;
};

// Gives the state its GL objects (once; later calls keep them) and the
// device's steps: set-up (InitD3D, InitGeometry and the scene's own), the
// present check and the release (cleanup); render too, unless a stand-in is
// there already.
GlObjects& attachGlObjects(D3DTestState& s);

// Makes the GL window at (x, y) with the size and caption given, as the
// state's window (the X11 back end's).
platform::GlWindow& makeGlWindow(D3DTestState& s, int x, int y, int width, int height, const char* caption);

// Takes a program window whose GL surface is made once it is shown (the
// Wayland back end's): the state's window, its surface not there yet.
void adoptWindow(D3DTestState& s, std::unique_ptr<platform::ws::MainWindow> window);
// The surface the device draws on, made on the shown window; null with the
// reason when it could not be made. Frames on a surface with a completion
// read are waited for at the end of each timed span and counted.
void adoptSurface(D3DTestState& s, std::unique_ptr<platform::GlSurface> surface, const std::string& error);

}  // namespace trellisor
