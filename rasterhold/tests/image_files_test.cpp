// saveImageFile and loadImageFile on real files: in a fresh directory of
// the test's own, and on small tmpfs and ramfs mounts where the test may
// mount them (a full disk, a file system without O_DIRECT).
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "rasterhold/bmp_layout.h"
#include "rasterhold/image_operations.h"
#include "rasterhold/image_files.h"
#include "rasterhold/results_log.h"
#include "rasterhold/test_driver.h"
#include "platform/process/signals.h"

namespace rasterhold {
namespace {

// Works inside a temporary directory of its own, because the ladder's file names carry no path and
// land wherever the process stands. The working directory belongs to the whole process, so these
// tests must not run in parallel threads.
class ImageFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/rasterhold-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_NE(getcwd(home_, sizeof home_), nullptr);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        if (!mounted_.empty()) {
            // Step out of the mounted file system first: umount refuses one that is still a
            // working directory, and rm could then not remove the mount point.
            ASSERT_EQ(chdir(dir_.c_str()), 0);
            umount(mounted_.c_str());
        }
        ASSERT_EQ(chdir(home_), 0);
        std::system(("rm -rf " + dir_).c_str());
    }

    // Mounts a file system of the type on a subdirectory and works there;
    // false when this test may not mount.
    bool mountAndEnter(const char* type, const char* options) {
        const std::string where = dir_ + "/mnt";
        mkdir(where.c_str(), 0755);
        // mounted_ is filled in only after a successful mount, so TearDown does not try to unmount
        // a file system that was never there.
        if (mount(type, where.c_str(), type, 0, options) != 0) return false;
        mounted_ = where;
        return chdir(where.c_str()) == 0;
    }

    // An output image of entry k with a recognisable picture.
    void makeOutput(int k) {
        s_.k = k;
        s_.settings.ladderEnd = k + 1;
        ASSERT_TRUE(makeImageBuffer(s_));
        const int n = SizeLadder[k].dimension;
        uint8_t* px = s_.outputImage.buffer.data() + kPixelOffset;
        // The term i * 31 alone repeats after 256 bytes, so all 4096-byte blocks would look alike;
        // adding i >> 12 makes neighbouring blocks differ, and a page stored in its neighbour's
        // place shows. The first pixel is 0, 31, 62.
        for (size_t i = 0; i < static_cast<size_t>(n) * n * 3; ++i) px[i] = static_cast<uint8_t>(i * 31 + (i >> 12));
        // makeImageBuffer has set writeName by now; copying it makes loadImageFile open the very
        // file that saveImageFile writes.
        std::snprintf(s_.readName, sizeof s_.readName, "%s", s_.writeName);
    }

    // An absent file gives -1. stat follows symbolic links, so the link test asks lstat about the
    // name itself.
    long fileSize(const char* name) {
        struct stat st;
        return stat(name, &st) == 0 ? st.st_size : -1;
    }

    RasterholdState s_;
    std::string dir_, mounted_;
    char home_[4096] = {};
};

TEST_F(ImageFiles, HeadersOfTheBlock) {
    for (int k : {2, 3, 4}) {
        makeOutput(k);
        const int n = SizeLadder[k].dimension;
        const uint8_t* b = s_.outputImage.buffer.data();
        EXPECT_EQ(s_.outputImage.buffer.size(), SizeLadder[k].bufferBytes);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        // The recorded length is headers plus pixels and not the block: for 408 it is 408 * 408 *
        // 3 + 54 = 499446, while the block has 499712 bytes. The 266 bytes left over are the tail
        // after the picture.
        EXPECT_EQ(readU32(b + 2), static_cast<uint32_t>(n * n * 3 + 54));
        EXPECT_EQ(readU32(b + 6), 0u);
        EXPECT_EQ(readU32(b + 10), 54u);
        EXPECT_EQ(readU32(b + 14), 40u);
        EXPECT_EQ(readU32(b + 18), static_cast<uint32_t>(n));
        EXPECT_EQ(readU32(b + 22), static_cast<uint32_t>(n));
        EXPECT_EQ(readU16(b + 26), 1);
        EXPECT_EQ(readU16(b + 28), 24);
        EXPECT_EQ(readU32(b + 30), 0u);
        EXPECT_EQ(readU32(b + 34), static_cast<uint32_t>(n * n * 3));
        for (int at = 38; at < 54; ++at) EXPECT_EQ(b[at], 0) << at;
        EXPECT_STREQ(s_.writeName, SizeLadder[k].fileName);
    }
}

