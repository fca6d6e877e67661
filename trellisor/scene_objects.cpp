/*
 * Holds the fixed tables of drawers and placed objects, and moves the values that change from
 * frame to frame. A placed object names its drawer and a slot in the state's angles, so the tables
 * stay constant while the motion lives in D3DTestState. Angles and the eye move by a fixed step a
 * frame, while the shader sweep divides by the frame rate and so keeps its pace in time.
 */
#include "trellisor/scene_objects.h"

#include "trellisor/state.h"

namespace trellisor {

namespace {
constexpr float kTwoPi = 6.2831855f;
}

// The last number picks a cube's set of colours and is 0 for the other shapes, which do not read
// it. drawCubeZBack differs from drawCubeZ only in its turning direction.
const Drawer drawTextZ{"drawTextZ", Shape::Text, Axis::Z, Turn::Decreasing, TextureSlot::Untextured, 0};
const Drawer drawBoxZ{"drawBoxZ", Shape::Box, Axis::Z, Turn::Decreasing, TextureSlot::Tile4, 0};
const Drawer drawCylinderZ{"drawCylinderZ", Shape::Cylinder, Axis::Z, Turn::Increasing, TextureSlot::Tile2, 0};
const Drawer drawPolygonZ{"drawPolygonZ", Shape::Polygon, Axis::Z, Turn::Decreasing, TextureSlot::Tile1, 0};
const Drawer drawTorusX{"drawTorusX", Shape::Torus, Axis::X, Turn::Decreasing, TextureSlot::Tile2, 0};
const Drawer drawTeapotY{"drawTeapotY", Shape::Teapot, Axis::Y, Turn::Increasing, TextureSlot::Tile4, 0};
const Drawer drawSphereX{"drawSphereX", Shape::Sphere, Axis::X, Turn::Increasing, TextureSlot::Windows, 0};
const Drawer drawCubeX{"drawCubeX", Shape::Cube, Axis::X, Turn::Increasing, TextureSlot::Tile4, 0};
const Drawer drawCubeY{"drawCubeY", Shape::Cube, Axis::Y, Turn::Increasing, TextureSlot::Tile4, 1};
const Drawer drawCubeZ{"drawCubeZ", Shape::Cube, Axis::Z, Turn::Increasing, TextureSlot::Windows, 2};
const Drawer drawCubeZBack{"drawCubeZBack", Shape::Cube, Axis::Z, Turn::Decreasing, TextureSlot::Windows, 2};

// Slots need not be consecutive, but must differ within a list: two objects sharing one would
// share an angle and turn it twice a frame. The tunnel is drawn without the sweep, so its patterns
// are all Keep.
const PlacedObject kTunnelObjects[kTunnelObjectCount] = {
    {0, &drawSphereX, 0.02f, 0, 2, 20, F4Pattern::Keep},
    {1, &drawCylinderZ, 0.03f, -2, -2, 15, F4Pattern::Keep},
    {2, &drawTorusX, 0.025f, 3, -2, 25, F4Pattern::Keep},
    {6, &drawCubeZ, 0.01f, -4, 2, 14, F4Pattern::Keep},
    {7, &drawCubeZBack, 0.006f, -3, 2.5f, 16, F4Pattern::Keep},
    {8, &drawCubeX, 0.012f, -7, 2, 28, F4Pattern::Keep},
    {9, &drawCubeY, 0.008f, -6, 2.5f, 30, F4Pattern::Keep},
};

// The first object's colour is set with the frame's other shader values,
// so it carries no pattern of its own here.
const PlacedObject kSceneObjects[kSceneObjectCount] = {
    {0, &drawCubeX, 0.003f, -2, 1, 40, F4Pattern::Keep},
    {1, &drawCubeX, 0.002f, 2, -1.5f, 30, F4Pattern::Keep},
    {2, &drawCubeX, 0.001f, 3, -2, 10, F4Pattern::Keep},
    {3, &drawCubeY, 0.004f, 3, -1, 35, F4Pattern::Keep},
    {4, &drawCubeY, 0.002f, -3, 1.7f, 25, F4Pattern::Keep},
    {5, &drawCubeY, 0.001f, -2.3f, -1.7f, 12, F4Pattern::Keep},
    {6, &drawCubeZ, 0.005f, -9, 1, 4, F4Pattern::Red},
    {7, &drawCubeZBack, 0.003f, -8, 1.5f, 6, F4Pattern::Keep},
    {8, &drawCubeZ, 0.006f, -7, 2, 8, F4Pattern::Keep},
    {9, &drawCubeZBack, 0.004f, -6, 2.5f, 10, F4Pattern::Keep},
    {10, &drawCubeZ, 0.007f, -5, 3, 14, F4Pattern::Keep},
    {11, &drawCubeZBack, 0.006f, -4, 3.5f, 16, F4Pattern::Keep},
    {12, &drawCubeZ, 0.008f, -3, 4, 18, F4Pattern::Keep},
    {13, &drawCubeZBack, 0.002f, -2, 4.5f, 20, F4Pattern::Keep},
    {14, &drawSphereX, 0.003f, 1.3f, -0.5f, 5, F4Pattern::Blue},
    {15, &drawSphereX, 0.002f, -2.5f, 7, 15, F4Pattern::Keep},
    {16, &drawTeapotY, 0.004f, 3, 2, 2, F4Pattern::Red},
    {17, &drawTeapotY, 0.002f, -4, -7, 15, F4Pattern::Keep},
    {18, &drawTorusX, 0.006f, 7, -8, 20, F4Pattern::Green},
    {19, &drawTorusX, 0.002f, -10, -1.7f, 40, F4Pattern::Keep},
    {20, &drawPolygonZ, 0.003f, 0, 0, 60, F4Pattern::Keep},
    {21, &drawCylinderZ, 0.008f, -6, 5, 12, F4Pattern::Red},
    {22, &drawCylinderZ, 0.003f, -4, -4.5f, 25, F4Pattern::Keep},
    {23, &drawBoxZ, 0.004f, -6.5f, -4, 12, F4Pattern::Keep},
    {24, &drawBoxZ, 0.003f, 1.5f, 6, 22, F4Pattern::Keep},
    {25, &drawTextZ, 0.002f, 0.5f, 2, 10, F4Pattern::Keep},
};

// At v = 0.25 Red gives 0.25, 0.75, 0.75. At 0.5 the three colour patterns meet in the same grey,
// and towards 1 each nears its pure colour.
void setF4Pattern(float f4Vary[4], F4Pattern pattern, float v) {
    switch (pattern) {
        case F4Pattern::Keep: return;
        case F4Pattern::Green: f4Vary[0] = 1 - v, f4Vary[1] = v, f4Vary[2] = 1 - v; return;
        case F4Pattern::Red: f4Vary[0] = v, f4Vary[1] = 1 - v, f4Vary[2] = 1 - v; return;
        case F4Pattern::Blue: f4Vary[0] = 1 - v, f4Vary[1] = 1 - v, f4Vary[2] = v; return;
    }
}

// The overshoot is dropped, not carried over: 6.28 plus 0.02 passes the limit and becomes 0. With
// a step of zero or more the angle stays within 0 to kTwoPi.
void advanceAngle(float& angle, Turn turn, float step) {
    if (turn == Turn::Increasing) {
        angle += step;
        if (angle > kTwoPi) angle = 0;
    } else {
        angle -= step;
        if (angle < 0) angle = kTwoPi;
    }
}

void advanceFVary(D3DTestState& s) {
    // At 50 frames a second the step is 0.01, so one way from 0.01 to 1 takes about two seconds at
    // any steady rate. A rate of zero gives infinity, which the next line cuts to 0.5.
    float a = static_cast<float>(0.5 / s.fps);
    if (a > 0.5f) a = 0.5f;
    if (s.fVaryRising) {
        s.fVary += a;
        if (s.fVary > 1.0f) {
            s.fVary = 1.0f;
            s.fVaryRising = 0;
        }
    } else {
        s.fVary -= a;
        if (s.fVary < 0.01f) {
            s.fVary = 0.01f;
            s.fVaryRising = 1;
        }
    }
}

void advanceEye(D3DTestState& s) {
    s.eyeZ += s.eyeStep;
    // The eye is not put back to the limit: with a maximum of 10, a step of 0.3 from 9.9 reaches
    // 10.2, and the next frame returns to 9.9. This relies on the step keeping its size while the
    // eye is outside.
    if (s.eyeZ > s.eyeZMax || s.eyeZ < s.eyeZMin) s.eyeStep = -s.eyeStep;
}

}  // namespace trellisor
