#include "platform/ui/progress_panels.h"

#include <algorithm>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include "platform/ui/dialog_units.h"
#include "platform/ui/menu_bar.h"
#include "platform/x11/display.h"
#include "platform/x11/window.h"

namespace platform {

namespace {

constexpr int kGap = 8;          // between the parts of a panel
constexpr int kBarWidth = 160;   // the progress bar, when there is room

int textWidth(const std::string& text, Fl_Font font) {
    fl_font(font, kDialogFontSize);
    return static_cast<int>(fl_width(text.c_str())) + 10;  // with the label's margins
}

}  // namespace

void showWaitCursor(ProgramWindow& window, bool wait) {
    window.flWindow()->cursor(wait ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT);
}

std::unique_ptr<PanelWindow> PanelWindow::open(ProgramWindow& owner, const char* caption, const char* description,
                                               const std::vector<std::string>& notes) {
    if (!xDisplay() || !owner.shown() || owner.destroyed()) return nullptr;
    std::unique_ptr<PanelWindow> p(new PanelWindow);
    p->owner_ = &owner;
    p->captionText_ = caption;
    p->descriptionText_ = description;
    p->noteTexts_ = notes;

    // The row of the menu bar right of its titles: a child window of the
    // program window beside the drawing area, never over it.
    Fl_Window* top = owner.flWindow();
    const int left = owner.menuBarHeight() > 0 ? menuTitlesRight(owner) + kGap : 0;
    const int height = owner.menuBarHeight() > 0 ? owner.menuBarHeight() : measureDialogUnits().charHeight + 10;
    const int width = std::max(1, top->w() - left);
    top->begin();
    p->win_ = new Fl_Window(left, 0, width, height);
    p->win_->box(FL_THIN_UP_BOX);
    p->caption_ = new Fl_Box(0, 0, 1, height, p->captionText_.c_str());
    p->caption_->labelfont(FL_HELVETICA_BOLD);
    p->caption_->labelsize(kDialogFontSize);
    p->caption_->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_CLIP);
    p->description_ = new Fl_Box(0, 2, 1, height - 4, p->descriptionText_.c_str());
    p->description_->box(FL_DOWN_BOX);
    p->description_->color(FL_WHITE);
    p->description_->labelsize(kDialogFontSize);
    p->description_->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_CLIP);
    for (const std::string& n : p->noteTexts_) {
        auto* note = new Fl_Box(0, 0, 1, height, n.c_str());
        note->labelsize(kDialogFontSize);
        note->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_CLIP);
        p->notes_.push_back(note);
    }
    p->win_->end();
    top->end();
    p->layOut();
    p->win_->show();
    Display* d = xDisplay();
    XStoreName(d, fl_xid(p->win_), p->captionText_.c_str());
    // Draw now: the operation that opened the panel dispatches no events
    // until it is done. The panel's window lies inside the program's, so
    // no window manager stands between and the sync brings in its first
    // expose event, after which FLTK draws it.
    XSync(d, False);
    p->takeExposeEvents();
    Fl::flush();
    return p;
}

PanelWindow::~PanelWindow() {
    // A panel whose program window another client destroyed went with it;
    // FLTK cannot take it down any more.
    if (!win_ || owner_->destroyed()) return;
    win_->hide();
    delete win_;  // also takes it out of the program window
    XFlush(xDisplay());
}

// Left to right: caption, description, bar, notes; the description as wide
// as its text, each part clipped where the panel ends.
void PanelWindow::layOut() {
    const int end = win_->w() - 2, h = win_->h();
    int x = kGap / 2;
    auto place = [&](Fl_Widget* w, int want, int y, int height) {
        const int width = std::max(0, std::min(want, end - x));
        w->resize(x, y, width, height);
        if (width > 0)
            w->show();
        else
            w->hide();
        x += width + kGap;
    };
    place(caption_, textWidth(captionText_, FL_HELVETICA_BOLD), 0, h);
    place(description_, textWidth(descriptionText_, FL_HELVETICA) + 4, 2, h - 4);
    if (bar_) place(bar_, kBarWidth, 4, h - 8);
    for (size_t i = 0; i < notes_.size(); ++i) place(notes_[i], textWidth(noteTexts_[i], FL_HELVETICA), 0, h);
    win_->redraw();
}

bool PanelWindow::createBar(int range) {
    destroyBar();
    win_->begin();
    bar_ = new Fl_Progress(0, 0, 1, 1);
    win_->end();
    bar_->color(FL_WHITE);
    bar_->selection_color(FL_BLUE);
    range_ = range > 0 ? range : 1;
    bar_->minimum(0);
    bar_->maximum(static_cast<float>(range_));
    bar_->value(0);
    position_ = 0;
    shownPixels_ = 0;
    layOut();
    Fl::flush();
    return true;
}

void PanelWindow::destroyBar() {
    if (!bar_) return;
    win_->remove(bar_);
    delete bar_;
    bar_ = nullptr;
    layOut();
}

void PanelWindow::takeExposeEvents() {
    // Only the panel's own expose events are handled; input stays queued.
    XEvent ev;
    while (XCheckTypedWindowEvent(xDisplay(), fl_xid(win_), Expose, &ev)) fl_handle(ev);
}

void PanelWindow::stepIt() {
    if (!bar_) return;
    position_ += step_;
    if (position_ > range_) position_ = 0;
    const int inside = std::max(0, bar_->w() - 2);
    const int pixels = static_cast<int>(static_cast<long long>(position_) * inside / range_);
    takeExposeEvents();
    if (pixels != shownPixels_) {
        shownPixels_ = pixels;
        bar_->value(static_cast<float>(position_));
    }
    Fl::flush();
}

}  // namespace platform
