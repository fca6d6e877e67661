#include "flitterdeck/results_log.h"

#include <cstdio>

#include "flitterdeck/drivers.h"
#include "support/local_time.h"
#include "support/sysinfo.h"
#include "support/text_format.h"

namespace flitterdeck {

namespace {

constexpr const char* kCreditLine = "                 Flitterdeck: blit speed of the X server on Linux\n\n";

// Writes text and, when asked, closes the log; false (with the reason on
// standard error, once) when this or an earlier write failed.
bool putText(FlitterdeckState& s, const std::string& text, bool close) {
    bool ok = s.log.write(text);
    if (close) ok = s.log.close();
    return ok;
}

}  // namespace

const char* versionText() {
    return sizeof(void*) == 8 ? "Version 4.1x for 64 bit Linux" : "Version 4.1x for 32 bit Linux";
}

std::string logHeaderText(const FlitterdeckState& s) {
    std::string out = "\n\n      ****************************************************************\n\n";
    support::appendFormatted(out, "  Direct Draw Test %s, %s", versionText(), s.dateText);
    out += kCreditLine;
    support::appendFormatted(out, "                     %d seconds tests, %s,\n\n", s.testSeconds, chosenDriverDescription(s));
    out += "              Millions of Pixels Per Second ......... Frames Per Second .....\n";
    out += "  Resolution  bltfast blt_and bltfill bltrect bltfast  vsynch bltfast bltfast\n";
    out += "              vid_ram stretch rectngl +vsynch cpu_ram refresh vid_ram cpu_ram\n\n";
    return out;
}

std::string resultLineText(const FlitterdeckState& s) {
    std::string out;
    support::appendFormatted(out, "%5d %4d %2d%8.1f%8.1f%8.1f%8.1f%8.1f%8.1f%8.1f%8.1f\n", s.screenWidth, s.screenHeight,
                    s.screenBits, s.pixelRate[0], s.pixelRate[1], s.pixelRate[2], s.pixelRate[3], s.pixelRate[4],
                    s.frameRate[3], s.frameRate[0], s.frameRate[4]);
    return out;
}

std::string endOfRunText(const FlitterdeckState& s) {
    std::string out;
    if (s.writeResultLine) out += resultLineText(s);
    if (s.escapePressed) out += "\n ESCAPE PRESSED\n\n";
    if (s.writeSystemInfo) {
        out += "\n";
        for (const auto& line : s.systemInfo.lines) support::appendFormatted(out, "%s\n", line);
        support::appendFormatted(out, "\n          Run Time Each Test %d seconds, end at %s \n", s.testSeconds, s.dateText);
    }
    return out;
}

std::string errorBlockText(const FlitterdeckState& s) {
    std::string out;
    support::appendFormatted(out, "Resolution %d x %d x %d bits/pixel\n", s.screenWidth, s.screenHeight, s.screenBits);
    support::appendFormatted(out, "ERROR MESSAGE %s \n\n", s.errorText);
    return out;
}

void takeDate(FlitterdeckState& s) {
    std::snprintf(s.dateText, sizeof s.dateText, "%s", support::ctimeNow().c_str());
}

bool openLog(FlitterdeckState& s) {
    if (!support::openRunLog(s.log, s.logName)) return false;
    takeDate(s);
    return true;
}

bool writeLogHeader(FlitterdeckState& s) {
    if (!s.log.isOpen()) return true;
    return putText(s, logHeaderText(s), false);
}

bool writeResultsText(FlitterdeckState& s) {
    if (!s.log.isOpen()) return true;
    if (s.writeSystemInfo) {
        support::getDetails(s.systemInfo, s.timer);
        takeDate(s);
    }
    return putText(s, endOfRunText(s), true);
}

bool writeErrorBlock(FlitterdeckState& s) {
    if (!s.log.isOpen()) return true;
    return putText(s, errorBlockText(s), true);
}

}  // namespace flitterdeck