TEST_F(ImageFiles, SavedFileHoldsTheWholeBlockAndLoadsBackUnchanged) {
    for (int k : {2, 3, 4, 5}) {
        SCOPED_TRACE(k);
        makeOutput(k);
        ASSERT_TRUE(saveImageFile(s_)) << s_.errorText;
        EXPECT_EQ(fileSize(SizeLadder[k].fileName), static_cast<long>(SizeLadder[k].bufferBytes));
        // A second block receives the load, so equal bytes can only have come through the file.
        platform::PageBlock target;
        ASSERT_TRUE(target.allocate(SizeLadder[k].bufferBytes));
        ASSERT_TRUE(loadImageFile(s_, target)) << s_.errorText;
        EXPECT_EQ(std::memcmp(target.data(), s_.outputImage.buffer.data(), SizeLadder[k].bufferBytes), 0);
    }
    // Holds where the file system under /tmp accepts O_DIRECT; the ramfs test below sees the flag
    // set when it is refused.
    EXPECT_FALSE(s_.fileCacheUsed);
}

// Gives the first line of output, newline included. A command that cannot run gives an empty
// string, so the test fails where ImageMagick is not installed.
std::string commandOutput(const std::string& command) {
    FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    if (!p) return "";
    char out[256] = {};
    std::fgets(out, sizeof out, p);
    pclose(p);
    return out;
}

TEST_F(ImageFiles, AnotherReaderSeesAn816By816TwentyFourBitPicture) {
    makeOutput(4);
    ASSERT_TRUE(saveImageFile(s_)) << s_.errorText;
    // ImageMagick warns about the zero tail past the recorded length but
    // reads the picture the headers describe: 8 bits a channel.
    const std::string facts = commandOutput("identify -format '%w %h %z %m' B816x816.bmp");
    EXPECT_EQ(facts.rfind("816 816 8 BMP", 0), 0u) << facts;
    // The first stored row is the bottom of the picture: blue 0, green 31, red 62.
    EXPECT_EQ(commandOutput("convert B816x816.bmp -format '%[pixel:p{0,815}]' info:"), "srgb(62,31,0)");
}

TEST_F(ImageFiles, TruncatedFilesShowThePieceSize) {
    // 576 x 576 is read as one piece of 999424 bytes, 816 x 816 as pieces of 1 MB.
    const struct {
        int k;
        // The length left in the file. 1048576 + 8192 keeps the first piece whole and breaks the
        // second, and bytesRead in the message then counts just the failing piece: 8192 and not
        // 1056768.
        long cut;
        const char* message;
    } cases[] = {
        {3, 500000,
         " Failed to load file B576x576.bmp\n Dimensions 576\n sizeToRead 999424\n dataLength 995382\nbytesRead "
         "500000\n Error 0 0x00000000"},
        {4, 1048576 + 8192,
         " Failed to load file B816x816.bmp\n Dimensions 816\n sizeToRead 1048576\n dataLength 1997622\nbytesRead "
         "8192\n Error 0 0x00000000"},
    };
    for (const auto& c : cases) {
        makeOutput(c.k);
        ASSERT_TRUE(saveImageFile(s_)) << s_.errorText;
        ASSERT_EQ(truncate(SizeLadder[c.k].fileName, c.cut), 0);
        platform::PageBlock target;
        ASSERT_TRUE(target.allocate(SizeLadder[c.k].bufferBytes));
        EXPECT_FALSE(loadImageFile(s_, target));
        EXPECT_STREQ(s_.errorText, c.message);
    }
}

