/*
 * Builds the sentence that replaces a test's figures and recognises it again in a log. Both
 * directions use the same table of openings, so a changed opening stays readable, but older logs
 * with the former words are no longer recognised.
 */
#include "support/not_shown.h"

namespace support {

namespace {

// The opening words of each fault's text; the text goes on with " during ".
constexpr const char* kNotShownOpenings[] = {"The window was covered", "The window was hidden",
                                             "The window lay partly off the screen",
                                             "The window did not cover its monitor"};

}  // namespace

std::string notShownText(ViewFault fault, std::string_view during, std::string_view figures) {
    // ViewFault::none also lands on index 0 and would read as covered.
    const int index = fault == ViewFault::hidden          ? 1
                      : fault == ViewFault::offScreen     ? 2
                      : fault == ViewFault::notFullScreen ? 3
                                                          : 0;
    std::string text = kNotShownOpenings[index];
    text += " during ";
    text += during;
    text += "; the ";
    text += figures;
    text += " are not valid";
    return text;
}

bool isNotShownText(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.remove_suffix(1);
    // 14 is the length of " are not valid"; the size test comes first because substr throws on a
    // start past the end.
    if (text.size() < 14 || text.substr(text.size() - 14) != " are not valid") return false;
    for (const char* opening : kNotShownOpenings) {
        const std::string lead = std::string(opening) + " during ";
        if (text.substr(0, lead.size()) == lead) return true;
    }
    return false;
}

}  // namespace support
