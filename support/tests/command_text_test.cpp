/*
 * Checks the text helpers around a command line: joining the arguments into one bounded line,
 * wording the notes on bad values and ignored words, and finding a word again by its character
 * position. The program's own name in argv[0] is left out of the joined line.
 */
#include <gtest/gtest.h>

#include "support/command_text.h"

namespace support {
namespace {

TEST(JoinCommandLine, JoinsCutsAndMasksControlCharacters) {
    const char* plain[] = {"prog", "SECS", "5", "RUN"};
    EXPECT_EQ(joinCommandLine(4, plain, 100), "SECS 5 RUN");
    EXPECT_EQ(joinCommandLine(4, plain, 6), "SECS 5");
    EXPECT_EQ(joinCommandLine(1, plain, 100), "");
    const char* odd[] = {"prog", "a\tb", "line\nfeed", "\x1b[31mred\x7f"};
    // Tab, line feed, escape and delete each become one question mark, so the text keeps its
    // length.
    EXPECT_EQ(joinCommandLine(4, odd, 100), "a?b line?feed ?[31mred?");
}

TEST(CommandNotes, ValueProblemsAndIgnoredWords) {
    EXPECT_EQ(valueProblem("SECS", "12", 1, 900), "");
    EXPECT_EQ(valueProblem("SECS", "901", 1, 900), "SECS 901 is above 900");
    EXPECT_EQ(valueProblem("SECS", "-1", 1, 900), "SECS -1 is below 1");
    EXPECT_EQ(valueProblem("S", "five", 5, INT32_MAX), "S five is not a number");
    EXPECT_EQ(valueProblem("T", "", 1, 8), "T has no value after it");
    EXPECT_EQ(ignoredWordsNote("trellisor", {}), "");
    EXPECT_EQ(ignoredWordsNote("trellisor", {"RUN"}), "RUN is not a trellisor keyword; ignored");
    EXPECT_EQ(ignoredWordsNote("trellisor", {"SECS", "RUN"}), "SECS and RUN are not trellisor keywords; ignored");
    EXPECT_EQ(ignoredWordsNote("x", {"A", "B", "C"}), "A, B and C are not x keywords; ignored");
    const char* argv[] = {"prog", "SECS", "5"};
    // "SECS 5" is six characters: a limit of 6 just holds it, and 5 brings the note.
    EXPECT_EQ(cutLineNote(3, argv, 6), "");
    EXPECT_EQ(cutLineNote(3, argv, 5), "the command line is cut after 5 characters; the rest is ignored");
}

TEST(CommandNotes, WordsAndTheirPositions) {
    const std::vector<CommandWord> words = splitWords("  RUN  SECS 5 ");
    ASSERT_EQ(words.size(), 3u);
    // end is one past the last letter: SECS fills 7 to 10. A position on a blank belongs to the
    // next word, and one past the last word gives the word count.
    EXPECT_EQ(words[1].begin, 7u);
    EXPECT_EQ(words[1].end, 11u);
    EXPECT_EQ(wordAt(words, 8), 1u);   // inside SECS
    EXPECT_EQ(wordAt(words, 11), 2u);  // the blank before 5
    EXPECT_EQ(wordAt(words, 13), 3u);  // past the last word
}

}  // namespace
}  // namespace support
