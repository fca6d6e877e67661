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
#include "platform/ws/widgets.h"

class Fl_Window;
class Fl_Widget;
class Fl_RGB_Image;

namespace platform {

// The FLTK dialog behind platform::Dialog (platform/ws/widgets.h).
class DialogWindow final : public Dialog {
public:
    // A dialog of width x height dialog units, centred on the screen. The
    // display must be open.
    DialogWindow(const char* caption, int width, int height);
    ~DialogWindow() override;
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    // Controls; positions and sizes in dialog units.
    void addText(const std::string& text, int x, int y, int w, int h, TextAlign align = TextAlign::Left) override;
    // tabStops in dialog units from the list's left edge.
    void addList(int id, int x, int y, int w, int h, const std::vector<int>& tabStops = {},
                 bool verticalScroll = true) override;
    void addListLine(int id, const std::string& text) override;
    void selectListLine(int id, int index) override;
    int listSelection(int id) const override;  // -1 when nothing is selected
    int listLineCount(int id) const override;
    // A drop-down list; h is the height of its closed box.
    void addCombo(int id, int x, int y, int w, int h) override;
    void addComboEntry(int id, const std::string& text) override;
    void setComboSelection(int id, int index) override;
    int comboSelection(int id) const override;
    void addCheckBox(int id, int x, int y, int w, int h) override;
    void setChecked(int id, bool checked) override;
    bool checked(int id) const override;
    // The default button also answers the Enter key.
    void addButton(int id, const char* label, int x, int y, int w, int h, bool defaultButton = false) override;
    // A w x h picture of 3-byte RGB pixels (copied), at x, y dialog units.
    void addPicture(const unsigned char* rgb, int w, int h, int x, int y) override;

    void onCommand(CommandHandler handler) override { handler_ = std::move(handler); }

    // Shows the dialog above the program's window and gives it the input
    // focus; returns at once.
    void showModeless() override;
    // Shows the dialog, lets only it take input, and waits until endDialog
    // is called (returns its result) or abandon() turns true (returns -1).
    int runModal(const std::function<bool()>& abandon) override;
    void endDialog(int result) override;

    Window xid() const;
    bool shown() const;
    const DialogUnits& units() const override { return units_; }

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
