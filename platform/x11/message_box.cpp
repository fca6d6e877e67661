/*
 * Shows a modal FLTK question box and translates the number of the pressed button into an Answer.
 * Caption, hotspot and icon are FLTK's global settings, so they are made before fl_choice opens
 * the box.
 */
#include "platform/x11/message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_ask.H>

namespace platform {

Answer messageBox(const char* caption, const char* text, Buttons buttons, Icon icon) {
    fl_message_title(caption);
    // Keeps FLTK from placing the box under the mouse pointer.
    fl_message_hotspot(0);
    const char* mark = "i";
    switch (icon) {
        case Icon::Information: mark = "i"; break;
        case Icon::Warning: mark = "!"; break;
        case Icon::Error: mark = "X"; break;
        case Icon::Question: mark = "?"; break;
    }
    fl_message_icon()->label(mark);
    // The first button answers Escape and sits on the right; the second
    // answers Enter.
    switch (buttons) {
        case Buttons::Ok:
            // The text goes through "%s" so that a percent sign in it is shown as written.
            fl_choice("%s", nullptr, "OK", nullptr, text);
            return Answer::Ok;
        case Buttons::OkCancel:
            return fl_choice("%s", "Cancel", "OK", nullptr, text) == 1 ? Answer::Ok : Answer::Cancel;
        case Buttons::YesNo:
            return fl_choice("%s", "No", "Yes", nullptr, text) == 1 ? Answer::Yes : Answer::No;
    }
    return Answer::Cancel;
}

}  // namespace platform
