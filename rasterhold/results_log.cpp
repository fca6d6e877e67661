#include "rasterhold/results_log.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace rasterhold {

namespace {

void appendf(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

void appendf(std::string& out, const char* fmt, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    if (n > 0) out.append(buffer, static_cast<size_t>(n) < sizeof buffer ? n : sizeof buffer - 1);
}

constexpr double kMB = 1.0 / 1048576.0;

}  // namespace

const char* versionTitle() {
    return sizeof(void*) == 8 ? "BMP Benchmark Version 2.2x for 64 bit Linux" : "BMP Benchmark Version 2.2x for 32 bit Linux";
}

std::string ctimeNow() {
    const time_t now = std::time(nullptr);
    char text[64];
    if (!ctime_r(&now, text)) return "\n";
    return text;
}

std::string logHeaderText(const char* timeText) {
    std::string out = " ####################################################################\n";
    appendf(out, " %s %s\n", versionTitle(), timeText);
    out += "           Rasterhold: enlarge, save, load, scroll and rotate times of 24-bit images\n\n";
    out += "   Input Enlarge    Save    Load  Scroll  Scroll  Rotate     Use\n";
    out += "   Image Display         Display /Repeat Overall  90 deg    Fast\n";
    out += "  Mbytes    Secs    Secs    Secs   msecs  MB/Sec    Secs  BitBlt\n\n";
    return out;
}

std::string resultLineText(const RasterholdState& s, int k) {
    const ResultsRow& r = s.results[k];
    std::string out;
    appendf(out, " %7.1f %7.2f %7.2f %7.2f %7.1f %7.1f %7.2f %6d\n", SizeLadder[k].bufferBytes * kMB, r.enlarge, r.save,
            r.load, r.scrollTime * 1000, r.scrollRate, r.rotate, s.bitbltCount);
    return out;
}

std::string phaseLineText(int phase, uint32_t size, const char* what) {
    std::string out;
    appendf(out, " Phase %2d Size %u %s", phase, size, what);
    return out;
}

std::string memoryLineText(const MemorySample& m) {
    std::string out;
    appendf(out, " MB Free RAM %u PageFile %u\n", m.freePhysMB, m.freePageMB);
    return out;
}

std::string errorLineText(const char* errorText) {
    std::string out;
    appendf(out, "\n  ERROR MESSAGE %s \n\n", errorText);
    return out;
}

std::string endBlockText(const RasterholdState& s) {
    const auto& lines = s.systemInfo.lines;
    std::string out;
    appendf(out, "\n%s\n", lines[support::cpuLine]);
    appendf(out, "%s\n", lines[support::brandLine]);
    appendf(out, "%s\n", lines[support::archLine]);
    appendf(out, "%s\n", lines[support::versionLine]);
    const MemorySample& m = s.sample;
    const MemoryWorst& w = s.worst;
    out += "  Memory Status Maximum Use\n";
    appendf(out, "  Mbytes of physical memory    %u\n", m.totalPhysMB);
    appendf(out, "  Percent of memory in use     %u\n", w.highestLoad);
    appendf(out, "  Free physical memory Mbytes  %u\n", w.lowestFreePhysMB);
    appendf(out, "  Mbytes of paging file        %u\n", m.totalPageMB);
    appendf(out, "  Free Mbytes of paging file   %u\n", w.lowestFreePageMB);
    appendf(out, "  User Mbytes of virtual space %" PRIu64 "\n", m.totalVirtualMB);
    appendf(out, "  Free user virtual Mbytes     %" PRIu64 "\n", w.lowestFreeVirtualMB);
    const ScreenFacts& f = s.screen;
    appendf(out, "  Screen setting %d x %d x %d bits = %4.1f MB\n", f.width, f.height, f.bitsPerPixel,
            f.bitsPerPixel * 0.125 * f.width / 1000 * f.height / 1000);
    if (s.settings.commandLine[0]) appendf(out, "  Batch Commands: %s\n", s.settings.commandLine);
    if (s.settings.writeThrough) out += "\n  Original CreateFile using FILE_FLAG_WRITE_THROUGH \n";
    if (s.fileCacheUsed)
        out += "\n  The file system refused O_DIRECT: the file cache could not be bypassed \n";
    return out;
}

std::string endLineText(const char* timeText) {
    std::string out;
    appendf(out, "\n                    End at %s \n", timeText);
    return out;
}

}  // namespace rasterhold
