/*
 * Plays a scripted run without a display: the public fields of NullWindowSystem are the script,
 * the counters behind them decide when an entry takes effect, and the windows write to the
 * system's log. A close is split in two, since requestClose sets flags alone and the handler waits
 * for dispatchPending. Window and system point at each other: the window holds a reference to the
 * system, which must outlive it, and the system holds a plain pointer that the window's destructor
 * clears.
 */
#include "platform/null/null_window_system.h"

#include <cstdio>

namespace platform::null {

namespace {

std::string boxName(Buttons buttons) {
    switch (buttons) {
        case Buttons::Ok: return "Ok";
        case Buttons::OkCancel: return "OkCancel";
        case Buttons::YesNo: return "YesNo";
    }
    return "?";
}

std::string answerName(Answer a) {
    switch (a) {
        case Answer::Ok: return "Ok";
        case Answer::Cancel: return "Cancel";
        case Answer::Yes: return "Yes";
        case Answer::No: return "No";
    }
    return "?";
}

}  // namespace

NullWindow::NullWindow(NullWindowSystem& system, const ws::WindowRequest& request) : system_(system) {
    const ScreenFacts& s = system.screen;
    if (request.fullScreen) {
        placement_.x = s.x;
        placement_.y = s.y;
        placement_.width = s.width;
        placement_.height = s.height;
    } else {
        placement_.x = request.x;
        placement_.y = request.y;
        placement_.width = request.width;
        placement_.height = request.height;
    }
    // The far edges in desktop coordinates, not the sizes: a 1024-wide monitor at x 100 gives
    // 1124.
    placement_.screenWidth = s.x + s.width;
    placement_.screenHeight = s.y + s.height;
    // Worked out for both branches, so a windowed request that matches the monitor exactly counts
    // as well.
    placement_.coversMonitor = placement_.x == s.x && placement_.y == s.y && placement_.width == s.width &&
                               placement_.height == s.height;
}

NullWindow::~NullWindow() { system_.forget(this); }

void NullWindow::show() { system_.log_.add("show"); }
void NullWindow::waitUntilMapped() { system_.log_.add("waitUntilMapped"); }
void NullWindow::setCaption(const char* caption) { system_.log_.add(std::string("setCaption ") + caption); }
void NullWindow::setCursorHidden(bool hidden) { system_.log_.add(hidden ? "hideCursor" : "showCursor"); }

void NullWindow::requestClose() {
    // closeRequested_ stays set, while closeToDispatch_ is used up by the one dispatch that runs
    // the handler.
    closeRequested_ = true;
    closeToDispatch_ = true;
}

void NullWindow::beginTimedSpan() { system_.log_.add("beginTimedSpan"); }

support::ViewFault NullWindow::endTimedSpan() {
    system_.log_.add("endTimedSpan");
    ++spansEnded_;
    ++system_.spansEnded_;
    support::ViewFault fault = support::ViewFault::none;
    // The script goes by the system's count, which runs on across windows; the window's own count
    // serves spansEnded().
    if (system_.spansEnded_ == system_.faultSpan) {
        fault = system_.faultOfSpan;
        viewFaultSeen_ = true;
    }
    if (system_.spansEnded_ == system_.closeAfterSpans) requestClose();
    return fault;
}

NullWindowSystem::NullWindowSystem() {
    screen.width = 1024;
    screen.height = 768;
    screen.depth = 24;
    screen.bitsPerPixel = 32;
    screen.refreshHz = 60;
}

ScreenFacts NullWindowSystem::screenFacts() {
    log_.add("screenFacts");
    return screen;
}

std::unique_ptr<ws::MainWindow> NullWindowSystem::openWindow(const ws::WindowRequest& request) {
    auto window = std::make_unique<NullWindow>(*this, request);
    char text[160];
    std::snprintf(text, sizeof text, "openWindow %dx%d%s \"%s\"", window->width(), window->height(),
                  request.fullScreen ? " fullScreen" : "", request.caption ? request.caption : "");
    log_.add(text);
    window_ = window.get();
    return window;
}

int16_t NullWindowSystem::escapeKeyState() {
    log_.add("escapeKeyState");
    // Compared before the poll is counted, so 2 lets polls one and two return 0 and the third
    // return 1; the state then stays changed.
    if (escapeAfterPolls >= 0 && escapePolls_ == escapeAfterPolls) ++escapeState_;
    ++escapePolls_;
    return escapeState_;
}

int16_t NullWindowSystem::escapeKeyStateFromServer() {
    log_.add("escapeKeyStateFromServer");
    return escapeState_;
}

bool NullWindowSystem::eventsPending() { return window_ && window_->closeToDispatch_; }

void NullWindowSystem::dispatchPending() {
    if (!window_ || !window_->closeToDispatch_) return;
    // Cleared before the handler runs, so a dispatch made from inside it does not run it again.
    window_->closeToDispatch_ = false;
    log_.add("close");
    if (window_->closeHandler_) window_->closeHandler_();
}

void NullWindowSystem::waitAndDispatch() {
    log_.add("waitAndDispatch");
    dispatchPending();
}

Answer NullWindowSystem::messageBox(const char* caption, const char* text, Buttons buttons, Icon) {
    Answer a = buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    if (!answers.empty()) {
        a = answers.front();
        answers.pop_front();
    }
    (void)text;
    log_.add("messageBox " + boxName(buttons) + " \"" + (caption ? caption : "") + "\" -> " + answerName(a));
    return a;
}

void NullWindowSystem::dismissMessageBoxes() { log_.add("dismissMessageBoxes"); }

void NullWindowSystem::sync() { log_.add("sync"); }

int NullWindowSystem::endStatus(const char*, const ws::MainWindow* window, int status) {
    // A view fault replaces a status of 0 alone: 1 stays 1 with or without one.
    const bool notShown = status == 4 || (status == 0 && window && window->viewFaultSeen());
    return notShown ? 4 : status;
}

void NullWindowSystem::forget(NullWindow* window) {
    // An older window going away must not clear the pointer to a newer one.
    if (window_ == window) window_ = nullptr;
}

}  // namespace platform::null
