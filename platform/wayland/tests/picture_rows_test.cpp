/*
 * Checks the arithmetic on picture rows and rectangles with plain values, needing no window or
 * compositor. One test expands three-byte pixels into 32-bit words; the others cut a Rect to a
 * window's size and join two of them. A Rect holds a position and a size, so its far edges are x +
 * w and y + h.
 */
#include "platform/wayland/picture_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace platform::wayland;

namespace {

TEST(PictureRows, ExpandsBlueGreenRedBytesToXrgb) {
    const std::vector<uint8_t> bgr{0x01, 0x02, 0x03, 0xFF, 0x00, 0x80, 0x00, 0x00, 0x00};
    std::vector<uint32_t> out(4, 0xDEADBEEF);
    expandRow(bgr.data(), out.data(), 3);
    EXPECT_EQ(out[0], 0x00030201u);
    EXPECT_EQ(out[1], 0x008000FFu);
    EXPECT_EQ(out[2], 0x00000000u);
    EXPECT_EQ(out[3], 0xDEADBEEFu);  // nothing past count
}

struct ClipCase {
    const char* what;
    Rect in;
    Rect out;
};

TEST(PictureRows, ClipToTheWindow) {
    const ClipCase cases[] = {
        {"inside", {10, 20, 30, 40}, {10, 20, 30, 40}},
        {"over the right and bottom edges", {90, 70, 30, 40}, {90, 70, 10, 10}},
        {"over the left and top edges", {-5, -3, 10, 10}, {0, 0, 5, 7}},
        {"all outside", {100, 0, 5, 5}, {0, 0, 0, 0}},
        {"no size", {1, 1, 0, 5}, {0, 0, 0, 0}},
        {"larger than the window", {-10, -10, 500, 500}, {0, 0, 100, 80}},
    };
    for (const ClipCase& c : cases) {
        const Rect r = clip(c.in, 100, 80);
        EXPECT_EQ(r.empty(), c.out.empty()) << c.what;
        // Where nothing is left, only emptiness is compared, so clip may return any position for
        // it.
        if (!c.out.empty()) {
            EXPECT_EQ(r.x, c.out.x) << c.what;
            EXPECT_EQ(r.y, c.out.y) << c.what;
            EXPECT_EQ(r.w, c.out.w) << c.what;
            EXPECT_EQ(r.h, c.out.h) << c.what;
        }
    }
}

TEST(PictureRows, UniteHoldsBothAndIgnoresAnEmptyOne) {
    const Rect a{2, 1, 10, 10}, b{3, 4, 10, 10};
    const Rect u = unite(a, b);
    EXPECT_EQ(u.x, 2);
    EXPECT_EQ(u.y, 1);
    // The far edge is the larger of 2 + 10 and 3 + 10, and 13 - 2 gives 11; downwards, 14 - 1
    // gives 13.
    EXPECT_EQ(u.w, 11);
    EXPECT_EQ(u.h, 13);
    const Rect same = unite(Rect{}, a);
    EXPECT_EQ(same.x, 2);
    EXPECT_EQ(same.w, 10);
    EXPECT_TRUE(unite(Rect{}, Rect{}).empty());
}

}  // namespace
