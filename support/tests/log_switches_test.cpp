/*
 * Checks which save keyword is found at the start of a text, what its switches turn on and how the
 * help words it. Results are compared as pointers into the keyword table, so the test also fixes
 * the table's order.
 */
#include <gtest/gtest.h>

#include "support/log_switches.h"

namespace support {
namespace {

// The programs' own tests apply the keywords through their command lines;
// here the lookup's edges and the help lines.
TEST(LogSwitches, KeywordAtAPlaceAndItsHelpLines) {
    struct Case {
        const char* text;
        const LogSwitches* want;
    };
    const LogSwitches* saveHR = &kSaveKeywords[0].sets;
    const LogSwitches* saveR = &kSaveKeywords[1].sets;
    const LogSwitches* saveRE = &kSaveKeywords[2].sets;
    // Case is ignored and letters after a keyword are allowed, but a blank before it is not. The
    // longest keyword wins: SAVEREHR gives SAVERE, though SAVER matches as well.
    for (const Case& c : {Case{"SAVEHR", saveHR}, Case{"saveHRX", saveHR}, Case{"SAVER", saveR}, Case{"SAVERX", saveR},
                          Case{"SaveRE", saveRE}, Case{"SAVEREHR", saveRE}, Case{"SAVE", nullptr},
                          Case{"SAVEH", nullptr}, Case{" SAVER", nullptr}, Case{"", nullptr}})
        EXPECT_EQ(saveKeywordAt(c.text), c.want) << '"' << c.text << '"';
    EXPECT_FALSE(saveHR->systemInfo);
    EXPECT_TRUE(saveHR->header && saveHR->resultLine);
    EXPECT_FALSE(saveR->header || saveR->systemInfo);
    EXPECT_TRUE(saveRE->resultLine && saveRE->systemInfo && !saveRE->header);

    EXPECT_EQ(saveKeywordHelp(),
              "  SAVEHR     log the header and the result line only; unattended\n"
              "  SAVER      log the result line only; unattended\n"
              "  SAVERE     log the result line and the system information; unattended\n");
}

}  // namespace
}  // namespace support
