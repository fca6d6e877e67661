/*
 * Converts the machine's byte figures into a sample in MB, folds samples into running worst
 * values, and formats either kind as seven lines of text. worstFrom seeds the worst values from
 * one sample, and updateWorst then only moves them towards higher load and lower free figures. The
 * start and max line builders share buildMemoryLines and write into fixed buffers in the state, so
 * a later build replaces the earlier text.
 */
#include "rasterhold/memory_lines.h"

#include <cinttypes>
#include <cstdio>

namespace rasterhold {

MemorySample sampleFrom(const platform::MemoryFigures& f) {
    MemorySample m;
    m.totalPhysMB = static_cast<uint32_t>(f.totalPhysical >> 20);
    m.freePhysMB = static_cast<uint32_t>(f.availablePhysical >> 20);
    m.totalPageMB = static_cast<uint32_t>(f.totalPaging >> 20);
    m.freePageMB = static_cast<uint32_t>(f.availablePaging >> 20);
    m.totalVirtualMB = f.totalVirtual >> 20;
    m.freeVirtualMB = f.availableVirtual >> 20;
    // A total of 0 would divide by zero, and more available than total would wrap the unsigned
    // subtraction, so both give 0. The percentage is cut, not rounded: 5 of 8 GB in use gives 62.
    m.load = f.totalPhysical == 0 || f.availablePhysical >= f.totalPhysical
                 ? 0
                 : static_cast<uint32_t>((f.totalPhysical - f.availablePhysical) * 100 / f.totalPhysical);
    return m;
}

// Each figure is kept on its own, so the four worst values may come from different samples. A free
// figure that started at 0 could not be replaced.
void updateWorst(MemoryWorst& w, const MemorySample& m) {
    if (m.load > w.highestLoad) w.highestLoad = m.load;
    if (m.freePhysMB < w.lowestFreePhysMB) w.lowestFreePhysMB = m.freePhysMB;
    if (m.freePageMB < w.lowestFreePageMB) w.lowestFreePageMB = m.freePageMB;
    if (m.freeVirtualMB < w.lowestFreeVirtualMB) w.lowestFreeVirtualMB = m.freeVirtualMB;
}

MemoryWorst worstFrom(const MemorySample& m) {
    return MemoryWorst{m.load, m.freePhysMB, m.freePageMB, m.freeVirtualMB};
}

void buildMemoryLines(char (&lines)[7][kMemoryLineSize], uint32_t totalPhys, uint32_t load, uint32_t freePhys,
                      uint32_t totalPage, uint32_t freePage, uint64_t totalVirtual, uint64_t freeVirtual) {
    // The 9 printed through %c is the tab character between label and value.
    std::snprintf(lines[0], kMemoryLineSize, "  Mbytes of physical memory    %c%u", 9, totalPhys);
    std::snprintf(lines[1], kMemoryLineSize, "  Percent of memory in use     %c%u", 9, load);
    std::snprintf(lines[2], kMemoryLineSize, "  Free physical memory Mbytes  %c%u", 9, freePhys);
    std::snprintf(lines[3], kMemoryLineSize, "  Mbytes of paging file        %c%u", 9, totalPage);
    std::snprintf(lines[4], kMemoryLineSize, "  Free Mbytes of paging file   %c%u", 9, freePage);
    std::snprintf(lines[5], kMemoryLineSize, "  User Mbytes of virtual space %c%" PRIu64, 9, totalVirtual);
    std::snprintf(lines[6], kMemoryLineSize, "  Free user virtual Mbytes     %c%" PRIu64, 9, freeVirtual);
}

void buildMemoryStartLines(RasterholdState& s) {
    const MemorySample& m = s.sample;
    buildMemoryLines(s.memoryStartLines, m.totalPhysMB, m.load, m.freePhysMB, m.totalPageMB, m.freePageMB,
                     m.totalVirtualMB, m.freeVirtualMB);
}

void buildMemoryMaxLines(RasterholdState& s) {
    const MemorySample& m = s.sample;
    const MemoryWorst& w = s.worst;
    buildMemoryLines(s.memoryMaxLines, m.totalPhysMB, w.highestLoad, w.lowestFreePhysMB, m.totalPageMB,
                     w.lowestFreePageMB, m.totalVirtualMB, w.lowestFreeVirtualMB);
}

}  // namespace rasterhold
