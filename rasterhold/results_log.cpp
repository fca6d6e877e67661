/*
 * Builds the text of the results log and the matching terminal lines from the run's state. The
 * functions return strings and write nothing themselves, so the caller decides where and in what
 * order they go. Row k of s.results is always paired with entry k of SizeLadder. Widths, decimals
 * and much of the wording come from the log_format constants, which lets the log row and the
 * terminal line show a figure with the same decimals.
 */
#include "rasterhold/results_log.h"

#include <cinttypes>

#include "support/log_format/backend.h"
#include "support/log_format/rasterhold.h"
#include "support/result_line.h"
#include "support/test_names.h"
#include "support/text_format.h"

namespace rasterhold {

namespace {

using support::appendFormatted;
namespace format = support::log_format::rasterhold;

constexpr double kMB = 1.0 / 1048576.0;

}  // namespace

const char* versionTitle() {
    // The pointer size of the build decides, so a 32-bit program on a 64-bit system still names
    // itself 32 bit.
    return sizeof(void*) == 8 ? "BMP Benchmark Version 2.2x for 64 bit Linux" : "BMP Benchmark Version 2.2x for 32 bit Linux";
}

std::string logHeaderText(const char* timeText, bool onWayland) {
    std::string out = " " + std::string(format::kRuleLength, format::kRuleCharacter) + "\n";
    const std::string mark = onWayland ? std::string(support::log_format::kWaylandTitleMark) : "";
    // The mark follows the title directly, with no space added between them; it is empty when the
    // run is not on Wayland.
    appendFormatted(out, " %s%s %s\n", versionTitle(), mark.c_str(), timeText);
    out += "           Rasterhold: enlarge, save, load, scroll and rotate times of 24-bit images\n\n";
    for (std::string_view line : {format::kHeadingLine1, format::kHeadingLine2, format::kHeadingLine3})
        out += std::string(line) + "\n";
    return out + "\n";
}

std::string resultLineText(const RasterholdState& s, int k) {
    const ResultsRow& r = s.results[k];
    // The order must match kColumnDecimals, which is indexed alongside it, and the column numbers
    // used in terminalLineText. Scroll time is scaled by 1000 in both places so that they agree.
    const double cells[6] = {r.enlarge, r.save, r.load, r.scrollTime * 1000, r.scrollRate, r.rotate};
    std::string out = support::formatText(" %*.*f", format::kCellWidth, format::kSizeDecimals, SizeLadder[k].bufferBytes * kMB);
    // Each * takes its width or precision from the arguments, so the column layout is changed in
    // the format constants and not here.
    for (int i = 0; i < 6; ++i) appendFormatted(out, " %*.*f", format::kCellWidth, format::kColumnDecimals[i], cells[i]);
    appendFormatted(out, " %*d\n", format::kCountWidth, s.bitbltCount);
    return out;
}

// Adds no newline of its own, unlike the memory and error lines.
std::string phaseLineText(int phase, uint32_t size, const char* what) {
    return std::string(format::kPhaseWords) + support::formatText("%2d Size %u %s", phase, size, what);
}

std::string memoryLineText(const MemorySample& m) {
    return support::formatText(" MB Free RAM %u PageFile %u\n", m.freePhysMB, m.freePageMB);
}

std::string errorLineText(const char* errorText) {
    return "\n" + std::string(format::kErrorMessageLabel) + errorText + " \n\n";
}

// Totals come from the latest sample but load and free figures from the worst values, so the block
// can combine different moments of the run. The closing remarks appear only when their condition
// held, and a plain run ends with the screen line.
std::string endBlockText(const RasterholdState& s) {
    const auto& lines = s.systemInfo.lines;
    std::string out = support::formatText("\n%s\n", lines[support::cpuLine]);
    appendFormatted(out, "%s\n", lines[support::brandLine]);
    appendFormatted(out, "%s\n", lines[support::archLine]);
    appendFormatted(out, "%s\n", lines[support::versionLine]);
    const MemorySample& m = s.sample;
    const MemoryWorst& w = s.worst;
    out += std::string(format::kMemoryTitle) + "\n";
    appendFormatted(out, "  Mbytes of physical memory    %u\n", m.totalPhysMB);
    appendFormatted(out, "  Percent of memory in use     %u\n", w.highestLoad);
    appendFormatted(out, "  Free physical memory Mbytes  %u\n", w.lowestFreePhysMB);
    appendFormatted(out, "  Mbytes of paging file        %u\n", m.totalPageMB);
    appendFormatted(out, "  Free Mbytes of paging file   %u\n", w.lowestFreePageMB);
    appendFormatted(out, "  User Mbytes of virtual space %" PRIu64 "\n", m.totalVirtualMB);
    appendFormatted(out, "  Free user virtual Mbytes     %" PRIu64 "\n", w.lowestFreeVirtualMB);
    const ScreenFacts& f = s.screen;
    out += format::kScreenLabel;
    // Bits times 0.125 gives bytes a pixel and makes the whole product floating point, so no
    // division cuts digits. These are MB of 1000 x 1000 bytes, unlike the image sizes: 1920 x 1080
    // x 32 gives 4 x 1.92 x 1.08, printed as 8.3.
    appendFormatted(out, "%d x %d x %d bits = %4.1f MB\n", f.width, f.height, f.bitsPerPixel,
                    f.bitsPerPixel * 0.125 * f.width / 1000 * f.height / 1000);
    if (s.settings.commandLine[0]) out += std::string(format::kCommandsLabel) + s.settings.commandLine + "\n";
    if (s.settings.writeThrough) out += "\n  Original CreateFile using FILE_FLAG_WRITE_THROUGH \n";
    if (s.fileCacheUsed)
        out += "\n  The file system refused O_DIRECT: the file cache could not be bypassed \n";
    // Printed only while the limit's ladder end is still the one in force; if the settings hold
    // another end, the memory limit did not choose the size.
    if (s.memoryLimitLine[0] && s.settings.ladderEnd == s.limitLadderEnd)
        appendFormatted(out, "\n  Default maximum image size chosen for the %s \n", s.memoryLimitLine);
    if (s.memoryFileSystem)
        appendFormatted(out, "\n  The image files are on %s: they are held in memory, not written to a disk \n",
                        s.memoryFileSystem);
    return out;
}

std::string terminalLineText(const RasterholdState& s, int k) {
    const ResultsRow& r = s.results[k];
    const LadderEntry& e = SizeLadder[k];
    const std::string size = support::formatText("%.1f MB %d x %d", e.bufferBytes * kMB, e.dimension, e.dimension);
    // A run times the ladder from entry 2 (408 x 408): that is size 1.
    const int number = k - 1;
    // Each figure led by its column's name, with the log's decimals.
    auto figure = [](int column, double value) {
        // One index picks the name, unit and decimals, so both tables must keep the same column
        // order. Column 6, the count, needs an entry in kColumnDecimals too, although the log
        // row's loop stops at 5.
        const support::TestName& c = support::kRasterholdColumnNames[column];
        return support::Figure{value, format::kColumnDecimals[column], c.unit, c.name};
    };
    const double count = s.bitbltCount;
    // This short form leaves out columns 3 to 5, the scroll and rotate figures.
    if (s.settings.minTime) {
        // Without the display tests the loaded image is not shown.
        support::Figure load = figure(2, r.load);
        load.label = "Load";
        return support::resultLine(number, size, {figure(0, r.enlarge), figure(1, r.save), load, figure(6, count)});
    }
    return support::resultLine(number, size, {figure(0, r.enlarge), figure(1, r.save), figure(2, r.load),
                                             figure(3, r.scrollTime * 1000), figure(4, r.scrollRate),
                                             figure(5, r.rotate), figure(6, count)});
}

std::string endLineText(const char* timeText) {
    return "\n                    " + std::string(format::kEndWords) + timeText + " \n";
}

// Scrolling fills columns 3 and 4 but is identified by 3, its first. Any value other than 0 to 3
// is reported as rotate, whose own column is 5. The image size is taken from s.k, so this has to
// be called while s.k still points at the entry concerned.
std::string notShownTextOf(const RasterholdState& s) {
    // The timed spans by the first column they fill.
    const char* test = s.notShownColumn == 0   ? "enlarge"
                       : s.notShownColumn == 1 ? "save"
                       : s.notShownColumn == 2 ? "load"
                       : s.notShownColumn == 3 ? "scroll"
                                               : "rotate";
    const std::string during =
        support::formatText("the %s test of the %.1f MB image", test, SizeLadder[s.k].bufferBytes * kMB);
    return support::notShownText(s.notShownFault, during, "results");
}

}  // namespace rasterhold
