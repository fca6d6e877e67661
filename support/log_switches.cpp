/*
 * Looks up a SAVE keyword and builds the help text from the same table, so a new row reaches both.
 */
#include "support/log_switches.h"

#include <strings.h>

#include <cstring>

#include "support/text_format.h"

namespace support {

// The result points into the constant table; text after the keyword is not examined.
const LogSwitches* saveKeywordAt(const char* at) {
    const LogSwitches* found = nullptr;
    for (const SaveKeyword& k : kSaveKeywords)
        if (strncasecmp(at, k.word, std::strlen(k.word)) == 0) found = &k.sets;
    return found;
}

std::string saveKeywordHelp() {
    std::string text;
    for (const SaveKeyword& k : kSaveKeywords) text += formatText("  %-10s %s\n", k.word, k.help);
    return text;
}

}  // namespace support
