// The machine-readable record of a Trellisor run: one JSON line appended
// beside the log (VideoLog.jsonl, or the L name's stem with .jsonl) once
// the run has ended and its block is written.
#pragma once
#include "support/run_record.h"
#include "trellisor/state.h"

namespace trellisor {

// Notes the start time and the first test, before the first test runs.
void noteRunStart(D3DTestState& s);

// Keeps the GL's vendor, renderer and version texts of the device just
// made (the device itself is released after each test).
void noteDevice(D3DTestState& s);

// The record of the run as it ended.
support::RunRecord buildRunRecord(const D3DTestState& s);

// Builds the record with the machine, display and GL setup and appends it;
// a record that cannot be written is reported and fails the run.
void writeRunRecord(D3DTestState& s);

}  // namespace trellisor
