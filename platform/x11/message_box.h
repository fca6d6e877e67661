// Modal message boxes with a caption, a text, buttons and an icon.
#pragma once

namespace platform {

enum class Buttons { Ok, OkCancel, YesNo };
enum class Icon { Information, Warning, Error, Question };
enum class Answer { Ok, Cancel, Yes, No };

// Shows the box and waits for the answer. Escape or closing the box answers
// Cancel (OkCancel), No (YesNo) or Ok (Ok).
Answer messageBox(const char* caption, const char* text, Buttons buttons, Icon icon);

}  // namespace platform
