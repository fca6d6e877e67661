/*
 * Pins the wording of the results log and the arithmetic behind its figures by comparing built
 * strings with literal ones, so a changed space or rounding fails here. Most tests fill a
 * RasterholdState by hand and pass it, or plain values, to the text builders, with no window or
 * timed run. The RunLog test works on a real file in a temporary folder and follows the order
 * open, add, flush, close, release. The memory tests go from /proc text to a sample, from samples
 * to the worst case, and from there to lines. The last test covers the scroll test's step counts.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "rasterhold/memory_lines.h"
#include "rasterhold/results_log.h"
#include "rasterhold/run_log.h"
#include "rasterhold/scroll_plan.h"
#include "rasterhold/startup.h"
#include "support/tests/file_size_limit.h"

namespace rasterhold {
namespace {

TEST(ResultsLog, EntryHeaderByteForByte) {
    // The version names the build's word size: 64 bit, or 32 in the i386 tree.
    const std::string bits = sizeof(void*) == 8 ? "64" : "32";
    // The date text brings its own line end, as ctime's does, so only one of the two line ends
    // after it comes from the header.
    EXPECT_EQ(logHeaderText("Tue Dec 22 04:37:45 2026\n"),
              " ####################################################################\n"
              " BMP Benchmark Version 2.2x for " + bits + " bit Linux Tue Dec 22 04:37:45 2026\n\n"
              "           Rasterhold: enlarge, save, load, scroll and rotate times of 24-bit images\n\n"
              "   Input Enlarge    Save    Load  Scroll  Scroll  Rotate     Use\n"
              "   Image Display         Display /Repeat Overall  90 deg    Fast\n"
              "  Mbytes    Secs    Secs    Secs   msecs  MB/Sec    Secs  BitBlt\n\n");
    // Timed on native Wayland: the mark after the version, the rest as it was.
    const std::string wayland = logHeaderText("Tue Dec 22 04:37:45 2026\n", true);
    EXPECT_NE(wayland.find("\n BMP Benchmark Version 2.2x for " + bits + " bit Linux on Wayland Tue Dec 22 04:37:45 2026\n\n"),
              std::string::npos);
    // The cut at the first blank line drops the title line together with its date, so a dummy date
    // of "x" will do for the comparison.
    EXPECT_EQ(wayland.substr(wayland.find("\n\n")), logHeaderText("x\n").substr(logHeaderText("x\n").find("\n\n")));
}

TEST(ResultsLog, ResultLinesLineUpUnderTheHeadings) {
    RasterholdState s;
    // The row holds seconds, but the scroll column is told in milliseconds: 0.00012 s prints as
    // 0.1. The BitBlt count is taken from the state, not from this row.
    s.results[2] = ResultsRow{0.0123, 0.004, 0.0071, 0.00012, 5000.04, 0.019};
    s.bitbltCount = 3;
    EXPECT_EQ(resultLineText(s, 2), "     0.5    0.01    0.00    0.01     0.1  5000.0    0.02      3\n");
    // Sizes double with each index, so index 2 is 0.5 MB and index 12 is 0.5 x 2^10 = 512 MB.
    // Rounding can widen a figure: 9.999 becomes 10.00 and must still fit its column.
    s.results[12] = ResultsRow{12.345, 3.5, 2.25, 0.0456, 68.9, 9.999};
    s.bitbltCount = 0;
    EXPECT_EQ(resultLineText(s, 12), "   512.0   12.35    3.50    2.25    45.6    68.9   10.00      0\n");
    // A minimum-time entry: nothing scrolled or rotated.
    s.results[3] = ResultsRow{0.02, 0.01, 0.01, 0, 0, 0};
    EXPECT_EQ(resultLineText(s, 3), "     1.0    0.02    0.01    0.01     0.0     0.0    0.00      0\n");
}

TEST(ResultsLog, PhaseMemoryAndErrorLines) {
    // A phase line has no line end of its own, so the memory text, which does end the line, can
    // follow it.
    EXPECT_EQ(phaseLineText(3, 499712, ""), " Phase  3 Size 499712 ");
    EXPECT_EQ(phaseLineText(13, 0, "after run "), " Phase 13 Size 0 after run ");
    EXPECT_EQ(phaseLineText(11, 2097152, "after displayBMP2 "), " Phase 11 Size 2097152 after displayBMP2 ");
    MemorySample m;
    m.freePhysMB = 1234;
    m.freePageMB = 56;
    EXPECT_EQ(memoryLineText(m), " MB Free RAM 1234 PageFile 56\n");
    EXPECT_EQ(errorLineText("Escape Pressed"), "\n  ERROR MESSAGE Escape Pressed \n\n");
    RasterholdState s;
    s.k = 4;
    // Column 3 is told as scroll and column 5 as rotate, which fits counting the timed columns
    // from 0 with the two scroll figures at 3 and 4. The size comes from k.
    s.notShownColumn = 3;
    s.notShownFault = support::ViewFault::covered;
    EXPECT_EQ(notShownTextOf(s), "The window was covered during the scroll test of the 2.0 MB image; the results are not valid");
    s.k = 2;
    s.notShownColumn = 5;
    EXPECT_EQ(notShownTextOf(s), "The window was covered during the rotate test of the 0.5 MB image; the results are not valid");
    EXPECT_EQ(endLineText("Tue Dec 22 05:00:01 2026\n"), "\n                    End at Tue Dec 22 05:00:01 2026\n \n");
}

// Gives the sample and the worst case different figures, such as 600 and 400 MB of free RAM, so
// the end block shows which of the two each line was taken from.
RasterholdState& machine(RasterholdState& s) {
    std::strcpy(s.systemInfo.lines[support::cpuLine], "  CPU line");
    std::strcpy(s.systemInfo.lines[support::brandLine], "  brand line");
    std::strcpy(s.systemInfo.lines[support::archLine], "  arch line");
    std::strcpy(s.systemInfo.lines[support::versionLine], "  version line");
    s.sample = MemorySample{30, 1024, 600, 2048, 1500, 134217728, 134217000};
    s.worst = MemoryWorst{45, 400, 1200, 134216000};
    s.screen = ScreenFacts{32, 1024, 768, 60};
    return s;
}

TEST(ResultsLog, EndBlockWithWorstMemoryScreenAndCommands) {
    RasterholdState s;
    machine(s);
    // Totals come from the sample, load and free figures from the worst case. The screen's 1024 x
    // 768 x 4 = 3,145,728 bytes read 3.1 in millions; dividing by 1048576 would give 3.0. With no
    // command line the block stops here.
    EXPECT_EQ(endBlockText(s),
              "\n  CPU line\n  brand line\n  arch line\n  version line\n"
              "  Memory Status Maximum Use\n"
              "  Mbytes of physical memory    1024\n"
              "  Percent of memory in use     45\n"
              "  Free physical memory Mbytes  400\n"
              "  Mbytes of paging file        2048\n"
              "  Free Mbytes of paging file   1200\n"
              "  User Mbytes of virtual space 134217728\n"
              "  Free user virtual Mbytes     134216000\n"
              "  Screen setting 1024 x 768 x 32 bits =  3.1 MB\n");
    std::strcpy(s.settings.commandLine, "AUTO WRITETHRU");
    s.settings.writeThrough = true;
    const std::string block = endBlockText(s);
    const std::string tail =
        "  Screen setting 1024 x 768 x 32 bits =  3.1 MB\n"
        "  Batch Commands: AUTO WRITETHRU\n"
        "\n  Original CreateFile using FILE_FLAG_WRITE_THROUGH \n";
    // Comparing the tail also proves that nothing follows the write-through line.
    EXPECT_EQ(block.substr(block.size() - tail.size()), tail);
}

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// comparison.
std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The run's text reaches the file only at a flush, so phase and memory lines
// gathered during a timed span cost no file write there.
TEST(RunLog, TextReachesTheFileAtFlushesOnly) {
    // A writable array, because mkdtemp puts the folder's real name over the X's.
    char dir[] = "/tmp/rasterhold-log-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/BMPTime.txt";
    std::ofstream(path) << "earlier\n";
    RunLog log;
    // Text added before open is dropped: it appears in none of the file contents expected below.
    log.add("not open\n");
    ASSERT_TRUE(log.open(path.c_str()));
    log.add("header\n");
    log.add(" Phase  2 Size 499712 ");
    EXPECT_EQ(fileText(path), "earlier\n");
    EXPECT_TRUE(log.flush());
    EXPECT_EQ(fileText(path), "earlier\nheader\n Phase  2 Size 499712 ");
    log.add("end\n");
    // Closing writes what is still waiting, here "end", without a flush before it.
    EXPECT_TRUE(log.close());
    EXPECT_EQ(fileText(path), "earlier\nheader\n Phase  2 Size 499712 end\n");
    log.release();  // the next run may have the log

    // A disk that fills at the second flush: the log is left as the run
    // found it (the limit stands above the captured message's length).
    const std::string earlier = std::string(300, 'e') + "\n";
    { std::ofstream(path, std::ios::trunc) << earlier; }
    RunLog full;
    ASSERT_TRUE(full.open(path.c_str()));
    full.add("header\n");
    EXPECT_TRUE(full.flush());
    {
        // The file now holds 301 + 7 = 308 bytes and the limit is 311, so the 41 bytes added next
        // cannot all be written and the flush fails partway.
        support::tests::FileSizeLimit limit(earlier.size() + 10);
        ::testing::internal::CaptureStderr();
        full.add(std::string(40, 'r') + "\n");
        EXPECT_FALSE(full.flush());
        ::testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(full.failureText(), "writing to results file " + path + " failed: File too large");
    // After a failed write the log stays failed: later text is not written, close reports false,
    // and the header flushed earlier is gone from the file too.
    full.add("more\n");
    EXPECT_FALSE(full.close());
    EXPECT_EQ(fileText(path), earlier);
    full.release();
    // The file goes first, since rmdir removes only an empty folder.
    unlink(path.c_str());
    rmdir(dir);
}

TEST(MemoryStatus, FiguresFromProcFiles) {
    const char* meminfo =
        "MemTotal:        2097152 kB\nMemFree:          100000 kB\nMemAvailable:     524288 kB\n"
        "CommitLimit:     3145728 kB\nCommitted_AS:    1048576 kB\n";
    const char* status = "Name:\trasterhold\nVmSize:\t   1048576 kB\n";
    // Free RAM is MemAvailable, 524288 / 1024 = 512 MB, not MemFree; the load is then (2048 - 512)
    // / 2048 = 75%. Free paging space is CommitLimit less Committed_AS, and free address space is
    // 2^47 bytes less VmSize.
    const MemorySample m = sampleFrom(platform::memoryFiguresFrom(meminfo, status, uint64_t{1} << 47));
    EXPECT_EQ(m.totalPhysMB, 2048u);
    EXPECT_EQ(m.freePhysMB, 512u);
    EXPECT_EQ(m.load, 75u);
    EXPECT_EQ(m.totalPageMB, 3072u);
    EXPECT_EQ(m.freePageMB, 2048u);
    EXPECT_EQ(m.totalVirtualMB, 134217728u);
    EXPECT_EQ(m.freeVirtualMB, 134217728u - 1024u);
    // Over-committed: no paging file left, not a wrapped-around figure.
    const MemorySample over = sampleFrom(
        platform::memoryFiguresFrom("MemTotal: 1024 kB\nCommitLimit: 1024 kB\nCommitted_AS: 4096 kB\n", "", 0));
    EXPECT_EQ(over.freePageMB, 0u);
    EXPECT_EQ(over.freeVirtualMB, 0u);
}

TEST(MemoryStatus, WorstKeepsTheExtremesAndTheLinesShowThem) {
    RasterholdState s;
    s.sample = MemorySample{20, 1024, 800, 2048, 1800, 4096, 4000};
    // Seeded from a real reading, because lowest values that began at 0 could never be undercut.
    s.worst = worstFrom(s.sample);
    buildMemoryStartLines(s);
    updateWorst(s.worst, MemorySample{60, 1024, 300, 2048, 1900, 4096, 3000});
    updateWorst(s.worst, MemorySample{40, 1024, 500, 2048, 1000, 4096, 3500});
    // Each extreme is kept by itself: load 60 and free RAM 300 come from the second reading, the
    // paging file's 1000 from the third.
    EXPECT_EQ(s.worst.highestLoad, 60u);
    EXPECT_EQ(s.worst.lowestFreePhysMB, 300u);
    EXPECT_EQ(s.worst.lowestFreePageMB, 1000u);
    EXPECT_EQ(s.worst.lowestFreeVirtualMB, 3000u);
    buildMemoryMaxLines(s);
    EXPECT_STREQ(s.memoryStartLines[0], "  Mbytes of physical memory    \t1024");
    EXPECT_STREQ(s.memoryStartLines[4], "  Free Mbytes of paging file   \t1800");
    EXPECT_STREQ(s.memoryMaxLines[1], "  Percent of memory in use     \t60");
    EXPECT_STREQ(s.memoryMaxLines[4], "  Free Mbytes of paging file   \t1000");
    EXPECT_STREQ(s.memoryMaxLines[6], "  Free user virtual Mbytes     \t3000");
}

TEST(ScreenLine, WithAndWithoutRefreshRate) {
    RasterholdState s;
    s.screen = ScreenFacts{32, 1280, 1024, 60};
    buildScreenLine(s);
    EXPECT_STREQ(s.screenLine, " Screen setting 1280 x 1024 x 32, at 60 Hz");
    // A refresh rate of 1 stands for the default rate, and it changes the start of the line as
    // well as the end.
    s.screen.refreshHz = 1;
    buildScreenLine(s);
    EXPECT_STREQ(s.screenLine, " Initial screen setting 1280 x 1024 x 32, at default Hz");
}

TEST(ScrollPlan, ModeAndCounts) {
    // 576 fits a 768-high client area, 816 does not.
    EXPECT_TRUE(scrollsAcross(576, 768));
    EXPECT_FALSE(scrollsAcross(816, 768));
    EXPECT_TRUE(scrollsAcross(768, 768));
    EXPECT_FALSE(scrollsAcross(769, 768));
    // 20 steps in 0.1 s with 2 s: 100 each way.
    EXPECT_EQ(acrossCount(2, 0.1, 1000), 100);
    // The room caps the count, but the minimum of 10 wins over the cap, even for a negative room.
    EXPECT_EQ(acrossCount(2, 0.1, 50), 50);
    // A client area only a few pixels wider than the image: 10 regardless.
    EXPECT_EQ(acrossCount(2, 0.1, 2), 10);
    EXPECT_EQ(acrossCount(2, 0.1, -3), 10);
    // A calibration time of 0 leads to the full room instead of a division by zero.
    EXPECT_EQ(acrossCount(2, 0.0, 300), 300);  // no measurable calibration time
    EXPECT_EQ(downCount(2, 0.1, 500), 100);
    EXPECT_EQ(downCount(2, 0.1, 48), 48);
    EXPECT_EQ(downCount(1, 10.0, 500), 10);
    // 480 / 100 is cut to 4, so 100 steps cover 400 rows and stay inside the 480; a step is at
    // least 1.
    EXPECT_EQ(downStep(480, 100), 4);
    EXPECT_EQ(downStep(48, 48), 1);
    EXPECT_EQ(downStep(7, 10), 1);
}

}  // namespace
}  // namespace rasterhold
