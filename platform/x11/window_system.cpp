#include "platform/x11/window_system.h"

#include "platform/ui/message_box.h"
#include "platform/x11/display.h"
#include "platform/x11/window.h"

namespace platform::x11 {

namespace {

class X11WindowSystem final : public ws::WindowSystem {
public:
    const char* name() const override { return "x11"; }
    ScreenFacts screenFacts() override { return platform::screenFacts(); }

    std::unique_ptr<ws::MainWindow> openWindow(const ws::WindowRequest& r) override {
        auto window = std::make_unique<ProgramWindow>(r.x, r.y, r.width, r.height, r.caption);
        if (r.screen >= 0) window->setScreen(r.screen);
        if (r.className) window->setClassName(r.className);
        if (r.fullScreen) window->requestFullScreen();
        if (r.borderless) window->setBorderless();
        if (r.blackBackground) window->setBlackBackground();
        if (r.iconRgb && r.iconSize > 0) window->setIcon(r.iconRgb, r.iconSize, r.iconSize);
        return window;
    }

    int16_t escapeKeyState() override { return platform::escapeKeyState(); }
    int16_t escapeKeyStateFromServer() override { return platform::escapeKeyStateFromServer(); }
    bool eventsPending() override { return platform::eventsPending(); }
    void dispatchPending() override { platform::dispatchPending(); }
    void waitAndDispatch() override { platform::waitAndDispatch(); }
    unsigned long errorCount() override { return xErrorCount(); }
    std::string firstErrorText() override { return firstXErrorText(); }
    void sync() override {
        if (Display* d = xDisplay()) XSync(d, False);
    }
    Answer messageBox(const char* caption, const char* text, Buttons buttons, Icon icon) override {
        return platform::messageBox(caption, text, buttons, icon);
    }
    void dismissMessageBoxes() override { platform::dismissMessageBoxes(); }
    int endStatus(const char* program, const ws::MainWindow* window, int status) override {
        return runEndStatus(program, window, status);
    }
};

}  // namespace

std::unique_ptr<ws::WindowSystem> openWindowSystem() {
    if (!openDisplay()) return nullptr;
    return std::make_unique<X11WindowSystem>();
}

}  // namespace platform::x11
