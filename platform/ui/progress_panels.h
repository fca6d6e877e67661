// Small panel windows that say what a long operation is doing: a caption,
// a one-line description, fixed notes, and optionally a progress bar. They
// are drawn at once when opened and the bar is redrawn as it advances,
// without dispatching any input, so a long operation can show its progress
// while it runs and keeps the keyboard for its own Escape checks.
#pragma once
#include <memory>
#include <string>
#include <vector>

class Fl_Window;
class Fl_Progress;

namespace platform {

class ProgramWindow;

// The busy cursor on the window while wait is true, the arrow otherwise.
void showWaitCursor(ProgramWindow& window, bool wait);

struct PanelNote {
    const char* text;
    int x, y, w, h;  // dialog units
};

class PanelWindow {
public:
    // A panel at (x, y) with the size w x h in dialog units (the average
    // character is 4 units wide and 8 high), its description in a framed
    // line at (5, 20) 240 x 10 and its notes centred where given. Null when
    // no window can be made.
    static std::unique_ptr<PanelWindow> open(const char* caption, const char* description,
                                             const std::vector<PanelNote>& notes, int x, int y, int w, int h);
    ~PanelWindow();
    PanelWindow(const PanelWindow&) = delete;
    PanelWindow& operator=(const PanelWindow&) = delete;

    // Client rectangle in pixels (left and top are 0).
    int clientWidth() const;
    int clientHeight() const;
    // Adds a progress bar at (x, y) of w x h pixels with the range 0 .. range;
    // false when it cannot be made.
    bool createBar(int x, int y, int w, int h, int range);
    void destroyBar();
    bool hasBar() const { return bar_ != nullptr; }
    void setStep(int step) { step_ = step; }
    // Advances the bar by the step, wrapping to 0 past the range, and
    // redraws it when its filled part has grown by a pixel.
    void stepIt();
    int position() const { return position_; }

private:
    PanelWindow() = default;
    void takeExposeEvents();
    Fl_Window* win_ = nullptr;
    Fl_Progress* bar_ = nullptr;
    std::string caption_, description_;
    int range_ = 100, step_ = 10, position_ = 0, shownPixels_ = -1;
};

}  // namespace platform
