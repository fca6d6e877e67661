// Memory sampling, the wait and progress panels, and the Escape check that
// long operations make after each unit of work.
#pragma once
#include "rasterhold/state.h"

namespace rasterhold {

// Reads a memory sample into s.sample and updates the worst values.
void sampleMemory(RasterholdState& s);

// The wait panel with panelText, for operations without countable progress.
// A panel that cannot be made is no error.
void openWaitPanel(RasterholdState& s);
// Destroys the bar and the panel, whichever exist.
void closePanels(RasterholdState& s);

// The progress panel with panelText and a bar of the range. False, after
// the run's error path, when the bar cannot be made.
bool startProgress(RasterholdState& s, int range);
// One unit done: steps the bar.
void stepProgress(RasterholdState& s);
// units done: moves the bar by that many steps at once.
void stepProgressBy(RasterholdState& s, int units);

// True when Escape was pressed since the baseline or the program was asked
// to stop by a signal; errorText then says which.
bool stopRequested(RasterholdState& s);

// Records the Escape key state as the baseline.
void takeEscapeBaseline(RasterholdState& s);

}  // namespace rasterhold
