// The widgets a program with a menu and dialogs uses on its window: the
// menu bar, small progress panels, the wait cursor, dialogs laid out in
// dialog units, the file chooser, and pictures drawn with lines and text
// (a chart) for a dialog to show. The FLTK back end is platform/ui
// (platform::ui::widgets()); nothing here includes a toolkit, so a
// program's driver can use these and be tested without a display.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dialog_units.h"
#include "platform/ui/menu_items.h"

namespace platform {

// What a long operation is doing, with an optional progress bar.
class ProgressPanel {
public:
    virtual ~ProgressPanel() = default;
    // Adds a bar with the range 0 .. range; false when it cannot be made.
    virtual bool createBar(int range) = 0;
    virtual void destroyBar() = 0;
    virtual bool hasBar() const = 0;
    virtual void setStep(int step) = 0;
    // Advances the bar by the step, wrapping to 0 past the range.
    virtual void stepIt() = 0;
    virtual int position() const = 0;
};

// Dialog notifications and the ids of OK and Cancel.
constexpr int kNotifyClicked = 0;
constexpr int kNotifySelectionChange = 1;
constexpr int kNotifyDoubleClick = 2;
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

enum class TextAlign { Left, Centre };

// A dialog of controls known by their ids; positions and sizes in dialog
// units. Control activity reaches one command handler as (control id,
// notification code); asking to close the dialog (the window manager's
// close button, Escape) arrives as the Cancel id with the click code.
class Dialog {
public:
    using CommandHandler = std::function<void(int id, int code)>;
    virtual ~Dialog() = default;

    virtual void addText(const std::string& text, int x, int y, int w, int h, TextAlign align = TextAlign::Left) = 0;
    // tabStops in dialog units from the list's left edge.
    virtual void addList(int id, int x, int y, int w, int h, const std::vector<int>& tabStops = {},
                         bool verticalScroll = true) = 0;
    virtual void addListLine(int id, const std::string& text) = 0;
    virtual void selectListLine(int id, int index) = 0;
    virtual int listSelection(int id) const = 0;  // -1 when nothing is selected
    virtual int listLineCount(int id) const = 0;
    // A drop-down list; h is the height of its closed box.
    virtual void addCombo(int id, int x, int y, int w, int h) = 0;
    virtual void addComboEntry(int id, const std::string& text) = 0;
    virtual void setComboSelection(int id, int index) = 0;
    virtual int comboSelection(int id) const = 0;
    virtual void addCheckBox(int id, int x, int y, int w, int h) = 0;
    virtual void setChecked(int id, bool checked) = 0;
    virtual bool checked(int id) const = 0;
    // The default button also answers the Enter key.
    virtual void addButton(int id, const char* label, int x, int y, int w, int h, bool defaultButton = false) = 0;
    // A w x h picture of 3-byte RGB pixels (copied), at x, y dialog units.
    virtual void addPicture(const unsigned char* rgb, int w, int h, int x, int y) = 0;

    virtual void onCommand(CommandHandler handler) = 0;
    // Shows the dialog above the program's window with the input focus;
    // returns at once.
    virtual void showModeless() = 0;
    // Shows the dialog, lets only it take input, and waits until endDialog
    // is called (returns its result) or abandon() turns true (returns -1).
    virtual int runModal(const std::function<bool()>& abandon) = 0;
    virtual void endDialog(int result) = 0;
    // The dialog's units in pixels.
    virtual const DialogUnits& units() const = 0;
};

// Drawing into a picture: colours as 0xRRGGBB, pixels from the top left.
class PictureCanvas {
public:
    virtual ~PictureCanvas() = default;
    // The text font's size in pixels (a plain sans-serif face), and the
    // height of its lines and the width of a text in it.
    virtual void setFontSize(int size) = 0;
    virtual int lineHeight() = 0;
    virtual int textWidth(const char* text) = 0;
    virtual void setColour(uint32_t rgb) = 0;
    // Lines drawn from here on: solid or dashed, width pixels wide.
    virtual void setLineStyle(bool dashed, int width) = 0;
    virtual void line(int x1, int y1, int x2, int y2) = 0;
    virtual void frameRect(int x, int y, int w, int h) = 0;
    virtual void fillRect(int x, int y, int w, int h) = 0;
    // A filled circle in the w x h box at (x, y).
    virtual void fillEllipse(int x, int y, int w, int h) = 0;
    // Text with the left end of its baseline at (x, y).
    virtual void text(const char* text, int x, int y) = 0;
};

namespace ws {

class MainWindow;

class Widgets {
public:
    virtual ~Widgets() = default;

    // Adds a menu bar along the top of the window (before show()); the
    // window's drawing area, width() and height() are then the part below
    // it. A picked item calls onCommand with its command. The labels must
    // outlive the window.
    virtual void addMenuBar(MainWindow& window, const std::vector<MenuPopup>& popups,
                            std::function<void(int)> onCommand) = 0;
    // A panel with the caption, the description and the notes, drawn at
    // once, beside the window's drawing area (in its menu bar); null when it
    // cannot be made.
    virtual std::unique_ptr<ProgressPanel> openPanel(MainWindow& owner, const char* caption, const char* description,
                                                     const std::vector<std::string>& notes) = 0;
    // The busy cursor on the window while wait is true, the arrow otherwise.
    virtual void showWaitCursor(MainWindow& window, bool wait) = 0;
    // A dialog of width x height dialog units, centred on the primary monitor.
    virtual std::unique_ptr<Dialog> makeDialog(const char* caption, int width, int height) = 0;
    // The file chooser: files matching filter ("Name (*.ext)") in
    // startDirectory; the chosen path in chosen, false when none was
    // chosen or abandon() turned true. It changes no directory of the
    // process.
    virtual bool chooseFile(const char* title, const char* filter, const std::string& startDirectory,
                            std::string& chosen, const std::function<bool()>& abandon) = 0;
    // A width x height picture drawn by draw, as 3-byte RGB pixels row by
    // row from the top; empty when it cannot be made.
    virtual std::vector<unsigned char> drawPicture(int width, int height,
                                                   const std::function<void(PictureCanvas&)>& draw) = 0;
};

}  // namespace ws
}  // namespace platform
