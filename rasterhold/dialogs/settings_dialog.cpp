// The modeless settings dialog and the modal help dialogs.
#include "platform/process/signals.h"
#include "rasterhold/dialogs/dialog_model.h"
#include "rasterhold/dialogs/dialogs.h"
#include "rasterhold/dialogs/generic_icon.h"

namespace rasterhold {

namespace {

// Passes a control's notification on to applySettingsCommand together with the current tick and
// size choice. Both are read from the dialog before the call. When the result is true,
// showCurrentDialog destroys the dialog d points to and builds another, so d must not be used
// after it.
void onSettingsCommand(RasterholdState& s, int id, int code) {
    platform::Dialog* d = s.currentDialog.get();
    if (!d) return;
    if (applySettingsCommand(s, id, code, d->checked(kTickWriteThrough), d->comboSelection(kComboMaxSize)))
        showCurrentDialog(s);
}

// The controls of the settings dialog, in dialog units.
void addSettingsControls(platform::Dialog& d) {
    d.addList(kListSystem, 5, 1, 290, 29);
    d.addList(kListMemory, 5, 35, 160, 145, {120, 130, 140});
    d.addList(kListScreen, 5, 187, 195, 10, {}, false);
    d.addText("Maximum Image MBytes", 193, 58, 100, 8);
    d.addCombo(kComboMaxSize, 215, 70, 40, 12);
    const char* warning[] = {"WARNING: Default maximum size ",   "might lead to long running times",
                             "due to paging activity. Try this",  "before selecting a larger size.",
                             "Also ensure that the page file size", "is at least three times that of the",
                             "maximum image size."};
    // The seven lines are 10 units apart, from y = 90 to y = 150, which leaves them above the
    // write-through row at 165.
    for (int i = 0; i < 7; ++i) d.addText(warning[i], 175, 90 + 10 * i, 120, 8);
    d.addText("FILE_FLAG_WRITE_THROUGH", 170, 165, 120, 8);
    d.addCheckBox(kTickWriteThrough, 275, 164, 11, 10);
    d.addButton(kButtonRunTests, "RunTests", 215, 180, 40, 14);
    d.addButton(kButtonExit, "Exit", 255, 180, 40, 14);
}

// What the dialog shows of the machine, the memory and the settings.
void fillSettingsControls(const RasterholdState& s, platform::Dialog& d) {
    for (const std::string& line : systemListLines(s)) d.addListLine(kListSystem, line);
    d.addListLine(kListScreen, s.screenLine);
    for (const std::string& line : memoryListLines(s)) d.addListLine(kListMemory, line);
    for (const std::string& entry : maxSizeEntries()) d.addComboEntry(kComboMaxSize, entry);
    // The combo's entries have to be in place before one is selected. A ladderEnd of 13 selects
    // position 9, the last of the ten.
    d.setComboSelection(kComboMaxSize, maxSizeSelection(s.settings.ladderEnd));
    d.setChecked(kTickWriteThrough, s.settings.writeThrough);
}

}  // namespace

bool modalAbandoned(const RasterholdState& s) {
    // A missing window counts as ending, and that test must come before closeRequested, which
    // needs the window.
    return s.stopFlag || platform::terminationSignal() || !s.window || s.window->closeRequested();
}

void destroyCurrentDialog(RasterholdState& s) { s.currentDialog.reset(); }

void showCurrentDialog(RasterholdState& s) {
    // The old dialog goes first, even when the missing window or widgets then prevent a new one;
    // currentDialog is null in that case.
    destroyCurrentDialog(s);
    if (!s.window || !s.widgets) return;
    std::unique_ptr<platform::Dialog> d =
        s.widgets->makeDialog("  Tarrowby's BMP Save/Load/Move/Edit Benchmark", 300, 212);
    // Controls are created before they are filled, since the filling refers to them by id.
    addSettingsControls(*d);
    fillSettingsControls(s, *d);
    // The handler keeps a reference to s, so the state has to outlive the dialog it owns.
    d->onCommand([&s](int id, int code) { onSettingsCommand(s, id, code); });
    // Stored before it is shown, because onSettingsCommand finds the dialog through currentDialog
    // and ignores notifications while that is null.
    s.currentDialog = std::move(d);
    s.currentDialog->showModeless();
}

void runHelpDialog(RasterholdState& s, int command) {
    const HelpDialogText* text = helpDialogFor(command);
    // A command without a help text shows nothing.
    if (!text || !s.window || !s.widgets) return;
    const std::unique_ptr<platform::Dialog> dialog = s.widgets->makeDialog(text->caption, text->width, text->height);
    platform::Dialog& d = *dialog;
    const std::vector<DialogRect> places = helpTextPlaces(*text);
    // helpTextPlaces returns one rectangle for each text line, so i is valid for both vectors.
    for (size_t i = 0; i < places.size(); ++i) {
        const DialogRect& r = places[i];
        d.addText(text->lines[i], r.x, r.y, r.w, r.h,
                  text->centred ? platform::TextAlign::Centre : platform::TextAlign::Left);
    }
    if (text->icon) {
        const std::vector<uint8_t> icon = genericIcon();
        d.addPicture(icon.data(), kIconSize, kIconSize, 5, 4);
    }
    const DialogRect ok = helpOkPlace(*text);
    d.addButton(platform::kIdOk, "OK", ok.x, ok.y, ok.w, ok.h, true);
    // Only OK ends the dialog.
    d.onCommand([&d](int id, int) {
        if (id == platform::kIdOk) d.endDialog(platform::kIdOk);
    });
    // Blocks until OK ends the dialog or modalAbandoned reports that the program is ending; the
    // dialog is destroyed on return.
    d.runModal([&s] { return modalAbandoned(s); });
}

}  // namespace rasterhold
