/*
 * Puts up a modal window with a mark, a text and one or two buttons, and runs FLTK's event loop
 * inside the call until that window is hidden. The text is wrapped and measured first, because the
 * size of the box and the place of its buttons follow from it. The callbacks share one BoxState on
 * the caller's stack: each stores 0 or 1 and hides its window, which ends the loop. Only then is
 * the number turned into an Answer, according to the set of buttons.
 */
#include "platform/ui/message_box.h"

#include <algorithm>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include "platform/x11/display.h"
#include "platform/x11/window.h"

namespace platform {

namespace {

// Font and size serve both the measuring and the message's label; if the two differed, lines
// broken to fit could still overrun the box.
constexpr Fl_Font kTextFont = FL_HELVETICA;
constexpr int kTextSize = 14;
constexpr int kIconSide = 50;
constexpr int kMargin = 10;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 25;

// Breaks every line of text that would be wider than maxWidth pixels: at
// the last blank that fits, else inside the word.
std::string wrapText(const std::string& text, int maxWidth) {
    // fl_width measures in the current font, so the label's font must be set before the first
    // measurement.
    fl_font(kTextFont, kTextSize);
    std::string out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && fl_width(line.c_str()) > maxWidth) {
            // Starting at 1 takes at least one character off the line in each round, so the loop
            // ends even when a single character is wider than maxWidth.
            size_t fit = 1;
            while (fit < line.size() && fl_width(line.c_str(), static_cast<int>(fit + 1)) <= maxWidth) ++fit;
            // The search includes the character just past the fitting part, as a blank there is
            // dropped anyway. With "hello world" and fit 7 the cut is 5, leaving "hello" and
            // "world". A blank at index 0 is not used, since it would give an empty line.
            size_t cut = line.rfind(' ', fit);
            const bool atBlank = cut != std::string::npos && cut > 0;
            if (!atBlank) cut = fit;
            out += line.substr(0, cut);
            out += '\n';
            line.erase(0, atBlank ? cut + 1 : cut);
        }
        out += line;
        if (end == text.size()) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

// Starting at 0 means that a box hidden without any callback running still gives the Escape
// answer.
struct BoxState {
    int answer = 0;  // 0: the Escape answer, 1: the Enter answer
};

void onEscapeButton(Fl_Widget* w, void* data) {
    static_cast<BoxState*>(data)->answer = 0;
    w->window()->hide();
}

void onReturnButton(Fl_Widget* w, void* data) {
    static_cast<BoxState*>(data)->answer = 1;
    w->window()->hide();
}

// Escape or closing the box gives the Escape answer.
void onWindow(Fl_Widget* w, void* data) {
    static_cast<BoxState*>(data)->answer = 0;
    w->hide();
}

}  // namespace

Answer messageBox(const char* caption, const char* text, Buttons buttons, Icon icon) {
    // The box lies centred on the primary monitor and is never wider than
    // it: long lines are wrapped.
    const ScreenFacts monitor = screenFacts();
    // On a monitor 1920 wide this leaves 1920 - 50 - 40 = 1830 pixels for the text; the floor of
    // 100 keeps the limit positive on a very narrow one.
    const int maxTextWidth = std::max(100, monitor.width - kIconSide - 4 * kMargin);
    const std::string wrapped = wrapText(text ? text : "", maxTextWidth);
    fl_font(kTextFont, kTextSize);
    int textW = 0, textH = 0;
    fl_measure(wrapped.c_str(), textW, textH, 0);
    const int buttonCount = buttons == Buttons::Ok ? 1 : 2;
    // A text 300 wide needs 300 + 50 + 30 = 380; two buttons need at least 2 * 100 + 10 = 210,
    // however short the text.
    const int width = std::min(monitor.width, std::max(textW + kIconSide + 3 * kMargin,
                                                       buttonCount * (kButtonWidth + kMargin) + kMargin));
    const int height = std::min(monitor.height, std::max(textH, kIconSide) + kButtonHeight + 3 * kMargin);

    BoxState state;
    // The constructor opens the window as the current group, so the widgets made from here to
    // end() become its children.
    Fl_Window window(monitor.x + (monitor.width - width) / 2, monitor.y + (monitor.height - height) / 2, width,
                     height, caption);
    const char* mark = "i";
    switch (icon) {
        case Icon::Information: mark = "i"; break;
        case Icon::Warning: mark = "!"; break;
        case Icon::Error: mark = "X"; break;
        case Icon::Question: mark = "?"; break;
    }
    Fl_Box iconBox(kMargin, kMargin, kIconSide, kIconSide, mark);
    iconBox.box(FL_THIN_UP_BOX);
    iconBox.labelfont(FL_TIMES_BOLD);
    iconBox.labelsize(34);
    iconBox.color(FL_WHITE);
    iconBox.labelcolor(FL_BLUE);
    Fl_Box message(kIconSide + 2 * kMargin, kMargin, width - kIconSide - 3 * kMargin,
                   std::max(textH, kIconSide));
    message.copy_label(wrapped.c_str());
    message.labelfont(kTextFont);
    message.labelsize(kTextSize);
    message.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_TOP);

    const int buttonY = height - kMargin - kButtonHeight;
    // The Enter answer sits on the right, the Escape answer left of it.
    const char* enterLabel = buttons == Buttons::YesNo ? "Yes" : "OK";
    const char* escapeLabel = buttons == Buttons::YesNo ? "No" : "Cancel";
    Fl_Return_Button enter(width - kMargin - kButtonWidth, buttonY, kButtonWidth, kButtonHeight, enterLabel);
    enter.callback(onReturnButton, &state);
    Fl_Button* escape = nullptr;
    if (buttonCount == 2) {
        // In a box 380 wide this button starts at 180 and the Enter button at 280.
        escape = new Fl_Button(width - 2 * (kMargin + kButtonWidth), buttonY, kButtonWidth, kButtonHeight,
                               escapeLabel);
        escape->callback(onEscapeButton, &state);
    }
    window.end();
    window.callback(onWindow, &state);
    // Must come before show(), which is when FLTK applies the modal state.
    window.set_modal();
    window.show();
    while (window.shown()) Fl::wait();
    // Deleted while the window still exists, so the button takes itself out of its parent first
    // and is not deleted again with it.
    delete escape;

    // With a single button the stored number is not looked at: closing the box answers Ok too.
    switch (buttons) {
        case Buttons::Ok: return Answer::Ok;
        case Buttons::OkCancel: return state.answer == 1 ? Answer::Ok : Answer::Cancel;
        case Buttons::YesNo: return state.answer == 1 ? Answer::Yes : Answer::No;
    }
    return Answer::Cancel;
}

void dismissMessageBoxes() { hideModalWindows(); }

}  // namespace platform