// A file changed between save and load (here through its header fields)
// is refused before anything draws from it.
TEST_F(ImageFiles, ChangedHeaderIsALoadFailure) {
    // The offsets are those checked in HeadersOfTheBlock: width, height, bits per pixel,
    // signature, start of the pixels and recorded length. 0x80000000 turns negative when read as a
    // signed width.
    const struct {
        int offset;
        uint32_t value;
        int width;
    } cases[] = {
        {18, 20000, 4}, {22, 20000, 4}, {18, 0x80000000u, 4}, {28, 32, 2}, {0, 'X', 1}, {10, 1024, 4}, {2, 54, 4},
    };
    makeOutput(4);
    ASSERT_TRUE(saveImageFile(s_)) << s_.errorText;
    std::string original;
    {
        std::ifstream in("B816x816.bmp", std::ios::binary);
        original.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        std::string changed = original;
        // Writes the low byte first, as BMP stores its numbers: 20000 is 0x4e20 and becomes 20 4e
        // 00 00.
        for (int i = 0; i < c.width; ++i) changed[c.offset + i] = static_cast<char>(c.value >> (8 * i));
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before loadImageFile opens it.
        std::ofstream("B816x816.bmp", std::ios::binary | std::ios::trunc) << changed;
        platform::PageBlock target;
        ASSERT_TRUE(target.allocate(SizeLadder[4].bufferBytes));
        EXPECT_FALSE(loadImageFile(s_, target));
        EXPECT_STREQ(s_.errorText, "Bad header in file B816x816.bmp: not the 816 x 816 24-bit image that was saved");
    }
    // With the original bytes back, the same load succeeds, so the refusals above came from the
    // altered fields and not from rewriting the file.
    std::ofstream("B816x816.bmp", std::ios::binary | std::ios::trunc) << original;
    platform::PageBlock target;
    ASSERT_TRUE(target.allocate(SizeLadder[4].bufferBytes));
    EXPECT_TRUE(loadImageFile(s_, target)) << s_.errorText;
}

TEST_F(ImageFiles, MissingFileGivesTheOpenMessage) {
    makeOutput(2);
    platform::PageBlock target;
    ASSERT_TRUE(target.allocate(SizeLadder[2].bufferBytes));
    EXPECT_FALSE(loadImageFile(s_, target));
    EXPECT_STREQ(s_.errorText, "Create Read Invalid Handle file B408x408.bmp Error 2 0x00000002");
}

