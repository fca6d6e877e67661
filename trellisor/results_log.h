// Trellisor's block in the results log: the header, the run heading (a
// table row's start or a single test's heading), interim and final rates,
// and the ending with the run details and the system information. Each
// writes to s.log (see logText); endRun closes it.
#pragma once
#include <string>

#include "trellisor/state.h"

namespace trellisor {

void writeLogHeader(D3DTestState& s);
// The three heading lines over the table row's cells, and an empty line:
// one column per scene, headed by its two words.
std::string columnHeadings();
void writeRunHeading(D3DTestState& s);
void writeIntervalRate(D3DTestState& s, double rate);
void writeTestResult(D3DTestState& s);
void writeLogEnding(D3DTestState& s);
// "The window was covered during test 3; the rates are not valid": why a
// run whose window was not all on view during a test has no rate for it,
// and the block's lines that say so (written where its rate would stand).
std::string notShownTextOf(const D3DTestState& s);
std::string notShownLogText(const D3DTestState& s);

}  // namespace trellisor
