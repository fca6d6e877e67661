/*
 * Turns the run's state and result codes into the wording shown on screen, in the terminal and in
 * error reports. Nearly all functions return a new string and leave the state alone; fillTestNames
 * and formatStatus instead write into fixed buffers of the state. The names must be filled in
 * before any text that reads testName is built. Test indexes passed in count from zero, and the
 * texts that print a number add one.
 */
#include "flitterdeck/texts.h"

#include <algorithm>
#include <cstdio>

#include "support/log_format/flitterdeck.h"
#include "support/result_line.h"
#include "support/test_names.h"
#include "support/text_format.h"
#include <cstring>

namespace flitterdeck {

namespace {

std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

}  // namespace

void fillTestNames(FlitterdeckState& s) {
    // Each name is padded to 13 characters, so the figures after it in the status line start in
    // the same column whichever test runs. trimmedName removes the padding where a name stands
    // inside a sentence.
    static const char* const names[kTestCount] = {"BltFast VRAM ", "Blt Stretch  ", "Blt Fill     ",
                                                   "Blt VSYNCH   ", "Blt CPU RAM  "};
    for (int i = 0; i < kTestCount; ++i) std::snprintf(s.testName[i], sizeof s.testName[i], "%s", names[i]);
}

std::string confirmText(const FlitterdeckState& s) {
    return support::formatText("Command: %s\n\nTest at %d x %d x %d bits\n\nAt end, results should be\nin file %s\n\nPress OK to run",
                  s.commandText, s.screenWidth, s.screenHeight, s.screenBits, s.logName);
}

std::string startingText(const FlitterdeckState& s) {
    return support::formatText("Test Starting %dx%dx%d bits", s.screenWidth, s.screenHeight, s.screenBits) + blanks(60);
}

std::string preparationText(const FlitterdeckState& s, int t) {
    return support::formatText("%dx%dx%d bits %s", s.screenWidth, s.screenHeight, s.screenBits, s.testName[t]) + blanks(57);
}

// The rates must be up to date before this call: the fourth test reads frameRate[3], the others
// currentRate. Text too long for statusText is cut by snprintf and stays terminated.
void formatStatus(FlitterdeckState& s, int t, double secs) {
    static const char kBlanks[] = "                                        ";
    if (t == 3) {
        std::snprintf(s.statusText, sizeof s.statusText, "%s %8.1f Frames Per Second %5.1f Seconds%.*s",
                      s.testName[3], s.frameRate[3], secs, 33, kBlanks);
        return;
    }
    // The padding is the precision of the last field, so that many characters of kBlanks are
    // printed. kBlanks must stay at least as long as the largest value, 35, or the line comes out
    // short.
    const int padding = t == 1 ? 32 : (t == 2 ? 35 : 24);
    std::snprintf(s.statusText, sizeof s.statusText, "%dx%dx%d bits %s %8.1fM Pixels Per Sec %5.1f Secs%.*s",
                  s.screenWidth, s.screenHeight, s.screenBits, s.testName[t], s.currentRate, secs, padding, kBlanks);
}

std::string cooperativeLevelFailure(platform::BlitResult code) {
    // A code without a case keeps the empty suffix, so the message then gives only the failure.
    // Some suffixes end in a blank, which is part of the text.
    const char* suffix = "";
    switch (code) {
        case platform::DDERR_HWNDALREADYSET: suffix = " DDERR_HWNDALREADYSET"; break;
        case platform::DDERR_INVALIDPARAMS: suffix = " DDERR_INVALIDPARAMS "; break;
        case platform::DDERR_HWNDSUBCLASSED: suffix = " DDERR_HWNDSUBCLASSED"; break;
        case platform::DDERR_INVALIDOBJECT: suffix = " DDERR_INVALIDOBJECT "; break;
        case platform::DDERR_EXCLUSIVEMODEALREADYSET: suffix = " DDERR_EXCLUSIVEMODEALREADYSET"; break;
        case platform::DDERR_OUTOFMEMORY: suffix = " DDERR_OUTOFMEMORY "; break;
        default: break;
    }
    return std::string("SetCooperativeLevel FAILED") + suffix;
}

std::string systemMemoryFailure(int screenBits) {
    // The leading 4.0 keeps the whole calculation in floating point; integer division would lose
    // the fractions. Adding 0.5 before the cast rounds to the nearest megabyte: 32 bits give 3.75
    // + 0.5 = 4.25, so 4, and 16 bits give 1.875 + 0.5 = 2.375, so 2.
    const double megabytes = screenBits * (4.0 * 384 / 1024 * 640 / 1024) * 0.125 + 0.5;
    return support::formatText("Creating system memory bitmap FAILED at %d MB", static_cast<int>(megabytes));
}

namespace {

// Works on a copy, so the padded name in the state stays as the status line needs it. The empty
// check comes first because back() on an empty string is undefined.
std::string trimmedName(const FlitterdeckState& s, int t) {
    std::string name = s.testName[t];
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

}  // namespace

std::string finishedTestLine(const FlitterdeckState& s, int t) {
    namespace log = support::log_format::flitterdeck;
    // Name and description come from the shared table, not from testName, so this line does not
    // depend on fillTestNames.
    const char* name = support::kFlitterdeckTestNames[t].name;
    const char* description = support::kFlitterdeckTestNames[t].description;
    // The same index selects the rate slot and the log column, so the terminal shows a pixel rate
    // with as many decimals as the log does.
    const support::Figure pixels{s.pixelRate[t], log::kColumns[t].decimals, "Mpixels/s"};
    // The stretch test counts no frames; the vertical-blank test's frame
    // rate is the display's refresh, the log's "vsynch refresh" column.
    if (t == 1) return support::resultLine(t + 1, name, {pixels}, description);
    if (t == 3)
        return support::resultLine(t + 1, name,
                                   {pixels, {s.frameRate[t], log::kColumns[5].decimals, "frames/s", "refresh"}},
                                   description);
    // Frame rates with the decimals of the log's frame-rate columns (test
    // 3's has no column there).
    return support::resultLine(t + 1, name, {pixels, {s.frameRate[t], log::kColumns[6].decimals, "frames/s"}},
                               description);
}

bool testUnavailable(const FlitterdeckState& s, bool serverHasRender) {
    // Both conditions are needed: with RENDER present, the same unsupported code counts as an
    // ordinary blit failure and is reported by its number.
    return s.lastBlitFailure == platform::DDERR_UNSUPPORTED && !serverHasRender;
}

std::string notMeasuredReason(const FlitterdeckState& s, bool serverHasRender) {
    if (testUnavailable(s, serverHasRender)) return "the X server has no RENDER extension, which stretched blits need";
    // The cast gives %X the unsigned argument it expects, and the width pads short codes with
    // zeros to eight digits.
    return support::formatText("blit error 0x%08X", static_cast<unsigned>(s.lastBlitFailure));
}

std::string notAvailableText(const FlitterdeckState& s, int t, const std::string& reason) {
    return support::formatText("test %d (%s) not measured, its rates read 0.0: %s", t + 1, trimmedName(s, t).c_str(),
                               reason.c_str());
}

std::string testFailedText(const FlitterdeckState& s, int t, const std::string& reason) {
    return support::formatText("test %d (%s) FAILED: %s", t + 1, trimmedName(s, t).c_str(), reason.c_str());
}

std::string notShownTextOf(const FlitterdeckState& s) {
    // notShownTest already counts from one, since runTest stores t + 1, so nothing is added here.
    return support::notShownText(s.notShownFault, "test " + std::to_string(s.notShownTest));
}

std::string testErrorText(int t, const std::string& error) {
    // A long error is cut to fit: the prefix for a one-digit test number takes 19 characters,
    // which leaves 80 for the error and one for the terminator.
    char text[100];
    std::snprintf(text, sizeof text, "X error in test %d: %s", t + 1, error.c_str());
    return text;
}

}  // namespace flitterdeck
