// A window system with no display: windows of the size asked, an Escape key
// and close requests that a test scripts, message boxes that answer from a
// list, and every call written to a CallLog. The logic tests run a
// program's whole sequence (set-up, timed spans, completion reads, log)
// against it.
#pragma once
#include <deque>
#include <memory>

#include "platform/null/call_log.h"
#include "platform/ws/window_system.h"

namespace platform::null {

class NullWindowSystem;

class NullWindow final : public ws::MainWindow {
public:
    NullWindow(NullWindowSystem& system, const ws::WindowRequest& request);
    ~NullWindow() override;

    int width() const override { return placement_.width; }
    int height() const override { return placement_.height; }
    void show() override;
    void waitUntilMapped() override;
    void setCaption(const char* caption) override;
    void setCursorHidden(bool hidden) override;
    void onClose(std::function<void()> handler) override { closeHandler_ = std::move(handler); }
    bool closeRequested() const override { return closeRequested_; }
    bool closePending() const override { return closeRequested_ && !closeHandled_; }
    bool destroyed() const override { return false; }
    const WindowPlacement& placement() const override { return placement_; }
    void beginTimedSpan() override;
    support::ViewFault endTimedSpan() override;
    bool viewFaultSeen() const override { return viewFaultSeen_; }

    // The window is asked to close: the handler runs at the next dispatch.
    void requestClose();
    // Marks the close request acted on (what the program's handler does
    // through its own state; closePending is then false).
    void closeHandled() { closeHandled_ = true; }
    int spansEnded() const { return spansEnded_; }

private:
    friend class NullWindowSystem;
    NullWindowSystem& system_;
    WindowPlacement placement_;
    std::function<void()> closeHandler_;
    bool closeRequested_ = false;
    bool closeHandled_ = false;
    bool closeToDispatch_ = false;
    bool viewFaultSeen_ = false;
    int spansEnded_ = 0;
};

class NullWindowSystem final : public ws::WindowSystem {
public:
    NullWindowSystem();

    // The script of a run.
    ScreenFacts screen;                      // what screenFacts() gives (1024 x 768 x 24 by default)
    long escapeAfterPolls = -1;              // Escape goes down at this poll (0 = the first), -1 never
    int closeAfterSpans = -1;                // the window is asked to close when this many spans ended
    int faultSpan = -1;                      // this span (1 = the first) ends with faultOfSpan
    support::ViewFault faultOfSpan = support::ViewFault::covered;
    std::deque<Answer> answers;              // what the message boxes answer; Ok (or Yes) when empty

    CallLog& log() { return log_; }
    const CallLog& log() const { return log_; }
    // The last window made (owned by the program), or nullptr.
    NullWindow* window() const { return window_; }

    const char* name() const override { return "null"; }
    ScreenFacts screenFacts() override;
    std::unique_ptr<ws::MainWindow> openWindow(const ws::WindowRequest& request) override;
    int16_t escapeKeyState() override;
    int16_t escapeKeyStateFromServer() override;
    bool eventsPending() override;
    void dispatchPending() override;
    void waitAndDispatch() override;
    unsigned long errorCount() override { return 0; }
    std::string firstErrorText() override { return {}; }
    void sync() override;
    Answer messageBox(const char* caption, const char* text, Buttons buttons, Icon icon) override;
    void dismissMessageBoxes() override;
    int endStatus(const char* program, const ws::MainWindow* window, int status) override;

private:
    friend class NullWindow;
    void forget(NullWindow* window);
    CallLog log_;
    NullWindow* window_ = nullptr;
    long escapePolls_ = 0;
    int16_t escapeState_ = 0;
    int spansEnded_ = 0;
};

}  // namespace platform::null
