// The machine-readable record of a Rasterhold run: one JSON line appended
// to BMPTime.jsonl once the run's entry in BMPTime.txt is complete (end
// block written), or once a run ended by Exit or closing the window is over.
#pragma once
#include "rasterhold/state.h"
#include "support/run_record.h"

namespace rasterhold {

// Notes the start time, just before the log is opened.
void noteRunStart(RasterholdState& s);

// The state of a run that ended through the error path, from its message.
support::RunState failureState(const RasterholdState& s);

// The record of the run, ended in state.
support::RunRecord buildRunRecord(const RasterholdState& s, support::RunState state);

// Builds the record with the machine, display and storage setup and
// appends it; a record that cannot be written is reported and makes the
// exit status 1.
void writeRunRecord(RasterholdState& s, support::RunState state);

}  // namespace rasterhold
