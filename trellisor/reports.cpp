/*
 * Sends a run's messages to the log, standard error, a message box and the window. Held log text
 * waits in heldLogText until the next logText or closeLog, which writes it ahead of anything
 * newer.
 */
#include "trellisor/reports.h"

#include <cstdio>

#include "trellisor/bounded_text.h"

namespace trellisor {

namespace {

void writeHeld(D3DTestState& s) {
    if (s.heldLogText.empty()) return;
    s.log.write(s.heldLogText);
    s.heldLogText.clear();
}

}  // namespace

void logText(D3DTestState& s, const char* text) {
    if (!s.log.isOpen()) return;
    if (s.heldLogText.empty()) {
        s.log.write(text);
        return;
    }
    // The held text and this one in one piece.
    s.heldLogText += text;
    writeHeld(s);
}

void logText(D3DTestState& s, const std::string& text) { logText(s, text.c_str()); }

void holdLogText(D3DTestState& s, const char* text) {
    if (s.log.isOpen()) s.heldLogText += text;
}

// Held text that no later logText carried out is written here; endRun counts a false result as a
// failed run.
bool closeLog(D3DTestState& s) {
    if (s.log.isOpen()) writeHeld(s);
    return s.log.close();
}

void errorBox(D3DTestState& s, const char* text, const char* caption) {
    // Keeps the first error of the run; later ones still reach standard error.
    if (s.errorText.empty()) s.errorText = text;
    std::fprintf(stderr, "trellisor: %s\n", text);
    if (!s.autoRun && s.windowSystem)
        s.windowSystem->messageBox(caption, text, platform::Buttons::Ok, platform::Icon::Error);
}

void failBoxThenLog(D3DTestState& s, const char* boxText, const char* logLine) {
    errorBox(s, boxText);
    logText(s, logLine);
}

void failLogThenBox(D3DTestState& s, const char* logLine, const char* boxText) {
    logText(s, logLine);
    errorBox(s, boxText);
}

void setCaption(D3DTestState& s, const char* caption) {
    // The state keeps its own copy, limited to the size of captionText, even when there is no
    // window.
    boundedCopy(s.captionText, sizeof s.captionText, caption);
    if (s.window) s.window->setCaption(caption);
}

void showCursor(D3DTestState& s, bool shown) {
    if (s.window) s.window->setCursorHidden(!shown);
}

}  // namespace trellisor
