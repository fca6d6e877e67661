// Dialog windows laid out in dialog units: texts, list boxes with tab
// stops, drop-down lists, tick boxes, push buttons and a picture, each
// control known by its id. Control activity reaches one command handler as
// (control id, notification code); asking to close the dialog (the window
// manager's close button, Escape) arrives as the Cancel id with the click
// code. A dialog is shown modeless, or modal until endDialog.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "platform/ui/dialog_units.h"

class Fl_Window;
class Fl_Widget;
class Fl_RGB_Image;

namespace platform {

constexpr int kNotifyClicked = 0;
constexpr int kNotifySelectionChange = 1;
constexpr int kNotifyDoubleClick = 2;
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

enum class TextAlign { Left, Centre };

class DialogWindow {
public:
    using CommandHandler = std::function<void(int id, int code)>;

    // A dialog of width x height dialog units, centred on the screen. The
    // display must be open.
    DialogWindow(const char* caption, int width, int height);
    ~DialogWindow();
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    // Controls; positions and sizes in dialog units.
    void addText(const std::string& text, int x, int y, int w, int h, TextAlign align = TextAlign::Left);
    // tabStops in dialog units from the list's left edge.
    void addList(int id, int x, int y, int w, int h, const std::vector<int>& tabStops = {},
                 bool verticalScroll = true);
    void addListLine(int id, const std::string& text);
    void selectListLine(int id, int index);
    int listSelection(int id) const;  // -1 when nothing is selected
    int listLineCount(int id) const;
    // A drop-down list; h is the height of its closed box.
    void addCombo(int id, int x, int y, int w, int h);
    void addComboEntry(int id, const std::string& text);
    void setComboSelection(int id, int index);
    int comboSelection(int id) const;
    void addCheckBox(int id, int x, int y, int w, int h);
    void setChecked(int id, bool checked);
    bool checked(int id) const;
    // The default button also answers the Enter key.
    void addButton(int id, const char* label, int x, int y, int w, int h, bool defaultButton = false);
    // A w x h picture of 3-byte RGB pixels (copied), at x, y dialog units.
    void addPicture(const unsigned char* rgb, int w, int h, int x, int y);

    void onCommand(CommandHandler handler) { handler_ = std::move(handler); }

    // Shows the dialog above the program's window and gives it the input
    // focus; returns at once.
    void showModeless();
    // Shows the dialog, lets only it take input, and waits until endDialog
    // is called (returns its result) or abandon() turns true (returns -1).
    int runModal(const std::function<bool()>& abandon);
    void endDialog(int result);

    Window xid() const;
    bool shown() const;
    const DialogUnits& units() const { return units_; }

private:
    struct Control {
        int id;
        Fl_Widget* widget;
    };
    Fl_Widget* find(int id) const;
    void add(int id, Fl_Widget* w);
    static void onWidget(Fl_Widget* w, void* data);
    static void onWindow(Fl_Widget* w, void* data);
    void send(int id, int code);

    Fl_Window* win_ = nullptr;
    DialogUnits units_;
    std::string caption_;
    std::vector<Control> controls_;
    std::vector<std::unique_ptr<int[]>> columnWidths_;
    std::vector<std::unique_ptr<std::string>> texts_;
    std::vector<std::unique_ptr<Fl_RGB_Image>> pictures_;
    CommandHandler handler_;
    bool ended_ = false;
    int result_ = -1;
};

}  // namespace platform

namespace platform {

// The file chooser: files matching filter ("Name (*.ext)") in startDirectory;
// the chosen path in chosen, false when none was chosen or abandon() turned
// true. It changes no directory of the process.
bool chooseFile(const char* title, const char* filter, const std::string& startDirectory, std::string& chosen,
                const std::function<bool()>& abandon);

}  // namespace platform
