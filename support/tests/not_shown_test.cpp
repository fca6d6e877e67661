#include <gtest/gtest.h>

#include "support/not_shown.h"

namespace support {
namespace {

// The texts a run gives in place of its figures when a window was not all
// on view, and the logbook's test for them.
TEST(NotShown, TextsAndTheirReading) {
    EXPECT_EQ(notShownText(ViewFault::covered, "test 3"), "The window was covered during test 3; the rates are not valid");
    EXPECT_EQ(notShownText(ViewFault::hidden, "test 1"), "The window was hidden during test 1; the rates are not valid");
    EXPECT_EQ(notShownText(ViewFault::offScreen, "the scroll test of the 2.0 MB image", "times"),
              "The window lay partly off the screen during the scroll test of the 2.0 MB image; the times are not "
              "valid");
    EXPECT_EQ(notShownText(ViewFault::notFullScreen, "test 2"),
              "The window did not cover its monitor during test 2; the rates are not valid");
    for (ViewFault f : {ViewFault::covered, ViewFault::hidden, ViewFault::offScreen, ViewFault::notFullScreen})
        EXPECT_TRUE(isNotShownText(notShownText(f, "test 8") + " \n")) << notShownText(f, "test 8");
    EXPECT_FALSE(isNotShownText("The X server reported errors during the run; the rates are not valid"));
    EXPECT_FALSE(isNotShownText("The window was covered during test 3"));
    EXPECT_FALSE(isNotShownText(" are not valid"));
}

}  // namespace
}  // namespace support
