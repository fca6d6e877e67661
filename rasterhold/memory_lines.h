// Memory status: a sample in MB from the machine's figures, the worst
// values seen since start-up, and the seven text lines that show them.
#pragma once
#include <cstddef>

#include "platform/io/memory_status.h"
#include "rasterhold/state.h"

namespace rasterhold {

// The figures in MB (shifted right by 20 bits); load is the percentage of
// physical memory in use.
MemorySample sampleFrom(const platform::MemoryFigures& figures);

// Highest load and lowest free figures of worst and the sample.
void updateWorst(MemoryWorst& worst, const MemorySample& sample);
// The worst values as they stand after the first sample.
MemoryWorst worstFrom(const MemorySample& sample);

// Seven label-tab-value lines: total physical, load, free physical, total
// paging, free paging, total virtual, free virtual.
void buildMemoryLines(char (&lines)[7][kMemoryLineSize], uint32_t totalPhys, uint32_t load, uint32_t freePhys,
                      uint32_t totalPage, uint32_t freePage, uint64_t totalVirtual, uint64_t freeVirtual);
void buildMemoryStartLines(RasterholdState& s);  // from the latest sample
void buildMemoryMaxLines(RasterholdState& s);    // totals of the latest sample, worst values

}  // namespace rasterhold
