// The memory cgroup limit, read from a tree of cgroup files of the test's
// own laid out as the kernel shows them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/io/memory_status.h"

namespace platform {
namespace {

// Gives each test an empty temporary directory to stand in for the file system root, and removes
// it afterwards.
class CgroupTree : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/cgroup-tree-XXXXXX";
        // mkdtemp fills in the X's in place, hence the writable array. A fatal failure here keeps
        // the test body from running, so its rm -rf never works on an empty root_.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf " + root_).c_str()); }
    // Writes one file below root_, making its directories first: "/sys/fs/cgroup/a/memory.max"
    // creates root_/sys/fs/cgroup/a. The path goes unquoted through the shell, so it must hold no
    // spaces or special characters.
    void put(const std::string& path, const std::string& text) {
        std::system(("mkdir -p " + root_ + path.substr(0, path.find_last_of('/'))).c_str());
        std::ofstream(root_ + path) << text;
    }
    std::string root_;
};

// The usage has to come from the group that sets the limit. In "v2 parent tighter" the process's
// own group says "max", so the parent's 500000000 applies and the usage is the parent's 7.
TEST_F(CgroupTree, TheLowestLimitOfTheGroupAndItsAncestorsWithItsUsage) {
    const struct {
        const char* name;
        // Pairs of a path below root_ and the file's text.
        std::vector<std::pair<std::string, std::string>> files;
        const char* self;
        bool found;
        uint64_t limit, usage;
    } cases[] = {
        {"v2 own group",
         {{"/sys/fs/cgroup/user/run/memory.max", "734003200\n"}, {"/sys/fs/cgroup/user/run/memory.current", "1000\n"}},
         "0::/user/run\n", true, 734003200, 1000},
        {"v2 parent tighter",
         {{"/sys/fs/cgroup/user/run/memory.max", "max\n"},
          {"/sys/fs/cgroup/user/memory.max", "500000000\n"},
          {"/sys/fs/cgroup/user/memory.current", "7\n"}},
         "0::/user/run\n", true, 500000000, 7},
        {"v2 unlimited", {{"/sys/fs/cgroup/a/memory.max", "max\n"}}, "0::/a\n", false, 0, 0},
        {"v1 hybrid",
         {{"/sys/fs/cgroup/memory/job/memory.limit_in_bytes", "268435456\n"},
          {"/sys/fs/cgroup/memory/job/memory.usage_in_bytes", "4096\n"},
          {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"}},
         "12:cpu,cpuacct:/job\n4:memory:/job\n0::/job\n", true, 268435456, 4096},
        {"v1 in a container: the mount's root is the group",
         {{"/sys/fs/cgroup/memory/memory.limit_in_bytes", "104857600\n"},
          {"/sys/fs/cgroup/memory/memory.usage_in_bytes", "5\n"}},
         "4:memory:/docker/0123\n", true, 104857600, 5},
        {"no cgroup files", {}, "0::/\n", false, 0, 0},
        {"v2 beside v1, in unified",
         {{"/sys/fs/cgroup/unified/job/memory.max", "300000000\n"}, {"/sys/fs/cgroup/unified/job/memory.current", "9\n"}},
         "0::/job\n", true, 300000000, 9},
        // A damaged limit file limits nothing: its leading digits are no limit.
        {"damaged text", {{"/sys/fs/cgroup/memory.max", "12abc"}}, "garbage\n::\n0::", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's files; a limit left behind could be found by a case that
        // expects none.
        std::system(("rm -rf " + root_ + "/sys").c_str());
        for (const auto& [path, text] : c.files) put(path, text);
        uint64_t limit = 0;
        std::string usagePath;
        EXPECT_EQ(cgroupMemoryLimit(root_, c.self, limit, usagePath), c.found);
        // Without a limit there is no usage file to read, so the other two expectations are
        // skipped.
        if (!c.found) continue;
        EXPECT_EQ(limit, c.limit);
        EXPECT_EQ(cgroupUsage(usagePath), c.usage);
    }
}

}  // namespace
}  // namespace platform
