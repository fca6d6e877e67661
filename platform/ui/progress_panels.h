// Small panels that say what a long operation is doing: a caption, a
// one-line description, fixed notes, and optionally a progress bar. A panel
// lies in its program window's menu bar, right of the menu titles, so it is
// on the window's monitor wherever the window manager put the window, and
// it never covers the drawing area below the bar, whose pictures the tests
// draw and time. Panels are drawn at once when opened and the bar is redrawn
// as it advances, without dispatching any input, so a long operation can
// show its progress while it runs and keeps the keyboard for its own Escape
// checks.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ws/widgets.h"

class Fl_Box;
class Fl_Progress;
class Fl_Window;

namespace platform {

class ProgramWindow;

// The busy cursor on the window while wait is true, the arrow otherwise.
void showWaitCursor(ProgramWindow& window, bool wait);

// The FLTK panel behind platform::ProgressPanel (platform/ws/widgets.h).
class PanelWindow final : public ProgressPanel {
public:
    // A panel in the owner's menu bar (along the owner's top edge when it
    // has none): the caption, the description in a framed white box, then
    // the notes, each clipped where the window ends. Its X window is named
    // by the caption. Null when no window can be made.
    static std::unique_ptr<PanelWindow> open(ProgramWindow& owner, const char* caption, const char* description,
                                             const std::vector<std::string>& notes);
    ~PanelWindow() override;
    PanelWindow(const PanelWindow&) = delete;
    PanelWindow& operator=(const PanelWindow&) = delete;

    // Adds a progress bar with the range 0 .. range between the description
    // and the notes; false when it cannot be made.
    bool createBar(int range) override;
    void destroyBar() override;
    bool hasBar() const override { return bar_ != nullptr; }
    void setStep(int step) override { step_ = step; }
    // Advances the bar by the step, wrapping to 0 past the range, and
    // redraws it when its filled part has grown by a pixel; also repaints
    // whatever of the panel another window has uncovered.
    void stepIt() override;
    int position() const override { return position_; }

private:
    PanelWindow() = default;
    void layOut();
    void takeExposeEvents();
    ProgramWindow* owner_ = nullptr;
    Fl_Window* win_ = nullptr;
    Fl_Box* caption_ = nullptr;
    Fl_Box* description_ = nullptr;
    std::vector<Fl_Box*> notes_;
    Fl_Progress* bar_ = nullptr;
    std::string captionText_, descriptionText_;
    std::vector<std::string> noteTexts_;
    int range_ = 100, step_ = 10, position_ = 0, shownPixels_ = -1;
};

}  // namespace platform
