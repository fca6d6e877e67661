/*
 * Checks the file name lookup against real files in a temporary folder. The steps build on each
 * other, since each new file changes what the next lookup may match, so their order matters.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "support/file_names.h"

namespace support {
namespace {

TEST(FileNames, ExactNameFirstThenTheOneEntryThatMatchesIgnoringCase) {
    char dir[] = "/tmp/file_names_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string d = dir;
    auto touch = [&](const char* name) { std::fclose(std::fopen((d + "/" + name).c_str(), "w")); };
    touch("OneEffect.fx");
    EXPECT_EQ(findIgnoringCase(d, "oneEffect.fx"), d + "/OneEffect.fx");
    EXPECT_EQ(findIgnoringCase(d, "OneEffect.fx"), d + "/OneEffect.fx");
    EXPECT_EQ(findIgnoringCase(d, "pixel.shd"), "");
    touch("PIXEL.SHD");
    touch("pixel.SHD");
    EXPECT_EQ(findIgnoringCase(d, "Pixel.shd"), "") << "two entries match: neither is taken";
    // With the exact name present, the two other spellings no longer make the lookup ambiguous.
    touch("pixel.shd");
    EXPECT_EQ(findIgnoringCase(d, "pixel.shd"), d + "/pixel.shd");
    EXPECT_EQ(resolveFileName((d + "/ONEEFFECT.FX").c_str()), d + "/OneEffect.fx");
    EXPECT_EQ(resolveFileName((d + "/new.txt").c_str()), d + "/new.txt") << "a new file keeps the name given";
    // rmdir removes only an empty folder, so a file added above must be listed here too.
    for (const char* f : {"OneEffect.fx", "PIXEL.SHD", "pixel.SHD", "pixel.shd"}) std::remove((d + "/" + f).c_str());
    rmdir(dir);
}

}  // namespace
}  // namespace support
