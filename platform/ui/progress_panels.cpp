#include "platform/ui/progress_panels.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include "platform/x11/display.h"
#include "platform/x11/window.h"

namespace platform {

namespace {

int unitsX(int u) { return u * 3 / 2; }
int unitsY(int u) { return u * 13 / 8; }

// A panel closes only when its operation ends: the window manager's close
// button and Escape do nothing.
void ignoreClose(Fl_Widget*, void*) {}

}  // namespace

void showWaitCursor(ProgramWindow& window, bool wait) {
    window.flWindow()->cursor(wait ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT);
}

std::unique_ptr<PanelWindow> PanelWindow::open(const char* caption, const char* description,
                                               const std::vector<PanelNote>& notes, int x, int y, int w, int h) {
    if (!xDisplay()) return nullptr;
    std::unique_ptr<PanelWindow> p(new PanelWindow);
    p->caption_ = caption;
    p->description_ = description;
    p->win_ = new Fl_Window(unitsX(x), unitsY(y), unitsX(w), unitsY(h), p->caption_.c_str());
    p->win_->callback(ignoreClose);
    auto* line = new Fl_Box(unitsX(5), unitsY(20), unitsX(240), unitsY(10) + 4, p->description_.c_str());
    line->box(FL_DOWN_BOX);
    line->color(FL_WHITE);
    line->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_CLIP);
    line->labelsize(10);
    for (const PanelNote& n : notes) {
        auto* note = new Fl_Box(unitsX(n.x), unitsY(n.y), unitsX(n.w), unitsY(n.h), n.text);
        note->labelsize(12);
        note->align(FL_ALIGN_INSIDE | FL_ALIGN_CENTER);
    }
    p->win_->end();
    p->win_->set_non_modal();
    p->win_->show();
    // Draw now: the operation that opened the panel dispatches no events
    // until it is done. FLTK draws a new window only once it has seen its
    // first expose event, which the sync brings in when no window manager
    // stands between (otherwise a later step takes it).
    XSync(xDisplay(), False);
    p->takeExposeEvents();
    Fl::flush();
    return p;
}

PanelWindow::~PanelWindow() {
    if (!win_) return;
    win_->hide();
    delete win_;
    XFlush(xDisplay());
}

int PanelWindow::clientWidth() const { return win_->w(); }
int PanelWindow::clientHeight() const { return win_->h(); }

bool PanelWindow::createBar(int x, int y, int w, int h, int range) {
    if (w <= 0 || h <= 0) return false;
    destroyBar();
    win_->begin();
    bar_ = new Fl_Progress(x, y, w, h);
    win_->end();
    bar_->color(FL_WHITE);
    bar_->selection_color(FL_BLUE);
    range_ = range > 0 ? range : 1;
    bar_->minimum(0);
    bar_->maximum(static_cast<float>(range_));
    bar_->value(0);
    position_ = 0;
    shownPixels_ = 0;
    win_->redraw();
    Fl::flush();
    return true;
}

void PanelWindow::destroyBar() {
    if (!bar_) return;
    win_->remove(bar_);
    delete bar_;
    bar_ = nullptr;
    win_->redraw();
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
    const int pixels = static_cast<int>(static_cast<long long>(position_) * (bar_->w() - 2) / range_);
    takeExposeEvents();
    if (pixels != shownPixels_) {
        shownPixels_ = pixels;
        bar_->value(static_cast<float>(position_));
    }
    Fl::flush();
}

}  // namespace platform
