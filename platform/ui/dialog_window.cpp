#include "platform/ui/dialog_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include "platform/x11/display.h"

namespace platform {

namespace {

const int kNoColumns[] = {0};

Fl_Hold_Browser* asList(Fl_Widget* w) { return dynamic_cast<Fl_Hold_Browser*>(w); }
Fl_Choice* asCombo(Fl_Widget* w) { return dynamic_cast<Fl_Choice*>(w); }
Fl_Check_Button* asCheck(Fl_Widget* w) { return dynamic_cast<Fl_Check_Button*>(w); }

// Gives a window that is on screen the input focus: without a window
// manager nothing else would, and keys would go to whatever lies under the
// pointer.
void takeFocus(Fl_Window* win) {
    Display* d = xDisplay();
    XSync(d, False);
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(d, fl_xid(win), &attrs) || attrs.map_state != IsViewable) return;
    XErrorTrap trap;  // a window manager may refuse; that is harmless
    XSetInputFocus(d, fl_xid(win), RevertToParent, CurrentTime);
    trap.failed();
}

}  // namespace

DialogWindow::DialogWindow(const char* caption, int width, int height) : caption_(caption) {
    units_ = measureDialogUnits();
    const int w = units_.x(width), h = units_.y(height);
    // Centred on the primary monitor, which a desktop of several monitors
    // need not have at the X screen's origin.
    const ScreenFacts screen = screenFacts();
    win_ = new Fl_Window(screen.x + (screen.width - w) / 2, screen.y + (screen.height - h) / 2, w, h, caption_.c_str());
    win_->end();
    win_->user_data(this);
    win_->callback(&DialogWindow::onWindow, this);
}

DialogWindow::~DialogWindow() {
    // The window may be going away inside one of its own controls'
    // callbacks, so FLTK deletes it once that has returned; nothing of it
    // may point into this object by then.
    for (const Control& c : controls_) {
        c.widget->callback(static_cast<Fl_Callback*>(nullptr), nullptr);
        if (Fl_Hold_Browser* list = asList(c.widget)) list->column_widths(kNoColumns);
    }
    for (int i = 0; i < win_->children(); ++i) win_->child(i)->image(nullptr);
    win_->callback(static_cast<Fl_Callback*>(nullptr), nullptr);
    win_->user_data(nullptr);
    win_->hide();
    Fl::delete_widget(win_);
    if (xDisplay()) XFlush(xDisplay());
}

Fl_Widget* DialogWindow::find(int id) const {
    for (const Control& c : controls_)
        if (c.id == id) return c.widget;
    return nullptr;
}

void DialogWindow::add(int id, Fl_Widget* w) {
    win_->add(w);
    w->labelsize(kDialogFontSize);
    controls_.push_back({id, w});
}

void DialogWindow::addText(const std::string& text, int x, int y, int w, int h, TextAlign align) {
    auto* box = new Fl_Box(units_.x(x), units_.y(y), units_.x(w), units_.y(h));
    box->copy_label(text.c_str());
    box->align(FL_ALIGN_INSIDE | (align == TextAlign::Centre ? FL_ALIGN_CENTER : FL_ALIGN_LEFT));
    add(-1, box);
}

void DialogWindow::addList(int id, int x, int y, int w, int h, const std::vector<int>& tabStops,
                           bool verticalScroll) {
    auto* list = new Fl_Hold_Browser(units_.x(x), units_.y(y), units_.x(w), units_.y(h));
    list->box(FL_THIN_DOWN_BOX);
    list->color(FL_WHITE);
    list->textsize(kDialogFontSize);
    list->has_scrollbar(verticalScroll ? Fl_Browser_::VERTICAL : 0);
    if (!tabStops.empty()) {
        // A column ends at each tab stop.
        std::unique_ptr<int[]> widths(new int[tabStops.size() + 1]);
        int previous = 0;
        for (size_t i = 0; i < tabStops.size(); ++i) {
            widths[i] = units_.x(tabStops[i]) - units_.x(previous);
            previous = tabStops[i];
        }
        widths[tabStops.size()] = 0;
        list->column_widths(widths.get());
        columnWidths_.push_back(std::move(widths));
    }
    list->callback(&DialogWindow::onWidget, this);
    add(id, list);
}

void DialogWindow::addListLine(int id, const std::string& text) {
    Fl_Hold_Browser* list = asList(find(id));
    if (!list) return;
    // A column that begins with the list's format character would be read
    // as format codes; "@." ends them, so the text shows as it stands.
    std::string shown;
    bool columnStart = true;
    for (char c : text) {
        if (columnStart && c == list->format_char()) shown += "@.";
        shown += c;
        columnStart = c == list->column_char();
    }
    list->add(shown.c_str());
}

void DialogWindow::selectListLine(int id, int index) {
    if (Fl_Hold_Browser* list = asList(find(id))) {
        list->value(index + 1);
        list->middleline(index + 1);
    }
}

int DialogWindow::listSelection(int id) const {
    Fl_Hold_Browser* list = asList(find(id));
    return list ? list->value() - 1 : -1;
}

int DialogWindow::listLineCount(int id) const {
    Fl_Hold_Browser* list = asList(find(id));
    return list ? list->size() : 0;
}

