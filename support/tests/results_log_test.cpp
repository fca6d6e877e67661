#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/results_log.h"

namespace support {
namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct TempDir {
    TempDir() {
        char name[] = "/tmp/results_log_XXXXXX";
        path = mkdtemp(name);
    }
    ~TempDir() { std::system(("rm -rf " + path).c_str()); }
    std::string path;
};

TEST(ResultsLog, AppendsToTheFileMatchingTheNameIgnoringCase) {
    TempDir dir;
    const std::string existing = dir.path + "/VideoLog.txt";
    std::ofstream(existing) << "earlier block\n";
    ResultsLog log("test");
    ASSERT_TRUE(log.open((dir.path + "/videolog.TXT").c_str()));
    EXPECT_EQ(log.path(), existing);
    EXPECT_TRUE(log.write("header\n"));
    // Written and flushed at once: the text is in the file before close.
    EXPECT_EQ(readFile(existing), "earlier block\nheader\n");
    EXPECT_TRUE(log.write(std::string("results\n")));
    EXPECT_TRUE(log.close());
    EXPECT_FALSE(log.isOpen());
    EXPECT_EQ(readFile(existing), "earlier block\nheader\nresults\n");
    EXPECT_EQ(log.error(), 0);
}

TEST(ResultsLog, FailuresKeepTheirReasonAndStopFurtherWrites) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string path;
        bool opens;
        int error;
        const char* textStart;
    } cases[] = {
        {"full device", "/dev/full", true, ENOSPC, "writing to results file /dev/full failed: No space left on device"},
        {"missing folder", dir.path + "/no/such/log.txt", false, ENOENT, "opening results file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResultsLog log("test");
        ASSERT_EQ(log.open(c.path.c_str()), c.opens);
        EXPECT_FALSE(log.write("a line\n"));
        EXPECT_FALSE(log.write("another\n"));
        EXPECT_FALSE(log.close());
        EXPECT_EQ(log.error(), c.error);
        EXPECT_EQ(log.failureText().rfind(c.textStart, 0), 0u) << log.failureText();
    }
}

TEST(ResultsLog, AFolderThatCannotBeWrittenNamesPermission) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    TempDir dir;
    chmod(dir.path.c_str(), 0555);
    ResultsLog log("test");
    EXPECT_FALSE(log.open((dir.path + "/log.txt").c_str()));
    EXPECT_EQ(log.error(), EACCES);
    chmod(dir.path.c_str(), 0755);
}

}  // namespace
}  // namespace support
