#include "platform/wayland/escape_key.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <xkbcommon/xkbcommon.h>

using platform::wayland::EscapeKey;
using platform::wayland::EscapeKeys;

namespace {
constexpr uint32_t kEsc = 1, kA = 30, kCapsLock = 58;  // evdev codes
}

TEST(EscapeKey, HoldsBit15WhileDownAndBit0OnceAPressArrived) {
    EscapeKey key;
    EXPECT_EQ(key.take(), 0);
    key.pressed();
    EXPECT_EQ(uint16_t(key.take()), 0x8001u);
    EXPECT_EQ(uint16_t(key.take()), 0x8000u);  // the press is read once
    key.released();
    EXPECT_EQ(key.take(), 0);
    // A tap between two reads still shows.
    key.pressed();
    key.released();
    EXPECT_EQ(key.take(), 1);
    EXPECT_EQ(key.take(), 0);
    // Held when the focus came, let go when it left.
    key.focusEntered(true);
    EXPECT_EQ(uint16_t(key.take()), 0x8000u);
    key.focusLeft();
    EXPECT_EQ(key.take(), 0);
    key.pressed();
    key.forgetPresses();
    EXPECT_EQ(uint16_t(key.take()), 0x8000u);
}

TEST(EscapeKeys, FindsEscapeThroughTheKeymapSoARemappedKeyCounts) {
    EscapeKeys plain;
    ASSERT_TRUE(plain.loadNames("evdev", "pc105", "us", "", ""));
    EXPECT_TRUE(plain.isEscape(kEsc));
    EXPECT_FALSE(plain.isEscape(kA));
    EXPECT_FALSE(plain.isEscape(kCapsLock));
    EXPECT_TRUE(plain.anyEscape({kA, kEsc}));
    EXPECT_FALSE(plain.anyEscape({}));

    EscapeKeys caps;
    ASSERT_TRUE(caps.loadNames("evdev", "pc105", "us", "", "caps:escape"));
    EXPECT_TRUE(caps.isEscape(kCapsLock));
}

// The compositor sends its keymap as text, ending in a zero byte; a text
// that is no keymap is refused and the keys known before are kept.
TEST(EscapeKeys, ReadsAKeymapTextAndRefusesAnythingElse) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names{"evdev", "pc105", "us", "", "caps:escape"};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    ASSERT_NE(keymap, nullptr);
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    EscapeKeys keys;
    EXPECT_TRUE(keys.loadText(text, std::strlen(text) + 1));
    EXPECT_TRUE(keys.isEscape(kCapsLock));
    EXPECT_TRUE(keys.isEscape(kEsc));
    std::free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);

    const char junk[] = "xkb_keymap { this is not one };";
    EXPECT_FALSE(keys.loadText(junk, sizeof junk));
    EXPECT_TRUE(keys.isEscape(kCapsLock));
}
