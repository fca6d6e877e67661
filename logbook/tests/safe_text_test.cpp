// Text from logs made safe to store and to print, and CSV cells that a
// spreadsheet would run as formulas.
#include <gtest/gtest.h>

#include "logbook/presenting/export.h"
#include "logbook/safe_text.h"

namespace logbook {
namespace {

TEST(SafeText, BytesThatAreNoUtf8BecomeTheReplacementCharacter) {
    struct Case {
        std::string in, out;
    };
    const std::string r = "\xef\xbf\xbd";  // U+FFFD
    // One replacement character stands for each byte that cannot be decoded, not for each broken
    // sequence: e2 82, a euro sign without its last byte, gives two. The literal "a\xff" "b" is
    // split because a hex escape would otherwise take the b as a further digit.
    const Case cases[] = {
        {"AMD EPYC", "AMD EPYC"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},  // é € 😀
        {"a\xff" "b", "a" + r + "b"},
        {"\xc3", r},                            // cut short
        {"\xc0\xaf", r + r},                    // overlong '/'
        {"\xed\xa0\x80", r + r + r},            // a surrogate
        {"\xf4\x90\x80\x80", r + r + r + r},    // above U+10FFFF
        {"\xe2\x82", r + r},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(validUtf8(c.in), c.out) << shownText(c.in);
        // Repair leaves valid text unchanged, so a case is valid input exactly when its two
        // columns are equal.
        EXPECT_EQ(isValidUtf8(c.in), c.in == c.out) << shownText(c.in);
        EXPECT_TRUE(isValidUtf8(validUtf8(c.in)));
    }
    logbook::Run run;
    run.machine = "AMD\xff";
    run.error = "ok";
    run.tests = {{"t\xfe", 1.0, "s"}};
    // The bad byte in names sits in an array within an object, so the repair has to descend
    // through the whole setup.
    run.setup = {{"cpu_brand", "x\xff"}, {"display", {{"names", {"a\xff"}}}}};
    EXPECT_TRUE(makeTextsValid(run));
    EXPECT_EQ(run.machine, "AMD" + r);
    EXPECT_EQ(run.tests[0].name, "t" + r);
    EXPECT_EQ(run.setup["cpu_brand"], "x" + r);
    EXPECT_EQ(run.setup["display"]["names"][0], "a" + r);
    // The result tells whether a text was changed; the first call left nothing to replace.
    EXPECT_FALSE(makeTextsValid(run));
}

TEST(SafeText, ControlCharactersAreShownEscaped) {
    EXPECT_EQ(shownText("\x1b]0;PWNED\x07\x1b[31mred"), "\\x1b]0;PWNED\\x07\\x1b[31mred");
    EXPECT_EQ(shownText("two\nlines\ttab\x7f"), "two\\x0alines\\x09tab\\x7f");
    // U+009B is valid UTF-8 in two bytes, so it is escaped as a code point, while a stray byte
    // such as ff is shown as \xff.
    EXPECT_EQ(shownText("csi \xc2\x9b" "2J"), "csi \\u009b2J");  // C1 control U+009B
    EXPECT_EQ(shownText("\xff caf\xc3\xa9"), "\\xff caf\xc3\xa9");
    EXPECT_EQ(firstUnprintable("depth24"), "");
    EXPECT_EQ(firstUnprintable("caf\xc3\xa9"), "");
    EXPECT_EQ(firstUnprintable("a\nb"), "\\x0a");
    EXPECT_EQ(firstUnprintable("a\xff"), "\\xff");
    // Five bytes but four columns, as é takes two bytes.
    EXPECT_EQ(textColumns("caf\xc3\xa9"), 4u);
}

TEST(Export, FormulaCellsAreQuotedAsTextAndNumbersStayNumbers) {
    StoredRun s;
    s.id = 1;
    s.run.machine = "=HYPERLINK(\"http://x\",\"y\")";
    s.run.program = "rasterhold";
    s.run.commandLine = "@SUM(A1)";
    s.run.error = "-1+2";
    s.run.version = "+ plus";
    s.run.tests = {{"delta", -2.5, "s"}};
    // Both begin with a sign but are numbers as a whole, unlike -1+2, so they stay bare.
    s.run.settings = {{"offset", "-3"}, {"size", "+4e2"}};
    const std::string csv = exportCsv({s});
    // Skips the header line and its two-byte line end.
    const std::string row = csv.substr(csv.find("\r\n") + 2);
    // The apostrophe goes in front of the cell's text, and inner quotes are doubled.
    EXPECT_NE(row.find("1,\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",rasterhold,\"'+ plus\","), std::string::npos) << row;
    EXPECT_NE(row.find(",\"'-1+2\","), std::string::npos) << row;
    EXPECT_NE(row.find(",\"'@SUM(A1)\",delta,-2.5,s,-3,+4e2\r\n"), std::string::npos) << row;
}

}  // namespace
}  // namespace logbook
