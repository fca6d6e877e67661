// Text from logs and command lines made safe to store and to print. Logs
// are bytes: a processor line may hold a byte that is no UTF-8, which
// PostgreSQL refuses, or a terminal's escape sequence, which a terminal
// obeys. Stored text is made valid UTF-8; printed text shows control
// characters as escapes; names a user gives must be one line of text.
#pragma once
#include <string>
#include <string_view>

#include "logbook/model.h"

namespace logbook {

bool isValidUtf8(std::string_view text);
// The text with every byte that does not belong to a valid UTF-8 sequence
// replaced by U+FFFD.
std::string validUtf8(std::string_view text);
// Every text of the run (machine, version, command line, error, source
// file, test names and units, and the strings inside settings and setup)
// made valid UTF-8; true when something changed.
bool makeTextsValid(Run& run);

// The text as a terminal may show it: control characters (C0, DEL and the
// C1 range) and bytes that are no UTF-8 are written as \xNN (\u0085 for a
// C1 character); everything else stays as it is.
std::string shownText(std::string_view text);
// The first control character or byte that is no UTF-8, shown as
// shownText shows it, or "" when there is none: names given on the command
// line must be printable.
std::string firstUnprintable(std::string_view text);

// How many columns the text takes on a terminal: its code points.
size_t textColumns(std::string_view text);

}  // namespace logbook
