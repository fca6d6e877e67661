/*
 * Pins down the object tables and the per-frame movement of the scene. The table tests compare
 * every entry, in order, with values written out here, through expectList, so moving an entry
 * fails as surely as changing one. The movement tests set a state or an angle, call the advance
 * functions frame by frame and check what happens at the ends of each range, which differs: angles
 * jump to the other end, the camera overshoots and turns, and fVary is clamped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "trellisor/scene_objects.h"
#include "trellisor/state.h"

namespace trellisor {
namespace {

// One expected entry of an object list. The drawer is given by name and compared as text, so a
// mismatch prints readably.
struct Row {
    int slot;
    const char* drawer;
    float speed, x, y, z;
    const char* f4;  // pattern set before the object in tests 7 and 8, "" for none
};

void expectList(const PlacedObject* list, int count, const Row* rows, int rowCount) {
    // A wrong count leaves this helper at once, before the loop could read past the shorter list.
    // Only the helper returns; the calling test goes on.
    ASSERT_EQ(count, rowCount);
    for (int i = 0; i < count; ++i) {
        const PlacedObject& p = list[i];
        const Row& r = rows[i];
        EXPECT_EQ(p.slot, r.slot) << i;
        EXPECT_STREQ(p.drawer->name, r.drawer) << i;
        EXPECT_FLOAT_EQ(p.speed, r.speed) << i;
        EXPECT_FLOAT_EQ(p.x, r.x) << i;
        EXPECT_FLOAT_EQ(p.y, r.y) << i;
        EXPECT_FLOAT_EQ(p.z, r.z) << i;
        // The pattern, shown at v = 0.25 as the three colour values.
        float f4[4] = {-1, -1, -1, 7};
        // The array starts with -1 as a marker: an object without a pattern leaves it negative,
        // while a pattern writes 0.25 or 0.75. At v = 0.25 the values v and 1-v differ, so a
        // swapped channel shows; at 0.5 it would not.
        setF4Pattern(f4, p.f4Vary, 0.25f);
        // Four characters are enough: 0.75 prints as 0.750000 and is cut to 0.75.
        const std::string got = f4[0] < 0 ? "" : std::to_string(f4[0]).substr(0, 4) + "," +
                                                     std::to_string(f4[1]).substr(0, 4) + "," +
                                                     std::to_string(f4[2]).substr(0, 4);
        EXPECT_EQ(got, r.f4) << i;
        EXPECT_EQ(f4[3], 7) << "element 3 is not touched";
    }
}

// Slots 3 to 5 are not used here, so an entry's slot is not its index in the list: slot 6 stands
// at index 3.
TEST(SceneObjects, TunnelListAsTheTableGivesIt) {
    const Row rows[] = {
        {0, "drawSphereX", 0.02f, 0, 2, 20, ""},       {1, "drawCylinderZ", 0.03f, -2, -2, 15, ""},
        {2, "drawTorusX", 0.025f, 3, -2, 25, ""},      {6, "drawCubeZ", 0.01f, -4, 2, 14, ""},
        {7, "drawCubeZBack", 0.006f, -3, 2.5f, 16, ""}, {8, "drawCubeX", 0.012f, -7, 2, 28, ""},
        {9, "drawCubeY", 0.008f, -6, 2.5f, 30, ""},
    };
    expectList(kTunnelObjects, kTunnelObjectCount, rows, 7);
}

// Slots run from 0 to 25 without a gap. Five objects, 6, 14, 16, 18 and 21, set a pattern of their
// own.
TEST(SceneObjects, TwentySixObjectsWithTheirColourChanges) {
    // Object 0's (1-v, v, 1-v) is set with the frame's other shader values.
    const char* g = "0.75,0.25,0.75";  // (1-v, v, 1-v)
    const char* r = "0.25,0.75,0.75";  // (v, 1-v, 1-v)
    const char* b = "0.75,0.75,0.25";  // (1-v, 1-v, v)
    const Row rows[] = {
        {0, "drawCubeX", 0.003f, -2, 1, 40, ""},          {1, "drawCubeX", 0.002f, 2, -1.5f, 30, ""},
        {2, "drawCubeX", 0.001f, 3, -2, 10, ""},          {3, "drawCubeY", 0.004f, 3, -1, 35, ""},
        {4, "drawCubeY", 0.002f, -3, 1.7f, 25, ""},       {5, "drawCubeY", 0.001f, -2.3f, -1.7f, 12, ""},
        {6, "drawCubeZ", 0.005f, -9, 1, 4, r},            {7, "drawCubeZBack", 0.003f, -8, 1.5f, 6, ""},
        {8, "drawCubeZ", 0.006f, -7, 2, 8, ""},           {9, "drawCubeZBack", 0.004f, -6, 2.5f, 10, ""},
        {10, "drawCubeZ", 0.007f, -5, 3, 14, ""},         {11, "drawCubeZBack", 0.006f, -4, 3.5f, 16, ""},
        {12, "drawCubeZ", 0.008f, -3, 4, 18, ""},         {13, "drawCubeZBack", 0.002f, -2, 4.5f, 20, ""},
        {14, "drawSphereX", 0.003f, 1.3f, -0.5f, 5, b},   {15, "drawSphereX", 0.002f, -2.5f, 7, 15, ""},
        {16, "drawTeapotY", 0.004f, 3, 2, 2, r},          {17, "drawTeapotY", 0.002f, -4, -7, 15, ""},
        {18, "drawTorusX", 0.006f, 7, -8, 20, g},         {19, "drawTorusX", 0.002f, -10, -1.7f, 40, ""},
        {20, "drawPolygonZ", 0.003f, 0, 0, 60, ""},       {21, "drawCylinderZ", 0.008f, -6, 5, 12, r},
        {22, "drawCylinderZ", 0.003f, -4, -4.5f, 25, ""}, {23, "drawBoxZ", 0.004f, -6.5f, -4, 12, ""},
        {24, "drawBoxZ", 0.003f, 1.5f, 6, 22, ""},        {25, "drawTextZ", 0.002f, 0.5f, 2, 10, ""},
    };
    expectList(kSceneObjects, kSceneObjectCount, rows, 26);
}

TEST(SceneObjects, DrawersAxesDirectionsTexturesAndColourSets) {
    struct Expected {
        const Drawer* d;
        Axis axis;
        Turn turn;
        TextureSlot texture;
        int colourSet;
    };
    using A = Axis;
    using T = Turn;
    using X = TextureSlot;
    const Expected table[] = {
        {&drawTextZ, A::Z, T::Decreasing, X::Untextured, 0},         {&drawBoxZ, A::Z, T::Decreasing, X::Tile4, 0},
        {&drawCylinderZ, A::Z, T::Increasing, X::Tile2, 0},    {&drawPolygonZ, A::Z, T::Decreasing, X::Tile1, 0},
        {&drawTorusX, A::X, T::Decreasing, X::Tile2, 0},       {&drawTeapotY, A::Y, T::Increasing, X::Tile4, 0},
        {&drawSphereX, A::X, T::Increasing, X::Windows, 0},    {&drawCubeX, A::X, T::Increasing, X::Tile4, 0},
        {&drawCubeY, A::Y, T::Increasing, X::Tile4, 1},        {&drawCubeZ, A::Z, T::Increasing, X::Windows, 2},
        {&drawCubeZBack, A::Z, T::Decreasing, X::Windows, 2},
    };
    for (const Expected& e : table) {
        EXPECT_EQ(e.d->axis, e.axis) << e.d->name;
        EXPECT_EQ(e.d->turn, e.turn) << e.d->name;
        EXPECT_EQ(e.d->texture, e.texture) << e.d->name;
        // The colour set is compared for cubes only; the 0 in the other rows is a filler and is
        // not checked.
        if (e.d->shape == Shape::Cube) {
            EXPECT_EQ(e.d->colourSet, e.colourSet) << e.d->name;
        }
    }
}

// A step past an end lands on the other end itself and the excess is dropped: 6.0 + 0.3 is beyond
// two pi and gives 0, not 0.017, and 0.2 - 0.3 gives two pi. Standing exactly on an end does not
// wrap, as the cases with step 0 show.
TEST(SceneObjects, AnglesWrapAtBothEnds) {
    struct Case {
        Turn turn;
        float from, step, to;
    };
    const float twoPi = 6.2831855f;
    for (const Case c : {Case{Turn::Increasing, 1.0f, 0.5f, 1.5f}, Case{Turn::Increasing, 6.0f, 0.3f, 0.0f},
                         Case{Turn::Increasing, twoPi, 0.0f, twoPi}, Case{Turn::Decreasing, 1.0f, 0.5f, 0.5f},
                         Case{Turn::Decreasing, 0.2f, 0.3f, twoPi}, Case{Turn::Decreasing, 0.0f, 0.0f, 0.0f}}) {
        float a = c.from;
        advanceAngle(a, c.turn, c.step);
        EXPECT_FLOAT_EQ(a, c.to) << c.from << " by " << c.step;
    }
}

TEST(SceneObjects, CameraTurnsBackJustBeyondEachEnd) {
    D3DTestState s;
    s.eyeZ = -7.0f;
    s.eyeStep = 0.02f;  // 10 / 500 frames per second
    float highest = s.eyeZ, lowest = s.eyeZ;
    int turns = 0;
    // A leg of 10 units at 0.02 takes about 500 frames, so 2100 frames hold the turns near 500,
    // 1000, 1500 and 2000 and stop well before a fifth.
    for (int frame = 0; frame < 2100; ++frame) {
        const float before = s.eyeStep;
        advanceEye(s);
        highest = std::max(highest, s.eyeZ);
        lowest = std::min(lowest, s.eyeZ);
        // A turn is seen as a change of eyeStep, whose sign flips at an end.
        if (s.eyeStep != before) {
            ++turns;
            // It turns only once beyond an end, and is not clamped there.
            EXPECT_TRUE(s.eyeZ > 3.0f || s.eyeZ < -7.0f) << s.eyeZ;
        }
    }
    EXPECT_EQ(turns, 4) << "about 500 frames a leg of 10 units";
    EXPECT_GT(highest, 3.0f);
    // The overshoot is at most one step of 0.02; the extra 0.001 leaves room for the rounding that
    // builds up over the additions.
    EXPECT_LT(highest, 3.0f + 0.021f);
    EXPECT_LT(lowest, -7.0f);
    EXPECT_GT(lowest, -7.0f - 0.021f);
}

TEST(SceneObjects, FVarySweepsDownAndUpAtTheMeasuredRate) {
    D3DTestState s;
    s.fps = 100.0;  // 0.005 a frame
    // The counts below hold only from this start, at the top and falling, so other defaults end
    // the test here.
    ASSERT_EQ(s.fVary, 1.0f);
    ASSERT_EQ(s.fVaryRising, 0);
    int frames = 0;
    // The frame limit keeps a value that never turns from looping for ever.
    while (!s.fVaryRising && frames < 1000) {
        advanceFVary(s);
        ++frames;
        ASSERT_GE(s.fVary, 0.01f);
    }
    // From 1.0 down to 0.01 is 0.99, or 198 steps of 0.005; step 199 falls below, is set to 0.01
    // and reverses the direction.
    EXPECT_EQ(frames, 199) << "1.0 to 0.01 by 0.005, then one step below it, clamped";
    EXPECT_FLOAT_EQ(s.fVary, 0.01f);
    advanceFVary(s);
    EXPECT_NEAR(s.fVary, 0.015f, 1e-6f);
    // The count carries on from the way down, so the limit of 2000 covers both sweeps.
    while (s.fVaryRising && frames < 2000) {
        advanceFVary(s);
        ++frames;
        ASSERT_LE(s.fVary, 1.0f);
    }
    EXPECT_FLOAT_EQ(s.fVary, 1.0f);
    EXPECT_EQ(s.fVaryRising, 0);

    // A slow device moves by at most 0.5 a frame.
    s.fps = 0.5;
    // The step is 0.5 / fps, which would be 1.0 here; the cap halves it, and 1.0 falls to 0.5.
    advanceFVary(s);
    EXPECT_FLOAT_EQ(s.fVary, 0.5f);
}

}  // namespace
}  // namespace trellisor
