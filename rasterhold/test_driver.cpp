#include "rasterhold/test_driver.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/x11/message_box.h"
#include "platform/ui/progress_panels.h"
#include "platform/x11/window.h"
#include "rasterhold/dialogs/dialog_model.h"
#include "rasterhold/dialogs/dialogs.h"
#include "rasterhold/display.h"
#include "rasterhold/image_files.h"
#include "rasterhold/image_operations.h"
#include "rasterhold/memory_lines.h"
#include "rasterhold/panels.h"
#include "rasterhold/results_log.h"
#include "support/file_names.h"

namespace rasterhold {

namespace {

constexpr double kMB = 1.0 / 1048576.0;
constexpr const char* kCaption = " BMP Save/Load/Move/Edit Benchmark ";

void setTitle(RasterholdState& s, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void setTitle(RasterholdState& s, const char* fmt, ...) {
    if (!s.window) return;
    char title[160];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(title, sizeof title, fmt, args);
    va_end(args);
    s.window->setCaption(title);
}

// With DEBUG: the phase line and a memory line of a fresh sample.
void debugLine(RasterholdState& s, int phase, uint32_t size, const char* what) {
    if (!s.settings.debugLog) return;
    writeLog(s, phaseLineText(phase, size, what));
    sampleMemory(s);
    writeLog(s, memoryLineText(s.sample));
}

// The log by its exact name, else the one entry of the current directory
// that matches it ignoring case, else a new file of the exact name.
FILE* openLogFile(const char* name) { return std::fopen(support::resolveFileName(name).c_str(), "a+"); }

void pauseOneSecond() {
    timespec rest{1, 0};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR && !interruptSignal) {
    }
}

}  // namespace

void deleteImageFiles(RasterholdState& s) {
    for (int k = 2; k < kLadderEntries; ++k)
        if (k < s.settings.ladderEnd || (s.writtenFiles >> k & 1u)) unlink(SizeLadder[k].fileName);
    s.writtenFiles = 0;
}

void writeLog(RasterholdState& s, const std::string& text) {
    if (s.logFile) std::fwrite(text.data(), 1, text.size(), s.logFile);
}

void setWaitCursor(RasterholdState& s, bool wait) {
    if (s.window) platform::showWaitCursor(*s.window, wait);
}

void cleanUp(RasterholdState& s) {
    if (s.logFile) {
        std::fflush(s.logFile);
        std::fclose(s.logFile);
        s.logFile = nullptr;
    }
    deleteImageFiles(s);
    s.runData = false;
    closePanels(s);
    s.sourceShown = false;
    s.evenSlot.release();
    s.oddSlot.release();
    s.outputImage.release();
    s.currentSource = nullptr;
    s.currentBits = nullptr;
}

void endLog(RasterholdState& s) {
    buildMemoryMaxLines(s);
    writeLog(s, endBlockText(s));
    if (s.logFile) std::fflush(s.logFile);
    writeLog(s, endLineText(ctimeNow().c_str()));
    if (s.logFile) {
        std::fclose(s.logFile);
        s.logFile = nullptr;
    }
    s.endLogWritten = true;
    setTitle(s, "  %s", kCaption);
}

void failRun(RasterholdState& s) {
    s.sourceShown = false;
    if (s.logFile) {
        writeLog(s, errorLineText(s.errorText));
        endLog(s);
    }
    std::fprintf(stderr, "rasterhold: %s\n", s.errorText);
    if (!s.settings.autoRun && s.window)
        platform::messageBox("See Log File", s.errorText, platform::Buttons::Ok, platform::Icon::Error);
    // Escape is the user's way to end a run early; anything else is a failure.
    if (std::strcmp(s.errorText, "Escape Pressed") != 0) s.exitStatus = 1;
    cleanUp(s);
    s.stopFlag = true;
}

bool startRun(RasterholdState& s) {
    cleanUp(s);
    s.displayedDimension = 204;
    s.imageWidth = s.imageHeight = 204;
    s.runData = false;
    s.srcBitBlt = true;
    s.sourceOffset.column = s.sourceOffset.row = 0;
    s.fileCacheUsed = false;
    s.endLogWritten = false;

    s.logFile = openLogFile(s.logName);
    if (!s.logFile) {
        const int code = errno;
        std::fprintf(stderr, "rasterhold: Cannot open results file %s: %s\n", s.logName, std::strerror(code));
        // Unattended, the question is answered Yes: the program ends.
        const bool exitNow =
            s.settings.autoRun || !s.window ||
            platform::messageBox("Error", "Cannot open results file - Exit ?", platform::Buttons::YesNo,
                                 platform::Icon::Question) == platform::Answer::Yes;
        if (exitNow) {
            s.exitStatus = 1;
            s.stopFlag = true;
        }
        return false;
    }
    writeLog(s, logHeaderText(ctimeNow().c_str()));
    std::fflush(s.logFile);

    takeEscapeBaseline(s);
    s.k = 0;
    if (!loadBuiltInImages(s)) {
        failRun(s);
        return false;
    }
    s.evenParity = true;
    s.runData = true;
    s.sourceShown = true;
    s.currentBits = nullptr;
    s.phase = 1;
    s.k = 2;
    return true;
}

void runPhase(RasterholdState& s) {
    s.outputShown = false;
    const int k = s.k;
    const int n = SizeLadder[k].dimension;
    const uint32_t size = SizeLadder[k].bufferBytes;
    const bool skipped = s.settings.minTime && s.phase >= 7 && s.phase <= 11;
    if (skipped) return;
    if (s.phase != 12) debugLine(s, s.phase, size, "");
    ResultsRow& r = s.results[k];
    ImageSlot& slot = slotFor(s, k);

    switch (s.phase) {
        case 1:
            s.bitbltCount = 0;
            s.currentSource = &slot;
            s.currentBits = nullptr;
            s.srcBitBlt = slot.bitmap != nullptr;
            s.sourceShown = true;
            support::startTimer(s.timer);
            setTitle(s, " Rasterhold Enlarge %d x %d to %d x %d, Size %7.2f MB", n / 2, n / 2, n, n, size * kMB);
            if (!makeImageBuffer(s)) failRun(s);
            break;
        case 2:
            if (!enlargeWithBlur(s)) {
                failRun(s);
                break;
            }
            slot.release();
            s.sourceShown = false;
            break;
        case 3:
            std::snprintf(s.panelText, sizeof s.panelText, "Create BitMap %5.0f MB", size * kMB);
            openWaitPanel(s);
            makeDeviceBitmap(s, s.outputImage, s.outBitBlt);
            closePanels(s);
            completionRead(s);
            break;
        case 4:
            std::snprintf(s.panelText, sizeof s.panelText, "Display Image %5.0f MB", size * kMB);
            openWaitPanel(s);
            s.outputShown = true;
            if (!displayEnlarged(s)) {
                closePanels(s);
                failRun(s);
                break;
            }
            closePanels(s);
            completionRead(s);
            support::endTimer(s.timer);
            r.enlarge = s.timer.elapsedSecs;
            break;
        case 5:
            support::startTimer(s.timer);
            setTitle(s, " Rasterhold Saving %s, Size %6.1f MB", s.writeName, size * kMB);
            s.writtenFiles |= 1u << k;
            if (!saveImageFile(s)) {
                failRun(s);
                break;
            }
            s.outputImage.release();
            s.outBitBlt = false;
            completionRead(s);
            support::endTimer(s.timer);
            r.save = s.timer.elapsedSecs;
            break;
        case 6: {
            support::startTimer(s.timer);
            setTitle(s, " Rasterhold Loading %s, Size %6.1f MB", s.writeName, size * kMB);
            if (k == s.settings.ladderEnd - 1) {
                slotFor(s, k + 1).release();
                s.sourceShown = false;
            }
            if (!slot.buffer.allocate(size)) {
                const int code = errno;
                sampleMemory(s);
                std::snprintf(s.errorText, sizeof s.errorText,
                              "VirtualAlloc %d - Cannot allocate %d MB memory Error %d 0x%8.8lx", (k & 1) ? 5 : 4,
                              static_cast<int>(size / 1048576), code, static_cast<unsigned long>(code));
                failRun(s);
                break;
            }
            s.currentSource = &slot;
            std::memcpy(s.readName, s.writeName, sizeof s.readName);
            if (!loadImageFile(s, slot.buffer)) {
                failRun(s);
                break;
            }
            std::snprintf(s.panelText, sizeof s.panelText, "Create BitMap %5.0f MB", size * kMB);
            openWaitPanel(s);
            makeDeviceBitmap(s, slot, s.srcBitBlt);
            if (s.srcBitBlt) s.sourceShown = true;
            // Also with a bitmap, so no pointer into a released image stays.
            s.currentBits = slot.buffer.data() + 54;
            closePanels(s);
            completionRead(s);
            if (s.settings.minTime) {
                support::endTimer(s.timer);
                r.load = s.timer.elapsedSecs;
            }
            break;
        }
        case 7:
            std::snprintf(s.panelText, sizeof s.panelText, "Display Image %5.0f MB", size * kMB);
            openWaitPanel(s);
            if (!displayLoaded(s)) {
                closePanels(s);
                failRun(s);
                break;
            }
            closePanels(s);
            completionRead(s);
            support::endTimer(s.timer);
            r.load = s.timer.elapsedSecs;
            break;
        case 8:
            setTitle(s, " Rasterhold Scrolling %6.1f MB Image", size * kMB);
            if (!scrollTest(s)) {
                failRun(s);
                break;
            }
            r.scrollTime = s.scrollSteps > 0 ? s.timer.elapsedSecs / s.scrollSteps : 0;
            r.scrollRate = r.scrollTime > 0 ? s.screen.bitsPerPixel * 0.125 * s.displayWidth / 1000 *
                                                  s.displayHeight / 1000 / r.scrollTime
                                            : 0;
            break;
        case 9:
            support::startTimer(s.timer);
            setTitle(s, " Rasterhold Rotate %d x %d, Size %7.2f MB", n, n, size * kMB);
            if (!makeImageBuffer(s)) failRun(s);
            break;
        case 10:
            if (!rotate90(s)) failRun(s);
            break;
        case 11:
            s.outputShown = true;
            if (!displayBMP2(s)) {
                failRun(s);
                break;
            }
            s.outputImage.release();
            s.outputShown = false;
            support::endTimer(s.timer);
            r.rotate = s.timer.elapsedSecs;
            debugLine(s, 11, size, "after displayBMP2 ");
            std::snprintf(s.panelText, sizeof s.panelText, "Display Rotated Image 1 Second");
            openWaitPanel(s);
            completionRead(s);
            pauseOneSecond();
            closePanels(s);
            break;
        case 12:
            s.evenParity = !s.evenParity;
            if (!displayLoaded(s)) {
                failRun(s);
                break;
            }
            completionRead(s);
            writeLog(s, resultLineText(s, k));
            if (s.logFile) std::fflush(s.logFile);
            debugLine(s, 12, size, "after fprint ");
            break;
        case 13:
            endLog(s);
            // Unattended, the program ends at once instead.
            if (!s.settings.autoRun) showCurrentDialog(s);
            break;
        default:
            break;
    }
}

void handleCommand(RasterholdState& s, int command) {
    switch (command) {
        case kCommandExit:
            s.runData = false;
            cleanUp(s);
            s.stopFlag = true;
            break;
        case kCommandRunTests:
            destroyCurrentDialog(s);
            setWaitCursor(s, true);
            // A run that could not start and does not end the program
            // (the log could not be opened, the user chose to go on)
            // returns to the settings dialog.
            if (!startRun(s) && !s.stopFlag) s.dialogPending = true;
            setWaitCursor(s, false);
            break;
        case kCommandAbout:
        case kCommandVersionInfo:
        case kCommandDescription:
        case kCommandBatchHelp:
            destroyCurrentDialog(s);
            runHelpDialog(s, command);
            if (!s.stopFlag) showCurrentDialog(s);
            break;
        case kCommandViewResults:
            destroyCurrentDialog(s);
            viewLogResults(s, support::resolveFileName(s.logName).c_str());
            if (!s.stopFlag) showCurrentDialog(s);
            break;
        case kCommandChooseLog:
            destroyCurrentDialog(s);
            chooseAndViewLog(s);
            if (!s.stopFlag) showCurrentDialog(s);
            break;
        default:
            break;
    }
}

void messageLoop(RasterholdState& s) {
    while (!s.stopFlag) {
        if (interruptSignal) {
            // A signal ends a run like a failure, so its files are deleted
            // and the log gets its end block.
            if (s.phase > 0 || s.logFile) {
                std::snprintf(s.errorText, sizeof s.errorText, "Interrupted");
                s.settings.autoRun = true;  // no box: the user asked the program to stop
                failRun(s);
            } else {
                cleanUp(s);
                s.stopFlag = true;
            }
            break;
        }
        if (!s.postedCommands.empty()) {
            const int command = s.postedCommands.front();
            s.postedCommands.pop_front();
            handleCommand(s, command);
        } else if (platform::eventsPending()) {
            // An Escape press dispatched here still ends the run at the
            // phase's next check.
            if (s.phase > 0 && s.window) stopRequested(s);
            platform::dispatchPending();
        } else if (s.phase > 0) {
            setWaitCursor(s, true);
            runPhase(s);
            setWaitCursor(s, false);
            if (s.stopFlag) break;
            ++s.phase;
            if (s.phase == 13) {
                ++s.k;
                debugLine(s, 13, SizeLadder[s.k].bufferBytes, "after run ");
                if (s.k == s.settings.ladderEnd) {
                    setWaitCursor(s, true);
                    runPhase(s);
                    setWaitCursor(s, false);
                    s.phase = 0;
                    if (s.settings.autoRun) {
                        cleanUp(s);
                        s.stopFlag = true;
                        break;
                    }
                } else {
                    s.phase = 1;
                }
            }
        } else if (s.dialogPending) {
            s.dialogPending = false;
            showCurrentDialog(s);
        } else {
            platform::waitAndDispatch();
        }
    }
}

}  // namespace rasterhold
