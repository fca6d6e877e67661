/*
 * Finds which keys of an xkb keymap give Escape, and packs the held and pressed state of that key
 * into one value. Either load parses a keymap and rebuilds the key list through take, and the
 * lookups then search that list. A load that fails leaves the earlier list in force.
 */
#include "platform/wayland/escape_key.h"

#include <algorithm>

#include <xkbcommon/xkbcommon.h>

namespace platform::wayland {

int16_t EscapeKey::take() {
    // A press and release between two reads gives 1; a key still down from before the last read
    // gives only 0x8000, which is negative as an int16_t.
    const int16_t state = int16_t((held_ ? 0x8000 : 0) | (pressedSinceRead_ ? 1 : 0));
    pressedSinceRead_ = false;
    return state;
}

EscapeKeys::EscapeKeys() : context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {}

EscapeKeys::~EscapeKeys() {
    if (context_) xkb_context_unref(context_);
}

// Takes over the caller's reference to the keymap and drops it once the codes are copied out.
void EscapeKeys::take(xkb_keymap* keymap) {
    keys_.clear();
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap);
    // Keeping code at 8 or above stops code - 8 from wrapping; xkb code 9 is stored as 1.
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= last && code >= 8; ++code) {
        const xkb_keysym_t* syms = nullptr;
        const int n = xkb_keymap_key_get_syms_by_level(keymap, code, 0, 0, &syms);
        for (int i = 0; i < n; ++i) {
            if (syms[i] == XKB_KEY_Escape) {
                keys_.push_back(code - 8);
                break;
            }
        }
    }
    xkb_keymap_unref(keymap);
}

bool EscapeKeys::loadText(const char* text, size_t size) {
    if (!context_) return false;
    // The text the compositor maps may end in a zero byte, which the
    // parser does not take as part of the keymap.
    while (size > 0 && text[size - 1] == '\0') --size;
    xkb_keymap* keymap =
        xkb_keymap_new_from_buffer(context_, text, size, XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) return false;
    take(keymap);
    return true;
}

bool EscapeKeys::loadNames(const char* rules, const char* model, const char* layout, const char* variant,
                           const char* options) {
    if (!context_) return false;
    const xkb_rule_names names{rules, model, layout, variant, options};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) return false;
    take(keymap);
    return true;
}

bool EscapeKeys::isEscape(uint32_t key) const { return std::find(keys_.begin(), keys_.end(), key) != keys_.end(); }

bool EscapeKeys::anyEscape(const std::vector<uint32_t>& keys) const {
    return std::any_of(keys.begin(), keys.end(), [&](uint32_t k) { return isEscape(k); });
}

}  // namespace platform::wayland
