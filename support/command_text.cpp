/*
 * Prepares command text and explains what was wrong with it. WordUse splits a text into words by
 * position and marks those a program reads as keywords or values; noteUnread then reports the
 * rest, so it has to come after the marking. The note builders return an empty string when there
 * is nothing to say, and commandLineNotes and printCommandNotes order and print the results.
 */
#include "support/command_text.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

namespace support {

std::string joinCommandLine(int argc, const char* const* argv, size_t maxLength) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
        // Stops once enough is gathered; the last argument may overshoot, which the resize below
        // trims.
        if (line.size() >= maxLength) break;
    }
    if (line.size() > maxLength) line.resize(maxLength);
    // The text goes into the logs' "Commands" lines: a control character
    // (a tab, a line feed, an escape sequence) would break their layout.
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return line;
}

size_t copyUpperCase(char* out, size_t capacity, const char* text) {
    // With no capacity there is no room even for the terminator, so out is left untouched.
    if (capacity == 0) return 0;
    size_t length = std::strlen(text);
    if (length > capacity - 1) length = capacity - 1;
    for (size_t i = 0; i < length; ++i)
        out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    out[length] = '\0';
    return length;
}

// Reading stops at the first character that is not a digit, so "12ab" gives 12 and counts as a
// success.
bool readInteger(const char* text, int32_t& value) {
    const char* p = text;
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    int64_t magnitude = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        // Once past INT32_MAX the magnitude stops growing, though digits are still consumed, so it
        // cannot overflow 64 bits. "-99999999999" stops at 9999999999 and is clamped to INT32_MIN.
        if (magnitude <= INT32_MAX) magnitude = magnitude * 10 + (*p - '0');
    }
    // The sign goes in before clamping because INT32_MIN's magnitude is one more than INT32_MAX.
    if (negative) magnitude = -magnitude;
    if (magnitude > INT32_MAX) magnitude = INT32_MAX;
    if (magnitude < INT32_MIN) magnitude = INT32_MIN;
    value = static_cast<int32_t>(magnitude);
    return true;
}


std::vector<CommandWord> splitWords(std::string_view text) {
    std::vector<CommandWord> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i == text.size()) break;
        const size_t begin = i;
        while (i < text.size() && text[i] != ' ') ++i;
        words.push_back({begin, i});
    }
    return words;
}

size_t wordAt(const std::vector<CommandWord>& words, size_t at) {
    // Words are in ascending order, so the first one ending after the position is the answer: in
    // "AB CD" position 2, the blank, gives word 1.
    for (size_t w = 0; w < words.size(); ++w)
        if (at < words[w].end) return w;
    return words.size();
}

std::string wordText(std::string_view text, const std::vector<CommandWord>& words, size_t w) {
    // Lets the result of wordAt be passed on unchecked, "none" included.
    if (w >= words.size()) return {};
    return std::string(text.substr(words[w].begin, words[w].end - words[w].begin));
}

std::string valueProblem(std::string_view keyword, std::string_view given, int32_t lo, int32_t hi) {
    std::string head(keyword);
    if (given.empty()) return head + " has no value after it";
    head += ' ';
    head += given;
    int32_t value = 0;
    // readInteger needs terminated text, which a string_view does not promise, hence the copy.
    if (!readInteger(std::string(given).c_str(), value)) return head + " is not a number";
    if (value < lo) return head + " is below " + std::to_string(lo);
    // A number too large for 32 bits has saturated at INT32_MAX, so it is still reported as above
    // any smaller hi.
    if (value > hi) return head + " is above " + std::to_string(hi);
    return {};
}

std::string ignoredWordsNote(const char* program, const std::vector<std::string>& words) {
    if (words.empty()) return {};
    std::string list = words[0];
    // The last separator is " and ", the others are commas: "X, Y and Z".
    for (size_t i = 1; i < words.size(); ++i) list += (i + 1 == words.size() ? " and " : ", ") + words[i];
    if (words.size() == 1) return list + " is not a " + program + " keyword; ignored";
    return list + " are not " + program + " keywords; ignored";
}

std::string cutLineNote(int argc, const char* const* argv, size_t maxLength) {
    size_t length = 0;
    // Counts as joinCommandLine joins, one blank before each argument but the first: "AB" and "CD"
    // make 5. The two must agree, or the note would not match the actual cut.
    for (int i = 1; i < argc; ++i) length += (i > 1 ? 1 : 0) + std::strlen(argv[i]);
    if (length <= maxLength) return {};
    return "the command line is cut after " + std::to_string(maxLength) + " characters; the rest is ignored";
}

std::vector<std::string> commandLineNotes(int argc, const char* const* argv, size_t maxLength,
                                          std::vector<std::string> keywordNotes) {
    if (std::string cut = cutLineNote(argc, argv, maxLength); !cut.empty())
        keywordNotes.insert(keywordNotes.begin(), std::move(cut));
    return keywordNotes;
}

// read_ takes its size from words_, so words_ has to stay declared before it: members are
// initialised in declaration order.
WordUse::WordUse(std::string_view text) : text_(text), words_(splitWords(text)), read_(words_.size(), false) {}

std::string WordUse::valueAt(size_t at, std::string_view keyword, int32_t lo, int32_t hi) {
    // Past the last word, w equals count(): markRead then does nothing and the empty word yields
    // the "has no value after it" text.
    const size_t w = wordAt(words_, at);
    markRead(w);
    return valueProblem(keyword, word(w), lo, hi);
}

void WordUse::noteUnread(const char* program, std::initializer_list<std::string_view> valueKeywords,
                         std::vector<std::string>& notes) const {
    std::vector<std::string> ignored;
    for (size_t w = 0; w < words_.size(); ++w) {
        if (read_[w]) continue;
        std::string text = word(w);
        // The match is exact, so valueKeywords must be spelled in the same case as the text.
        if (std::find(valueKeywords.begin(), valueKeywords.end(), text) != valueKeywords.end())
            notes.push_back(text + " has no value after it; ignored");  // the last word: no value follows
        else
            ignored.push_back(std::move(text));
    }
    if (!ignored.empty()) notes.push_back(ignoredWordsNote(program, ignored));
}

void printCommandNotes(const char* program, const std::vector<std::string>& notes, std::FILE* err) {
    for (const std::string& note : notes) std::fprintf(err, "%s: %s\n", program, note.c_str());
}

}  // namespace support
