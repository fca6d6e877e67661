// The flags a direct-I/O file is really open with, as the kernel reports
// them in /proc/self/fdinfo: O_DIRECT, O_DSYNC for write-through.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/io/direct_file.h"
#include "platform/io/page_memory.h"

namespace platform {
namespace {

long openFlags(int fd) {
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
    std::string key;
    std::string value;
    while (info >> key >> value)
        if (key == "flags:") return std::stol(value, nullptr, 8);
    return -1;
}

class DirectFileFlags : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/direct-file-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        name_ = dir_ + "/image.bmp";
    }
    void TearDown() override {
        unlink(name_.c_str());
        rmdir(dir_.c_str());
    }
    std::string dir_, name_;
};

TEST_F(DirectFileFlags, WritesAndReadsPastTheCacheWithWriteThroughOnRequest) {
    for (bool writeThrough : {false, true}) {
        SCOPED_TRACE(writeThrough);
        DirectFile out;
        ASSERT_TRUE(out.create(name_.c_str(), writeThrough));
        ASSERT_TRUE(out.cacheBypassed());  // /tmp here takes O_DIRECT
        const long flags = openFlags(out.descriptor());
        EXPECT_TRUE(flags & O_DIRECT);
        EXPECT_EQ((flags & O_DSYNC) == O_DSYNC, writeThrough);
        PageBlock block;
        ASSERT_TRUE(block.allocate(8192));
        block.data()[4100] = 7;
        EXPECT_EQ(out.write(block.data(), 8192), 8192);
        EXPECT_TRUE(out.close());
        EXPECT_FALSE(out.isOpen());
        EXPECT_TRUE(out.close());  // nothing left to close

        DirectFile in;
        ASSERT_TRUE(in.open(name_.c_str(), false));
        EXPECT_TRUE(openFlags(in.descriptor()) & O_DIRECT);
        PageBlock back;
        ASSERT_TRUE(back.allocate(8192));
        EXPECT_EQ(in.read(back.data(), 8192), 8192);
        EXPECT_EQ(back.data()[4100], 7);
    }
}

// Data that was accepted by write() but cannot be forced out, and a close
// that fails, make close() report the failure with its errno.
TEST(DirectFileClose, ReportsTheSyncAndTheCloseThatFailed) {
    PageBlock block;
    ASSERT_TRUE(block.allocate(4096));

    // A character device takes no O_DIRECT, so it is written through the
    // cache, and fdatasync then has nothing to make durable.
    DirectFile device;
    ASSERT_TRUE(device.create("/dev/null", false));
    EXPECT_FALSE(device.cacheBypassed());
    EXPECT_EQ(device.write(block.data(), 4096), 4096);
    errno = 0;
    EXPECT_FALSE(device.close());
    EXPECT_EQ(errno, EINVAL);
    EXPECT_FALSE(device.isOpen());

    char pattern[] = "/tmp/direct-file-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string name = std::string(pattern) + "/image.bmp";
    DirectFile file;
    ASSERT_TRUE(file.create(name.c_str(), false));
    EXPECT_EQ(file.write(block.data(), 4096), 4096);
    ::close(file.descriptor());  // taken away behind its back
    errno = 0;
    EXPECT_FALSE(file.close());
    EXPECT_EQ(errno, EBADF);
    unlink(name.c_str());
    rmdir(pattern);
}

TEST(PageBlock, ZeroFilledPageAlignedAndReleasedOnce) {
    PageBlock a;
    ASSERT_TRUE(a.allocate(3 * 4096 + 10));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.data()) % 4096, 0u);
    for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a.data()[i], 0);
    PageBlock b = std::move(a);
    EXPECT_FALSE(a.held());
    EXPECT_TRUE(b.held());
    b.release();
    b.release();
    EXPECT_FALSE(b.held());
    EXPECT_FALSE(b.allocate(size_t{1} << 62));  // more than any address space
    EXPECT_FALSE(b.held());
}

}  // namespace
}  // namespace platform
