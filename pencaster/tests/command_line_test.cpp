/*
 * Checks how a command line becomes run settings and warning notes. Text or an argument array goes
 * through readCommandLine, which fills a fresh PencasterState and returns the notes;
 * joinCommandLine and commandLineWarnings are also called on their own with argument arrays. A
 * table of lines covers keywords, number limits and the cut at 255 characters, while separate
 * tests cover joining and the wording of the notes. No state is shared between cases, so their
 * order does not matter.
 */
#include "pencaster/command_line.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace pencaster {
namespace {

// One input line with the settings it must leave behind. Settings the line does not touch are
// listed with their defaults, so a keyword that changes too much fails as well.
struct CommandCase {
    std::string line;
    std::string commandText;
    int testSeconds;
    // Stays at 5 for longer tests and follows the seconds below that. A later, larger value does
    // not raise it again: SECS 2 SECS 8 ends with 8 seconds but passes of 2.0.
    double passSeconds;
    bool header, resultLine, systemInfo;
    // SECS followed by a word that is no number still sets this, while a bare SECS or an unknown
    // word such as HELLO leaves it false.
    bool skipConfirm;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// CommandCase. Failures then show the quoted line.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class CommandLineTable : public testing::TestWithParam<CommandCase> {};

TEST_P(CommandLineTable, SetsSecondsSwitchesAndConfirmation) {
    const CommandCase& c = GetParam();
    auto s = std::make_unique<PencasterState>();
    readCommandLine(*s, c.line.c_str());
    EXPECT_EQ(std::string(s->commandText), c.commandText);
    EXPECT_EQ(s->testSeconds, c.testSeconds);
    EXPECT_EQ(s->passSeconds, c.passSeconds);
    EXPECT_EQ(s->writeHeader, c.header);
    EXPECT_EQ(s->writeResultLine, c.resultLine);
    EXPECT_EQ(s->writeSystemInfo, c.systemInfo);
    EXPECT_EQ(s->skipConfirm, c.skipConfirm);
}

// Makes 250 + 6 + 44 = 300 characters, with the keyword lying across the 255-character limit.
const std::string kLong300 = std::string(250, 'x') + " SAVER" + std::string(44, 'y');

INSTANTIATE_TEST_SUITE_P(
    Keywords, CommandLineTable,
    testing::Values(
        // line, commandText, seconds, pass, header, result, sysinfo, skip
        CommandCase{"", "", 5, 5.0, true, true, true, false},
        CommandCase{"SECS 0", "SECS 0", 1, 1.0, true, true, true, true},
        CommandCase{"SECS -3", "SECS -3", 1, 1.0, true, true, true, true},
        CommandCase{"SECS 3", "SECS 3", 3, 3.0, true, true, true, true},
        CommandCase{"SECS 12", "SECS 12", 12, 5.0, true, true, true, true},
        CommandCase{"SECS 5000", "SECS 5000", 900, 5.0, true, true, true, true},
        CommandCase{"SECS X", "SECS X", 5, 5.0, true, true, true, true},
        CommandCase{"secs    7", "SECS    7", 7, 5.0, true, true, true, true},
        CommandCase{"SECS", "SECS", 5, 5.0, true, true, true, false},
        CommandCase{"SECS 99999999999", "SECS 99999999999", 900, 5.0, true, true, true, true},
        CommandCase{"SECS 2 SECS 8", "SECS 2 SECS 8", 8, 2.0, true, true, true, true},
        CommandCase{"SAVEHR", "SAVEHR", 5, 5.0, true, true, false, true},
        CommandCase{"SAVER", "SAVER", 5, 5.0, false, true, false, true},
        CommandCase{"SAVERE", "SAVERE", 5, 5.0, false, true, true, true},
        CommandCase{"savere", "SAVERE", 5, 5.0, false, true, true, true},
        CommandCase{"SaveHR", "SAVEHR", 5, 5.0, true, true, false, true},
        CommandCase{"SAVERE SAVEHR", "SAVERE SAVEHR", 5, 5.0, true, true, false, true},
        CommandCase{"RUN", "RUN", 5, 5.0, true, true, true, true},
        CommandCase{"RUNSECS 10", "RUNSECS 10", 10, 5.0, true, true, true, true},
        CommandCase{"TRUNK", "TRUNK", 5, 5.0, true, true, true, true},
        CommandCase{"HELLO", "HELLO", 5, 5.0, true, true, true, false},
        // Only the first 255 characters are kept and scanned: the SAVER at
        // 251 is cut to "SAVE" and has no effect.
        CommandCase{kLong300, std::string(250, 'X') + " SAVE", 5, 5.0, true, true, true, false}),
    [](const testing::TestParamInfo<CommandCase>& info) {
        // GoogleTest needs unique names, and the index guarantees that even where two lines map to
        // the same letters. The line with seven seconds and four blanks becomes c7_secs____7, the
        // 300-character one c21_long300.
        std::string name = "c" + std::to_string(info.index) + "_";
        const std::string& line = info.param.line;
        if (line.empty()) return name + "empty";
        if (line.size() > 40) return name + "long" + std::to_string(line.size());
        // The cast is needed because isalnum is undefined for negative char values other than EOF.
        for (char c : line) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(CommandLine, JoinsArgumentsWithSingleBlanks) {
    const char* argv[] = {"pencaster", "secs", "10", "savehr"};
    auto s = std::make_unique<PencasterState>();
    readCommandLine(*s, 4, argv);
    EXPECT_STREQ(s->commandText, "SECS 10 SAVEHR");
    EXPECT_EQ(s->testSeconds, 10);
    EXPECT_TRUE(s->writeHeader);
    EXPECT_FALSE(s->writeSystemInfo);

    // The program name is not part of the text, so on its own it joins to nothing.
    const char* none[] = {"pencaster"};
    EXPECT_EQ(joinCommandLine(1, none), "");
}

TEST(CommandLine, JoinedLineKeepsFirst255Characters) {
    const std::string word(200, 'a');
    const char* argv[] = {"pencaster", word.c_str(), word.c_str()};
    const std::string joined = joinCommandLine(3, argv);
    // The joining blank counts towards the limit: 200 + 1 + 54 = 255. The letters stay lower case
    // here; readCommandLine is what turns them into capitals.
    EXPECT_EQ(joined, word + " " + std::string(54, 'a'));
}

// The warnings: each changed seconds value with the value used, the words
// with no keyword in them; nothing for what the keywords take, also inside
// longer words.
TEST(CommandLine, WarnsOfChangedValuesAndIgnoredWords) {
    struct Case {
        const char* line;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"SECS 10 SAVERE RUN", {}},
        {"RUNSECS 3 xSAVEHRx", {}},
        {"secs 5000", {"SECS 5000 is above 900; using 900"}},
        {"SECS 99999999999", {"SECS 99999999999 is above 900; using 900"}},
        {"SECS 0", {"SECS 0 is below 1; using 1"}},
        {"SECS abc", {"SECS ABC is not a number; using 5"}},
        {"SECS 7 SECS x", {"SECS X is not a number; using 7"}},
        {"RUN SECS", {"SECS has no value after it; ignored"}},
        {"RUN -x", {"-X is not a pencaster keyword; ignored"}},
        {"A T 9 SECS 2", {"A, T and 9 are not pencaster keywords; ignored"}},
    };
    for (const Case& c : cases) {
        auto s = std::make_unique<PencasterState>();
        EXPECT_EQ(readCommandLine(*s, c.line), c.notes) << c.line;
    }
    const char* argv[] = {"pencaster", "SECS", "5000", "RUN"};
    EXPECT_EQ(commandLineWarnings(4, argv), std::vector<std::string>{"SECS 5000 is above 900; using 900"});
    // A line cut to what commandText holds says so first.
    const std::string longWord(300, 'X');
    const char* longArgv[] = {"pencaster", "RUN", longWord.c_str()};
    const std::vector<std::string> notes = commandLineWarnings(3, longArgv);
    // Stops before notes[0] is read if the count is wrong. RUN and its blank take 4 of the 255
    // characters, so 251 X's remain as a word without a keyword, which earns the second note.
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], "the command line is cut after 255 characters; the rest is ignored");
}

}  // namespace
}  // namespace pencaster
