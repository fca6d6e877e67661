// The machine-readable record of a Pencaster run: one JSON line appended to
// VideoLog.jsonl once the run's text block is written (or, for a run ended
// by closing the window or a signal, once it has ended).
#pragma once
#include "pencaster/state.h"
#include "support/run_record.h"

namespace pencaster {

// Notes the start time and the header switch before the log is opened
// (opening it clears writeHeader).
void noteRunStart(PencasterState& s);

// The record of the run as it ended.
support::RunRecord buildRunRecord(const PencasterState& s);

// Builds the record, with the machine setup and the display's as the window
// system describes it, and appends it; false (reported on standard error)
// when it could not be written.
bool writeRunRecord(PencasterState& s);

}  // namespace pencaster
