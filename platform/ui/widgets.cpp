/*
 * Puts the FLTK menu bar, panels, dialogs and file chooser behind the ws::Widgets interface, and
 * paints pictures off screen into plain RGB bytes. Methods that take a main window first cast it
 * to ProgramWindow; for another kind of window they do nothing, or return null where a panel was
 * asked for. The rest need no window.
 */
#include "platform/ui/widgets.h"

#include <FL/Fl_Device.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/fl_draw.H>

#include "platform/ui/dialog_window.h"
#include "platform/ui/menu_bar.h"
#include "platform/ui/progress_panels.h"
#include "platform/x11/window.h"

namespace platform::ui {

namespace {

// Drawing on the current FLTK surface.
class FltkCanvas final : public PictureCanvas {
public:
    // Font, colour and line style are FLTK's own drawing state, not kept here, so each stays in
    // force until set again; set the font before measuring or drawing text.
    void setFontSize(int size) override { fl_font(FL_HELVETICA, size); }
    int lineHeight() override { return fl_height(); }
    int textWidth(const char* text) override { return static_cast<int>(fl_width(text)); }
    void setColour(uint32_t rgb) override {
        // Each cast keeps the low 8 bits: 0x204060 gives red 0x20, green 0x40 and blue 0x60, and
        // bits above the lowest 24 are ignored.
        fl_color(static_cast<uchar>(rgb >> 16), static_cast<uchar>(rgb >> 8), static_cast<uchar>(rgb));
    }
    void setLineStyle(bool dashed, int width) override { fl_line_style(dashed ? FL_DASH : FL_SOLID, width); }
    void line(int x1, int y1, int x2, int y2) override { fl_line(x1, y1, x2, y2); }
    void frameRect(int x, int y, int w, int h) override { fl_rect(x, y, w, h); }
    void fillRect(int x, int y, int w, int h) override { fl_rectf(x, y, w, h); }
    void fillEllipse(int x, int y, int w, int h) override { fl_pie(x, y, w, h, 0, 360); }
    // y is the baseline of the text, not its top.
    void text(const char* text, int x, int y) override { fl_draw(text, x, y); }
};

// The windows these widgets go on are the X11 back end's.
ProgramWindow* programWindow(ws::MainWindow& window) { return dynamic_cast<ProgramWindow*>(&window); }

class FltkWidgets final : public ws::Widgets {
public:
    void addMenuBar(ws::MainWindow& window, const std::vector<MenuPopup>& popups,
                    std::function<void(int)> onCommand) override {
        // The platform:: prefix is needed, as the bare name would find this method instead of the
        // free function.
        if (ProgramWindow* w = programWindow(window)) platform::addMenuBar(*w, popups, std::move(onCommand));
    }

    std::unique_ptr<ProgressPanel> openPanel(ws::MainWindow& owner, const char* caption, const char* description,
                                             const std::vector<std::string>& notes) override {
        ProgramWindow* w = programWindow(owner);
        if (!w) return nullptr;
        return PanelWindow::open(*w, caption, description, notes);
    }

    void showWaitCursor(ws::MainWindow& window, bool wait) override {
        if (ProgramWindow* w = programWindow(window)) platform::showWaitCursor(*w, wait);
    }

    std::unique_ptr<Dialog> makeDialog(const char* caption, int width, int height) override {
        return std::make_unique<DialogWindow>(caption, width, height);
    }

    bool chooseFile(const char* title, const char* filter, const std::string& startDirectory, std::string& chosen,
                    const std::function<bool()>& abandon) override {
        return platform::chooseFile(title, filter, startDirectory, chosen, abandon);
    }

    // Returns width * height * 3 bytes, row by row without padding, or an empty vector when no
    // usable image came back. draw runs before this returns.
    std::vector<unsigned char> drawPicture(int width, int height,
                                           const std::function<void(PictureCanvas&)>& draw) override {
        std::vector<unsigned char> rgb;
        // Declared outside the block because the pixels are read after the surface is gone.
        std::unique_ptr<Fl_RGB_Image> image;
        {
            Fl_Image_Surface surface(width, height);
            surface.set_current();
            FltkCanvas canvas;
            draw(canvas);
            // The line style would otherwise carry over from the picture into later drawing.
            fl_line_style(0);
            image.reset(surface.image());
            // Drawing goes back to the display before the surface is destroyed at the end of the
            // block, so FLTK is not left with a dead surface as its current one.
            Fl_Display_Device::display_device()->set_current();
        }
        if (!image || image->w() != width || image->h() != height || image->d() < 3) return rgb;
        const auto* data = reinterpret_cast<const unsigned char*>(image->data()[0]);
        const int depth = image->d();
        // An ld() of 0 means tightly packed rows. At width 10 and depth 4 a row is then 40 bytes,
        // so pixel (3, 2) is read from byte 92 and written to byte 69.
        const int stride = image->ld() ? image->ld() : width * depth;
        rgb.resize(static_cast<size_t>(width) * height * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < 3; ++k)
                    rgb[(static_cast<size_t>(y) * width + x) * 3 + k] = data[y * stride + x * depth + k];
        return rgb;
    }
};

}  // namespace

// Built on the first call and kept until the program exits; callers do not own it.
ws::Widgets& widgets() {
    static FltkWidgets instance;
    return instance;
}

}  // namespace platform::ui
