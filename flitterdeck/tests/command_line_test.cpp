/*
 * Feeds command lines to readCommandLine and compares the settings it leaves in a
 * FlitterdeckState, and the warnings it returns, with expected values. The driver table is tested
 * here too, since a G word picks an entry by the number of drivers recorded. Each case starts from
 * a fresh state, so defaults show wherever a line changes nothing. No window or blit device is
 * made.
 */
#include "flitterdeck/command_line.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flitterdeck/drivers.h"

namespace flitterdeck {
namespace {

// The line and driver count go in; the rest is expected afterwards. Test and driver numbers are
// zero-based here, so T3 becomes 2 and G2 becomes 1.
struct Case {
    const char* line;
    int drivers;
    int seconds, firstTest, lastTest, driverIndex;
    bool unattended, header, resultLine, systemInfo;
};

TEST(CommandLine, KeywordTable) {
    // Seconds are held to 1 to 900, and a missing or non-numeric value keeps the default 5. The
    // later of two valid T words wins: "T3 T1" leaves 0 to 0. Keywords are found inside longer
    // words, so PRUNE counts as RUN.
    const Case cases[] = {
        {"", 1, 5, 0, 4, 0, false, true, true, true},
        {"secs 0", 1, 1, 0, 4, 0, false, true, true, true},
        {"SECS 5000", 1, 900, 0, 4, 0, false, true, true, true},
        {"secs  -7 T2", 1, 1, 1, 1, 0, false, true, true, true},
        {"SECS", 1, 5, 0, 4, 0, false, true, true, true},
        {"SECS x RUN", 1, 5, 0, 4, 0, true, true, true, true},
        {"Secs 12", 1, 12, 0, 4, 0, false, true, true, true},
        {"T3 T1", 1, 5, 0, 0, 0, false, true, true, true},
        {"t5", 1, 5, 4, 4, 0, false, true, true, true},
        {"T6 T0", 1, 5, 0, 4, 0, false, true, true, true},
        {"G2", 1, 5, 0, 4, 0, false, true, true, true},
        {"G2", 2, 5, 0, 4, 1, false, true, true, true},
        {"SAVERE", 1, 5, 0, 4, 0, true, false, true, true},
        {"SAVER", 1, 5, 0, 4, 0, true, false, true, false},
        {"SAVEHR", 1, 5, 0, 4, 0, true, true, true, false},
        {"SAVERE SAVEHR", 1, 5, 0, 4, 0, true, true, true, false},
        {"PRUNE", 1, 5, 0, 4, 0, true, true, true, true},
        {"secs 2 run t4", 1, 2, 3, 3, 0, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FlitterdeckState s;
        // Must be set before the read: G2 is ignored with one driver and selects index 1 with two.
        s.driverCount = c.drivers;
        readCommandLine(s, c.line);
        EXPECT_EQ(s.testSeconds, c.seconds);
        EXPECT_EQ(s.firstTest, c.firstTest);
        EXPECT_EQ(s.lastTest, c.lastTest);
        EXPECT_EQ(s.driverIndex, c.driverIndex);
        EXPECT_EQ(s.unattended, c.unattended);
        EXPECT_EQ(s.writeHeader, c.header);
        EXPECT_EQ(s.writeResultLine, c.resultLine);
        EXPECT_EQ(s.writeSystemInfo, c.systemInfo);
    }
}

TEST(CommandLine, KeepsAnUpperCasedCopyOfAtMost255Characters) {
    FlitterdeckState s;
    // 7 + 400 + 4 = 411 characters, with RUN starting at index 408, well beyond the 255 kept.
    const std::string longLine = "secs 3 " + std::string(400, 'x') + " RUN";
    const char* argv[] = {"flitterdeck", longLine.c_str()};
    readCommandLine(s, 2, argv);
    EXPECT_EQ(std::string(s.commandText).size(), 255u);
    EXPECT_EQ(std::string(s.commandText, 8), "SECS 3 X");
    EXPECT_EQ(s.testSeconds, 3);
    EXPECT_FALSE(s.unattended);  // RUN was past the end of the copy
}

TEST(Drivers, TableHoldsFiveAndCutsLongTexts) {
    FlitterdeckState s;
    const std::string longName(80, 'n'), longDescription(150, 'd');
    platform::DriverIdentity id;
    id.bytes[0] = 7;
    EXPECT_TRUE(recordDriver(s, nullptr, "primary", "display"));
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(recordDriver(s, &id, longDescription.c_str(), longName.c_str()));
    // False means the table is now full, not that the entry was refused: the fifth is stored,
    // while the sixth leaves the count at 5.
    EXPECT_FALSE(recordDriver(s, &id, "fifth", "fifth"));
    EXPECT_FALSE(recordDriver(s, &id, "sixth", "sixth"));
    EXPECT_EQ(s.driverCount, 5);
    EXPECT_STREQ(s.driverTable[4].name, "fifth");
    EXPECT_FALSE(s.driverTable[0].hasIdentity);
    EXPECT_TRUE(s.driverTable[1].hasIdentity);
    EXPECT_EQ(s.driverTable[1].identity.bytes[0], 7);
    // Names keep 49 of their 80 characters and descriptions 99 of 150.
    EXPECT_EQ(std::string(s.driverTable[1].name), std::string(49, 'n'));
    EXPECT_EQ(std::string(s.driverTable[1].description), std::string(99, 'd'));
    s.driverIndex = 0;
    EXPECT_STREQ(chosenDriverDescription(s), "primary");
}

// The warnings: each changed seconds value with the value used, a T word
// that names no test with the tests that run after the whole line, and the
// words with no keyword in them.
TEST(CommandLine, WarnsOfChangedValuesAndIgnoredWords) {
    struct Case {
        const char* line;
        std::vector<std::string> notes;
    };
    // T12 still selects test 1 through its leading T1, yet is warned about as a whole word.
    // Several unknown words share one note.
    const Case cases[] = {
        {"SECS 2 RUN T3 G2 SAVERE", {}},
        {"secs 5000", {"SECS 5000 is above 900; using 900"}},
        {"SECS -4", {"SECS -4 is below 1; using 1"}},
        {"SECS x", {"SECS X is not a number; using 5"}},
        {"RUN T9", {"T9 names no test (T1 to T5); running all five"}},
        {"RUN T0 T4", {"T0 names no test (T1 to T5); running T4"}},
        {"RUN T12", {"T12 names no test (T1 to T5); running T1"}},
        {"RUN SECS", {"SECS has no value after it; ignored"}},
        {"RUN A T 9", {"A, T and 9 are not flitterdeck keywords; ignored"}},
    };
    for (const Case& c : cases) {
        auto s = std::make_unique<FlitterdeckState>();
        EXPECT_EQ(readCommandLine(*s, c.line), c.notes) << c.line;
    }
    const char* argv[] = {"flitterdeck", "RUN", "T9"};
    EXPECT_EQ(commandLineWarnings(3, argv).size(), 1u);
}

}  // namespace
}  // namespace flitterdeck
