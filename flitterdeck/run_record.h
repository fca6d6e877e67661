// The machine-readable record of a Flitterdeck run: one JSON line appended
// to VideoLog.jsonl once the run's text block (results or error block) is
// written, or once a run ended by closing the window or a signal is over.
#pragma once
#include "flitterdeck/state.h"
#include "support/run_record.h"

namespace flitterdeck {

// Notes the start time, just before the log is opened.
void noteRunStart(FlitterdeckState& s);

// The record of the run as it ended.
support::RunRecord buildRunRecord(const FlitterdeckState& s);

// Builds the record with the machine and display setup and appends it. A
// run whose log could not be opened leaves no record either. A record that
// cannot be written is reported and makes the exit status 1.
void writeRunRecord(FlitterdeckState& s);

}  // namespace flitterdeck