void DialogWindow::addCombo(int id, int x, int y, int w, int h) {
    auto* combo = new Fl_Choice(units_.x(x), units_.y(y), units_.x(w), units_.y(h));
    combo->textsize(kDialogFontSize);
    combo->callback(&DialogWindow::onWidget, this);
    add(id, combo);
}

void DialogWindow::addComboEntry(int id, const std::string& text) {
    // Added as one item: no character of the text is read as a menu path
    // or separator.
    if (Fl_Choice* combo = asCombo(find(id))) {
        const int at = combo->add("x", 0, nullptr, nullptr, 0);
        combo->replace(at, text.c_str());
    }
}

void DialogWindow::setComboSelection(int id, int index) {
    if (Fl_Choice* combo = asCombo(find(id))) combo->value(index);
}

int DialogWindow::comboSelection(int id) const {
    Fl_Choice* combo = asCombo(find(id));
    return combo ? combo->value() : -1;
}

void DialogWindow::addCheckBox(int id, int x, int y, int w, int h) {
    auto* box = new Fl_Check_Button(units_.x(x), units_.y(y), units_.x(w), units_.y(h));
    box->callback(&DialogWindow::onWidget, this);
    add(id, box);
}

void DialogWindow::setChecked(int id, bool on) {
    if (Fl_Check_Button* box = asCheck(find(id))) box->value(on ? 1 : 0);
}

bool DialogWindow::checked(int id) const {
    Fl_Check_Button* box = asCheck(find(id));
    return box && box->value() != 0;
}

void DialogWindow::addButton(int id, const char* label, int x, int y, int w, int h, bool defaultButton) {
    const int px = units_.x(x), py = units_.y(y), pw = units_.x(w), ph = units_.y(h);
    Fl_Button* button = defaultButton ? new Fl_Return_Button(px, py, pw, ph) : new Fl_Button(px, py, pw, ph);
    button->copy_label(label);
    button->callback(&DialogWindow::onWidget, this);
    add(id, button);
}

void DialogWindow::addPicture(const unsigned char* rgb, int w, int h, int x, int y) {
    Fl_RGB_Image source(rgb, w, h, 3);
    pictures_.emplace_back(static_cast<Fl_RGB_Image*>(source.copy()));
    auto* box = new Fl_Box(units_.x(x), units_.y(y), w, h);
    box->image(pictures_.back().get());
    add(-1, box);
}

void DialogWindow::onWidget(Fl_Widget* w, void* data) {
    auto* self = static_cast<DialogWindow*>(data);
    int id = -1;
    for (const Control& c : self->controls_)
        if (c.widget == w) id = c.id;
    int code = kNotifyClicked;
    if (asCombo(w)) code = kNotifySelectionChange;
    // A double click is a mouse event's; the click count stays from the
    // last click while keys move the selection.
    const bool mouse = Fl::event() == FL_PUSH || Fl::event() == FL_RELEASE || Fl::event() == FL_DRAG;
    if (asList(w)) code = mouse && Fl::event_clicks() ? kNotifyDoubleClick : kNotifySelectionChange;
    self->send(id, code);
}

void DialogWindow::onWindow(Fl_Widget*, void* data) { static_cast<DialogWindow*>(data)->send(kIdCancel, kNotifyClicked); }

void DialogWindow::send(int id, int code) {
    // The handler may destroy this dialog: it runs from a copy, and nothing
    // here touches the dialog after it.
    CommandHandler handler = handler_;
    if (handler) handler(id, code);
}

void DialogWindow::showModeless() {
    win_->set_non_modal();
    win_->show();
    takeFocus(win_);
}

int DialogWindow::runModal(const std::function<bool()>& abandon) {
    ended_ = false;
    result_ = -1;
    win_->set_modal();
    win_->show();
    takeFocus(win_);
    while (!ended_ && win_->shown()) {
        if (abandon && abandon()) return -1;
        Fl::wait(0.25);
    }
    return ended_ ? result_ : -1;
}

void DialogWindow::endDialog(int result) {
    ended_ = true;
    result_ = result;
    win_->hide();
}


Window DialogWindow::xid() const { return win_->shown() ? fl_xid(win_) : 0; }
bool DialogWindow::shown() const { return win_->shown() != 0; }

bool chooseFile(const char* title, const char* filter, const std::string& startDirectory, std::string& chosen,
                const std::function<bool()>& abandon) {
    // With its slash, the chooser's name field starts as the directory
    // itself, so what is typed after it names a file there.
    std::string start = startDirectory;
    if (start.empty() || start.back() != '/') start += '/';
    Fl_File_Chooser chooser(start.c_str(), filter, Fl_File_Chooser::SINGLE, title);
    chooser.show();
    // The newest window shown is the chooser's.
    if (Fl_Window* w = Fl::first_window()) takeFocus(w);
    while (chooser.shown()) {
        if (abandon && abandon()) {
            chooser.hide();
            return false;
        }
        Fl::wait(0.25);
    }
    if (!chooser.value() || !chooser.value()[0]) return false;
    chosen = chooser.value();
    return true;
}

}  // namespace platform
