#include "trellisor/reports.h"

#include <cstdio>

#include "platform/x11/message_box.h"
#include "platform/gl/window.h"
#include "trellisor/bounded_text.h"

namespace trellisor {

void logText(D3DTestState& s, const char* text) {
    if (s.logFile) std::fputs(text, s.logFile);
}

void errorBox(D3DTestState& s, const char* text, const char* caption) {
    std::fprintf(stderr, "trellisor: %s\n", text);
    if (!s.autoRun) platform::messageBox(caption, text, platform::Buttons::Ok, platform::Icon::Error);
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
    boundedCopy(s.captionText, sizeof s.captionText, caption);
    if (s.window) s.window->setCaption(caption);
}

void showCursor(D3DTestState& s, bool shown) {
    if (s.window) s.window->setCursorHidden(!shown);
}

}  // namespace trellisor
