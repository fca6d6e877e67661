// Helpers for the programs' command lines: the words after the program name
// joined into one text, upper-cased, numbers read behind keywords, and the
// warnings about what a program changed or ignored.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace support {

// Joins argv[1..argc-1] with single blanks, keeping at most maxLength
// characters; each control character becomes '?'.
std::string joinCommandLine(int argc, const char* const* argv, size_t maxLength);

// Copies at most capacity - 1 characters of text, upper-cased, into out and
// terminates it; returns the length copied.
size_t copyUpperCase(char* out, size_t capacity, const char* text);

// Reads a decimal integer as sscanf's "%d" would: leading white space, an
// optional sign, then digits. Returns false and leaves value alone when no
// digit follows. Values beyond the 32-bit range saturate instead of wrapping.
bool readInteger(const char* text, int32_t& value);

// The warnings of a command line: what a program changed or left out of
// it, said on standard error before the run, so that a value out of range
// or a mistyped word never goes unnoticed.

// A word of a command text: the characters from begin to end (exclusive)
// between blanks.
struct CommandWord {
    size_t begin, end;
};
std::vector<CommandWord> splitWords(std::string_view text);
// The index of the word that holds position at, or of the first word after
// it when at is a blank; words.size() when there is none.
size_t wordAt(const std::vector<CommandWord>& words, size_t at);
// The text of word w of text; empty when there is no such word.
std::string wordText(std::string_view text, const std::vector<CommandWord>& words, size_t w);

// What is wrong with a keyword's value given as text, for a warning
// "KEYWORD GIVEN is below LO" / "is above HI" / "is not a number" (an empty
// given text says "has no value after it"); empty when the value, read as
// readInteger reads it, lies within lo..hi.
std::string valueProblem(std::string_view keyword, std::string_view given, int32_t lo, int32_t hi);

// "X is not a PROGRAM keyword; ignored", "X and Y are not PROGRAM keywords;
// ignored", "X, Y and Z are ..."; empty for no words.
std::string ignoredWordsNote(const char* program, const std::vector<std::string>& words);

// The words of a command text and which of them a program read, as a
// keyword or a keyword's value, for the warnings about the rest. The
// text must outlive it.
class WordUse {
public:
    explicit WordUse(std::string_view text);
    size_t count() const { return words_.size(); }
    std::string word(size_t w) const { return wordText(text_, words_, w); }
    // The word holding position at (of the text) was read as a keyword.
    void keywordAt(size_t at) { markRead(wordAt(words_, at)); }
    void markRead(size_t w) {
        if (w < read_.size()) read_[w] = true;
    }
    // The word at position at is a keyword's value: it is read, and what
    // is wrong with it comes back as valueProblem says it.
    std::string valueAt(size_t at, std::string_view keyword, int32_t lo, int32_t hi);
    // The notes on the words not read: a keyword that takes a value (one
    // of valueKeywords) left last on the line "has no value after it;
    // ignored", the others together in one ignoredWordsNote.
    void noteUnread(const char* program, std::initializer_list<std::string_view> valueKeywords,
                    std::vector<std::string>& notes) const;

private:
    std::string_view text_;
    std::vector<CommandWord> words_;
    std::vector<bool> read_;
};

// "the command line is cut after N characters; the rest is ignored" when
// the arguments joined with blanks are longer than maxLength; else empty.
std::string cutLineNote(int argc, const char* const* argv, size_t maxLength);
// The notes of a whole command line: cutLineNote's, when the line is cut,
// before those its keywords gave.
std::vector<std::string> commandLineNotes(int argc, const char* const* argv, size_t maxLength,
                                          std::vector<std::string> keywordNotes);

// Each note on its own line, "PROGRAM: NOTE".
void printCommandNotes(const char* program, const std::vector<std::string>& notes, std::FILE* err = stderr);

}  // namespace support
