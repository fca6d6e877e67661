// The main window's menu bar: pop-ups of items along the top of a program
// window, each item sending its command to the program's handler.
#pragma once
#include <functional>
#include <vector>

#include "platform/ui/menu_items.h"
#include "platform/x11/window.h"

namespace platform {

// Adds a menu bar along the top of the window (before show()); the window's
// drawing area, its xid(), width() and height() are then the part below it.
// A picked item calls onCommand with its command. The labels must outlive
// the window. Does nothing when the window already has a menu bar.
void addMenuBar(ProgramWindow& window, const std::vector<MenuPopup>& popups, std::function<void(int)> onCommand);

// Where the menu titles end along the window's menu bar, in pixels from
// the window's left edge; 0 when it has none.
int menuTitlesRight(const ProgramWindow& window);

}  // namespace platform
