// The main window's menu bar and the drawing area below it.
#include <cstdint>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include "platform/ui/menu_bar.h"

#include "platform/ui/dialog_units.h"

namespace platform {

namespace {

// The drawing area: draws nothing itself, like the window it lies in.
class DrawingArea : public Fl_Window {
public:
    DrawingArea(int x, int y, int w, int h) : Fl_Window(x, y, w, h) {}
    void draw() override {}
};

// The menu bar keeps the program's handler, which lives as long as the bar.
class MenuBar : public Fl_Menu_Bar {
public:
    MenuBar(int x, int y, int w, int h, std::function<void(int)> handler)
        : Fl_Menu_Bar(x, y, w, h), handler_(std::move(handler)) {}
    void send(int command) {
        if (handler_) handler_(command);
    }

private:
    std::function<void(int)> handler_;
};

// An item's command is its argument; the widget is the menu bar.
void onMenuItem(Fl_Widget* w, void* command) {
    static_cast<MenuBar*>(w)->send(static_cast<int>(reinterpret_cast<intptr_t>(command)));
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

void addMenuBar(ProgramWindow& window, const std::vector<MenuPopup>& popups, std::function<void(int)> onCommand) {
    if (window.menuBarHeight() > 0) return;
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

    Fl_Window* win = window.flWindow();
    win->begin();
    auto* bar = new MenuBar(0, 0, win->w(), barHeight, std::move(onCommand));
    bar->textsize(kDialogFontSize);
    bar->copy(items.data());
    auto* area = new DrawingArea(0, barHeight, win->w(), win->h() - barHeight);
    area->end();
    win->end();
    window.adoptMenuBar(bar, area);
}

int menuTitlesRight(const ProgramWindow& window) {
    const auto* bar = dynamic_cast<const Fl_Menu_Bar*>(window.menuBar());
    if (!bar || !bar->menu()) return 0;
    // As the bar draws them: from 6 pixels in, each title its text's width
    // and 16 more.
    int x = bar->x() + 6;
    for (const Fl_Menu_Item* m = bar->menu(); m && m->text; m = m->next()) x += m->measure(nullptr, bar) + 16;
    return x;
}

}  // namespace platform
