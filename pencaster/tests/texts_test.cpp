/*
 * Pins the texts character for character, trailing blanks included, so a change of padding or
 * precision fails here. The confirmation and log notice cases first run setScreenLayout and
 * readCommandLine, which fill the state those texts are built from, while the status and label
 * cases pass literal values straight to the formatters. The remaining tests cover which label slot
 * a result goes to, and cutting or padding to a fixed length.
 */
#include "pencaster/texts.h"

#include <gtest/gtest.h>

#include <memory>

#include "pencaster/command_line.h"
#include "pencaster/layout.h"

namespace pencaster {
namespace {

TEST(Texts, ConfirmationShowsCommandScreenAndLog) {
    auto s = std::make_unique<PencasterState>();
    setScreenLayout(*s, 1024, 768, 32);
    readCommandLine(*s, "");
    EXPECT_EQ(confirmText(*s),
              "Command: \n\nTest at 1024 x 768 x 32 bits\n\nAt end, results should be\nin file VideoLog.txt\n\n"
              "Press OK to run");
    // The same state is read again, so this command replaces the empty one. The keyword comes back
    // as SECS 7 although it was given in lower case, and its number reaches the log notice below.
    readCommandLine(*s, "secs 7");
    EXPECT_EQ(confirmText(*s),
              "Command: SECS 7\n\nTest at 1024 x 768 x 32 bits\n\nAt end, results should be\nin file "
              "VideoLog.txt\n\nPress OK to run");
    EXPECT_EQ(logNoticeText(*s), "Log VideoLog.txt, Test seconds 7, Auto Save. Hold down ESC to kill on running. ");
}

TEST(Texts, LabelsAndStatusLines) {
    struct Case { std::string got, want; };
    // Width counts as well as rounding: 170.7948 in %8.1f is three blanks and 170.8, and the
    // format's own blank makes four after BitBlt.
    const Case cases[] = {
        {testStartLabel(1), "BitBlt from memory                   "},
        {testStartLabel(2), "Ellipse                          "},
        {testStartLabel(3), "Fill rectangle                    "},
        {testStartLabel(4), "SetPixel                                  "},
        {testStartLabel(5), "LineTo                                  "},
        {testStartLabel(6), "BitBlt from screen                           "},
        {resultLabel(1, 170.7948), "BitBlt    170.8 MP/sec       "},
        {resultLabel(2, 0.760364), "Ellipse     0.76 MP/sec      "},
        {resultLabel(3, 9672.96), "Fill   9673.0 MP/sec          "},
        {resultLabel(4, 1.20912), "SetPixel    1.209 MP/sec          "},
        {resultLabel(5, 2.052), "LineTo     2.05 MP/sec          "},
        {resultLabel(6, 102.5), "BitBlt from screen                           "},
        {testStatusText(1), " Test 1                          "},
        {testStatusText(6), " Test 6                          "},
        {elapsedStatusText(5.04), "   5.0 seconds                         "},
        {elapsedStatusText(12.36), "  12.4 seconds                         "},
        {linesStartStatusText(), " 10000 lines                        "},
        {linesStatusText(15.0), " 10000 Lines  15.00 Frames Per Second                   "},
        {ellipsesStatusText(123.456), " 1000 Ellipses 123.46 Frames Per Second                   "},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Texts, ResultLabelReplacesTheStartLabelOfItsOwnTest) {
    auto s = std::make_unique<PencasterState>();
    for (int test = 1; test <= 6; ++test) setLabel(*s, test, testStartLabel(test));
    // Rates are stored at test number minus one, so these belong to tests 3 and 6.
    s->results[2] = 9672.96;
    s->results[5] = 102.5;
    formatResultLabel(*s, 3);
    // Test 6 has a rate here, yet its start label must survive the call.
    formatResultLabel(*s, 6);
    EXPECT_STREQ(s->testLabel[2], "Fill   9673.0 MP/sec          ");
    EXPECT_STREQ(s->testLabel[1], "Ellipse                          ");
    EXPECT_STREQ(s->testLabel[5], "BitBlt from screen                           ");
}

TEST(Texts, DrawnTextHasExactlyTheCount) {
    EXPECT_EQ(drawnText("abc", 5), "abc  ");
    EXPECT_EQ(drawnText("abcdef", 4), "abcd");
    // Four bytes hold three characters and the terminator, hence abc.
    char buffer[4];
    storeText(buffer, "abcdef");
    EXPECT_STREQ(buffer, "abc");
}

}  // namespace
}  // namespace pencaster
