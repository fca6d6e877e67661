// How Trellisor tells about failures: a line in the log, the message on
// standard error and, unless the run is unattended, a message box of the
// state's window system.
#pragma once
#include "trellisor/state.h"

namespace trellisor {

// Appends text to the log, when it is open, after any held text. A failure
// is reported on standard error by the log, which then takes nothing more.
void logText(D3DTestState& s, const char* text);
void logText(D3DTestState& s, const std::string& text);
// Keeps text for the log without writing it, for use while a test is
// timed; the next logText or closeLog writes it first.
void holdLogText(D3DTestState& s, const char* text);
// Writes any held text, flushes and closes the log; false when anything
// written to it since it was opened failed.
bool closeLog(D3DTestState& s);
// Shows a box with the text (caption "ERROR", OK) unless autoRun or there
// is no window system, and writes the text on standard error.
void errorBox(D3DTestState& s, const char* text, const char* caption = "ERROR");
// The usual pair: the box, then the log line.
void failBoxThenLog(D3DTestState& s, const char* boxText, const char* logLine);
// The same, the log line first.
void failLogThenBox(D3DTestState& s, const char* logLine, const char* boxText);

// The window's caption (kept in captionText too) and its cursor; both do
// nothing to a window that does not exist.
void setCaption(D3DTestState& s, const char* caption);
void showCursor(D3DTestState& s, bool shown);

}  // namespace trellisor
