/*
 * Checks how text is split into lines and how small files are read, first on strings in memory,
 * then on real files. The file tests share a fixture that gives each its own temporary directory,
 * where they write one file and read it back. The last test reads a live /proc file, so it needs a
 * system that has one.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/text_lines.h"

namespace support {
namespace {

using Lines = std::vector<std::string>;

Lines linesOf(std::string_view text) {
    Lines out;
    // The views point into text, so each is copied into an owning string; the callback returns
    // nothing and so cannot stop the walk.
    forEachLine(text, [&](std::string_view line) { out.emplace_back(line); });
    return out;
}

TEST(TextLines, LinesOfATextAndStoppingEarly) {
    struct Case {
        std::string_view text;
        Lines lines;
    };
    // The NUL case passes its length, 5, because a plain literal would end at the NUL; it yields a
    // three-byte line and "c".
    const Case cases[] = {
        {"", {}},
        {"\n", {""}},
        {"one", {"one"}},                            // the last line without a line feed
        {"one\n", {"one"}},                          // a final line feed makes no empty line
        {"one\n\ntwo", {"one", "", "two"}},
        {"a\r\nb\r\n", {"a\r", "b\r"}},              // carriage returns are the parser's
        {std::string_view("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
    };
    for (const Case& c : cases) EXPECT_EQ(linesOf(c.text), c.lines) << '"' << c.text << '"';

    Lines seen;
    EXPECT_FALSE(forEachLine("a\nstop\nb\n", [&](std::string_view line) {
        seen.emplace_back(line);
        return line != "stop";
    }));
    EXPECT_EQ(seen, (Lines{"a", "stop"}));
    EXPECT_TRUE(forEachLine("a\nb", [](std::string_view) { return true; }));
}

class TextFile : public ::testing::Test {
protected:
    // mkdtemp replaces the X's inside dir_ itself, so path() names a usable file only after this
    // has run.
    void SetUp() override { ASSERT_NE(mkdtemp(dir_), nullptr); }
    void TearDown() override {
        // The file must go first, since rmdir removes only an empty directory.
        std::remove(path().c_str());
        rmdir(dir_);
    }
    std::string path() const { return std::string(dir_) + "/f.txt"; }
    // A failed ASSERT returns from this helper only; the calling test carries on.
    void write(const std::string& text) const {
        FILE* f = std::fopen(path().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
        ASSERT_EQ(std::fclose(f), 0);
    }

    char dir_[32] = "/tmp/text_lines_XXXXXX";
};

TEST_F(TextFile, AMissingFileIsNoTextAndAnEmptyOneIsEmpty) {
    EXPECT_FALSE(readSmallFile(path()).has_value());
    EXPECT_FALSE(forEachFileLine(path(), [](std::string_view) { ADD_FAILURE() << "a line of no file"; }));
    char buffer[8];
    EXPECT_TRUE(readSmallFile(path().c_str(), buffer, sizeof buffer).empty());

    write("");
    ASSERT_TRUE(readSmallFile(path()).has_value());
    EXPECT_EQ(*readSmallFile(path()), "");
    EXPECT_TRUE(forEachFileLine(path(), [](std::string_view) { ADD_FAILURE() << "a line of an empty file"; }));
}

// A line longer than any piece the reader takes at a time, a last line
// without a line feed, and a limit that cuts the file.
TEST_F(TextFile, LongLinesTheLastLineAndTheLimit) {
    const std::string longLine(100000, 'x');
    write("MemTotal: 1 kB\n" + longLine + "\nlast");
    Lines lines;
    EXPECT_TRUE(forEachFileLine(path(), [&](std::string_view line) { lines.emplace_back(line); }));
    EXPECT_EQ(lines, (Lines{"MemTotal: 1 kB", longLine, "last"}));

    EXPECT_EQ(readSmallFile(path(), 9), "MemTotal:");
    EXPECT_EQ(readSmallFile(path(), 4096)->size(), 4096u);

    char buffer[20];
    // The 20 bytes are the 15 of the first line with its line feed, then five of the long line.
    EXPECT_EQ(readSmallFile(path().c_str(), buffer, sizeof buffer), "MemTotal: 1 kB\nxxxxx");
}

TEST(TextLines, ReadsTheKernelsOwnFiles) {
    // /proc files report no size; the text must still come whole.
    const std::optional<std::string> status = readSmallFile("/proc/self/status");
    ASSERT_TRUE(status.has_value());
    bool name = false, vmSize = false;
    forEachLine(*status, [&](std::string_view line) {
        // rfind with position 0 can match only at the line's start, making it a prefix test.
        name = name || line.rfind("Name:", 0) == 0;
        vmSize = vmSize || line.rfind("VmSize:", 0) == 0;
    });
    EXPECT_TRUE(name && vmSize) << *status;
    EXPECT_EQ(status->back(), '\n');
}

}  // namespace
}  // namespace support
