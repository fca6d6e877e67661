// The main window's menu bar and the drawing area below it.
#include <cstdint>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include "platform/dialog_units.h"
#include "platform/window.h"

namespace platform {

namespace {

// The drawing area: draws nothing itself, like the window it lies in.
class DrawingArea : public Fl_Window {
public:
    DrawingArea(int x, int y, int w, int h) : Fl_Window(x, y, w, h) {}
    void draw() override {}
};

// An item's command is its argument; the window's handler is the menu
// bar's user data.
void onMenuItem(Fl_Widget* w, void* command) {
    auto* handler = static_cast<std::function<void(int)>*>(w->user_data());
    if (handler && *handler) (*handler)(static_cast<int>(reinterpret_cast<intptr_t>(command)));
}

Fl_Menu_Item menuEntry(const char* label, Fl_Callback* cb, intptr_t command, int flags) {
    Fl_Menu_Item m{};
    m.text = label;
    m.callback_ = cb;
    m.user_data_ = reinterpret_cast<void*>(command);
    m.flags = flags;
    m.labelsize_ = kDialogFontSize;
    return m;
}

}  // namespace

void ProgramWindow::addMenuBar(const std::vector<MenuPopup>& popups, std::function<void(int)> onCommand) {
    if (menuBar_) return;
    menuHandler_ = std::move(onCommand);
    fl_open_display();
    const int barHeight = measureDialogUnits().charHeight + 10;

    // The labels are the callers' texts as they stand (they outlive the
    // window); an '&' underlines the next letter, which picks the item.
    std::vector<Fl_Menu_Item> items;
    for (const MenuPopup& p : popups) {
        items.push_back(menuEntry(p.label, nullptr, 0, FL_SUBMENU));
        for (const MenuItem& item : p.items)
            items.push_back(menuEntry(item.label, onMenuItem, item.command, item.separatorAfter ? FL_MENU_DIVIDER : 0));
        items.push_back(Fl_Menu_Item{});
    }
    items.push_back(Fl_Menu_Item{});

    win_->begin();
    menuBar_ = new Fl_Menu_Bar(0, 0, win_->w(), barHeight);
    menuBar_->textsize(kDialogFontSize);
    menuBar_->copy(items.data());
    menuBar_->user_data(&menuHandler_);
    client_ = new DrawingArea(0, barHeight, win_->w(), win_->h() - barHeight);
    client_->end();
    win_->end();
}

int ProgramWindow::menuBarHeight() const { return menuBar_ ? menuBar_->h() : 0; }

}  // namespace platform