TEST_F(ImageFiles, ExistingFileIsReplacedAndASymbolicLinkIsNotFollowed) {
    {
        std::ofstream("victim.txt") << "keep me";
        // The link bears the name entry 2 will be saved under; a save that followed it would
        // overwrite victim.txt, whose 7 bytes are checked after the save and again after cleanUp.
        ASSERT_EQ(symlink("victim.txt", "B408x408.bmp"), 0);
    }
    makeOutput(2);
    ASSERT_TRUE(saveImageFile(s_)) << s_.errorText;
    struct stat st;
    ASSERT_EQ(lstat("B408x408.bmp", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(fileSize("victim.txt"), 7);
    // Saving again over the file of the first save replaces it.
    ASSERT_TRUE(saveImageFile(s_)) << s_.errorText;
    EXPECT_EQ(fileSize("B408x408.bmp"), 499712);
    cleanUp(s_);
    EXPECT_EQ(fileSize("B408x408.bmp"), -1);
    EXPECT_EQ(fileSize("victim.txt"), 7);
}

TEST_F(ImageFiles, FullDiskGivesTheWriteMessageAndCleanUpLeavesNoFile) {
    if (!mountAndEnter("tmpfs", "size=1m")) GTEST_SKIP() << "cannot mount a small tmpfs here";
    makeOutput(4);  // 2 MB in two pieces of 1 MB: the disk fills during the transfer
    EXPECT_FALSE(saveImageFile(s_));
    const std::string message = s_.errorText;
    // 28 is ENOSPC. Where the disk fills decides the outcome: a call that fails outright reports
    // the whole 2097152-byte block, one that takes part of its data reports the 1048576-byte piece
    // and BytesOut, whose value is left open.
    const bool failedCall = message == "WriteFile B816x816.bmp failed, sizeToSave 2097152  Error 28 0x0000001c";
    const bool shortWrite = message.rfind("WriteFile B816x816.bmp, sizeToSave 1048576, BytesOut ", 0) == 0;
    EXPECT_TRUE(failedCall || shortWrite) << message;
    cleanUp(s_);
    EXPECT_EQ(fileSize("B816x816.bmp"), -1);
}

TEST_F(ImageFiles, ASaveWhoseDataCannotBeMadeDurableFails) {
    // Every write to the device is taken, but it refuses O_DIRECT and
    // fdatasync: nothing says the image reached a disk.
    makeOutput(2);
    std::snprintf(s_.writeName, sizeof s_.writeName, "/dev/null");
    EXPECT_FALSE(saveImageFile(s_));
    EXPECT_STREQ(s_.errorText, "WriteFile /dev/null failed, sizeToSave 499712  Error 22 0x00000016");
    EXPECT_TRUE(s_.fileCacheUsed);
}

TEST_F(ImageFiles, FileSystemWithoutDirectIoUsesTheCacheAndTheLogSaysSo) {
    if (!mountAndEnter("ramfs", "")) GTEST_SKIP() << "cannot mount a ramfs here";
    makeOutput(4);
    ASSERT_TRUE(saveImageFile(s_)) << s_.errorText;
    platform::PageBlock target;
    ASSERT_TRUE(target.allocate(SizeLadder[4].bufferBytes));
    ASSERT_TRUE(loadImageFile(s_, target)) << s_.errorText;
    EXPECT_EQ(std::memcmp(target.data(), s_.outputImage.buffer.data(), SizeLadder[4].bufferBytes), 0);
    EXPECT_TRUE(s_.fileCacheUsed);
    EXPECT_NE(endBlockText(s_).find("\n  The file system refused O_DIRECT: the file cache could not be bypassed \n"),
              std::string::npos);
}

TEST_F(ImageFiles, UnwritableDirectoryGivesTheCreateMessage) {
    if (geteuid() == 0) {
        // root writes anywhere: make the name a directory instead
        ASSERT_EQ(mkdir("B408x408.bmp", 0755), 0);
    } else {
        ASSERT_EQ(chmod(".", 0555), 0);
    }
    makeOutput(2);
    EXPECT_FALSE(saveImageFile(s_));
    // Opening a directory for writing fails with 21, and mode 0555 forbids creating a file with
    // 13; in hexadecimal the message ends in 00000015 or 0000000d.
    const int code = geteuid() == 0 ? 21 : 13;  // EISDIR, EACCES
    char expected[128];
    std::snprintf(expected, sizeof expected, "Create Write Invalid Handle file B408x408.bmp Error %d 0x%8.8x", code,
                  code);
    EXPECT_STREQ(s_.errorText, expected);
    // Write permission must come back before TearDown, or rm could not empty the directory for an
    // ordinary user.
    chmod(".", 0755);
}

TEST_F(ImageFiles, StopRequestEndsATransferAfterThePieceInHand) {
    makeOutput(5);  // four pieces of 1 MB
    // Sets the stop state directly, without raising a signal, before the save begins. It would
    // outlast this test, so it is cleared again before the expectations.
    platform::setTerminationSignal(SIGTERM);
    const bool saved = saveImageFile(s_);
    platform::setTerminationSignal(0);
    EXPECT_FALSE(saved);
    EXPECT_STREQ(s_.errorText, "Interrupted");
    EXPECT_EQ(fileSize("B1k1x1k1.bmp"), 1048576);
}

TEST_F(ImageFiles, StopRequestEndsEnlargementAfterTheRowAndAsksToExit) {
    s_.k = 2;
    ASSERT_TRUE(s_.evenSlot.buffer.allocate(SizeLadder[0].bufferBytes));
    writeBmpHeaders(s_.evenSlot.buffer.data(), 204);
    // 200 is even, so averaged pixels (100 + 100) equal copied ones and finished output rows hold
    // 200 throughout.
    std::memset(s_.evenSlot.buffer.data() + kPixelOffset, 200, 204 * 204 * 3);
    s_.currentSource = &s_.evenSlot;
    ASSERT_TRUE(makeImageBuffer(s_));
    platform::setTerminationSignal(SIGINT);
    const bool enlarged = enlargeWithBlur(s_);
    platform::setTerminationSignal(0);
    EXPECT_FALSE(enlarged);
    EXPECT_STREQ(s_.errorText, "Interrupted");
    ASSERT_EQ(s_.postedCommands.size(), 1u);
    EXPECT_EQ(s_.postedCommands.front(), kCommandExit);
    // The first source row made output rows 0 and 1; row 2 is untouched.
    const uint8_t* out = s_.outputImage.buffer.data() + kPixelOffset;
    // An output row has 408 * 3 = 1224 bytes, so index 2447 is the last byte of row 1 and 2448 the
    // first of row 2, still at the zero the buffer started with.
    EXPECT_EQ(out[2 * 408 * 3 - 1], 200);
    EXPECT_EQ(out[2 * 408 * 3], 0);
}

}  // namespace
}  // namespace rasterhold
