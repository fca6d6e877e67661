// What a menu bar holds, as plain data: pop-ups of labelled items and the
// command each item sends. Needs no display, so menus can be described and
// tested apart from the window.
#pragma once
#include <vector>

namespace platform {

// A menu bar's pop-up: its label and items, each with the command it sends
// and whether a separator follows it. An '&' marks the key that picks it.
struct MenuItem {
    const char* label;
    int command;
    bool separatorAfter;
};
struct MenuPopup {
    const char* label;
    std::vector<MenuItem> items;
};

}  // namespace platform
