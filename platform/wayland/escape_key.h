// The Escape key of a Wayland seat, read the way the X11 back end's
// escapeKeyState reads it: bit 15 while the key is held, bit 0 when a press
// arrived since the last read. Wayland tells a client of keys only while
// its surface has the keyboard focus: a key held when the focus arrives is
// in wl_keyboard.enter's list, and leaving the focus lets the key go. The
// keymap (from the compositor) says which keys give Escape, so a remapped
// keyboard (Caps Lock as Escape) counts too.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct xkb_context;
struct xkb_keymap;

namespace platform::wayland {

// The counter, fed by key events already known to be Escape.
class EscapeKey {
public:
    void pressed() { held_ = true; pressedSinceRead_ = true; }
    void released() { held_ = false; }
    // The focus arrived with the key held (or not), or left.
    void focusEntered(bool held) { held_ = held; }
    void focusLeft() { held_ = false; }
    // The state, clearing the press bit.
    int16_t take();
    // Forgets presses not read yet (the read before the tests).
    void forgetPresses() { pressedSinceRead_ = false; }

private:
    bool held_ = false;
    bool pressedSinceRead_ = false;
};

// The keys of a keymap that give Escape on the first layout's first level.
// Keys are the wl_keyboard codes (evdev codes; xkb's are 8 more).
class EscapeKeys {
public:
    EscapeKeys();
    ~EscapeKeys();
    EscapeKeys(const EscapeKeys&) = delete;
    EscapeKeys& operator=(const EscapeKeys&) = delete;

    // From a keymap text in the xkb format (what wl_keyboard.keymap sends).
    bool loadText(const char* text, size_t size);
    // From rule names, as a compositor builds its keymap ("evdev", "pc105",
    // "us", "", "caps:escape").
    bool loadNames(const char* rules, const char* model, const char* layout, const char* variant,
                   const char* options);
    bool isEscape(uint32_t key) const;
    bool anyEscape(const std::vector<uint32_t>& keys) const;

private:
    xkb_context* context_ = nullptr;
    std::vector<uint32_t> keys_;
    void take(xkb_keymap* keymap);
};

}  // namespace platform::wayland
