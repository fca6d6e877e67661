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
    EXPECT_EQ(joinCommandLine(4, odd, 100), "a?b line?feed ?[31mred?");
}

}  // namespace
}  // namespace support
