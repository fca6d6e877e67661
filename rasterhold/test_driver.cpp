#include "rasterhold/test_driver.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "rasterhold/dialogs/dialog_model.h"
#include "rasterhold/dialogs/dialogs.h"
#include "rasterhold/display.h"
#include "rasterhold/image_files.h"
#include "rasterhold/image_operations.h"
#include "rasterhold/memory_lines.h"
#include "rasterhold/panels.h"
#include "rasterhold/results_log.h"
#include "rasterhold/run_record.h"
#include "support/file_names.h"
#include "support/local_time.h"
#include "support/progress_lines.h"
#include "platform/process/signals.h"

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
void debugLine(RasterholdState& s, Phase phase, uint32_t size, const char* what) {
    if (!s.settings.debugLog) return;
    s.log.add(phaseLineText(static_cast<int>(phase), size, what));
    sampleMemory(s);
    s.log.add(memoryLineText(s.sample));
}

void pauseOneSecond() {
    timespec rest{1, 0};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR && !platform::terminationSignal()) {
    }
}

// The log could not be written: its reason becomes the run's error text.
bool logFailed(RasterholdState& s) {
    std::snprintf(s.errorText, sizeof s.errorText, "%s", s.log.failureText().c_str());
    return false;
}

// The error text is the log's own failure, which its writer has already
// put on standard error.
bool errorIsLogFailure(const RasterholdState& s) {
    return s.log.failed() && std::strncmp(s.errorText, s.log.failureText().c_str(), sizeof s.errorText - 1) == 0;
}

double mb(uint32_t bytes) { return bytes * kMB; }

// Seconds of the monotonic clock, for the progress lines' estimate.
double progressClock() { return monotonicNanoseconds() * 1e-9; }

// Once the run's log is closed: where it went, as an absolute path. A log
// that could not be written was taken back to where it was: it holds
// nothing of the run.
void reportLogPath(const RasterholdState& s) {
    if (s.log.failed()) return;
    char absolute[PATH_MAX];
    const char* path = realpath(s.log.path().c_str(), absolute) ? absolute : s.log.path().c_str();
    std::printf("Results appended to %s\n", path);
    std::fflush(stdout);
}

// A timed span starts: before its first request and the timer.
void spanStarts(RasterholdState& s) {
    if (s.window) s.window->beginTimedSpan();
}

// After the span's completion read and timer: whether the window was all on
// view while the server drew it; if not, false with the reason as the error
// text, which ends the run. column is the first column the span fills.
bool spanShown(RasterholdState& s, int column) {
    if (!s.window) return true;
    const support::ViewFault fault = s.window->endTimedSpan();
    if (fault == support::ViewFault::none) return true;
    s.notShownColumn = column;
    s.notShownFault = fault;
    std::snprintf(s.errorText, sizeof s.errorText, "%s", notShownTextOf(s).c_str());
    return false;
}

// Phase 1: the slot of the entry's parity becomes the source, the enlarge
// time starts and the enlarged image's block is made.
bool phaseAllocateEnlarged(RasterholdState& s) {
    const LadderEntry& e = SizeLadder[s.k];
    ImageSlot& slot = slotFor(s, s.k);
    s.bitbltCount = 0;
    s.currentSource = &slot;
    s.currentBits = nullptr;
    s.srcBitBlt = slot.bitmap != nullptr;
    s.sourceShown = true;
    spanStarts(s);
    support::startTimer(s.timer);
    const int n = e.dimension;
    setTitle(s, " Rasterhold Enlarge %d x %d to %d x %d, Size %7.2f MB", n / 2, n / 2, n, n, mb(e.bufferBytes));
    return makeImageBuffer(s);
}

// Phase 2: once enlarged, the source image of entry k - 2 is not needed.
bool phaseEnlarge(RasterholdState& s) {
    if (!enlargeWithBlur(s)) return false;
    slotFor(s, s.k).release();
    s.sourceShown = false;
    return true;
}

// Phase 3: a bitmap that cannot be made is no error; the image is then
// drawn from its pixels.
bool phaseMakeEnlargedBitmap(RasterholdState& s) {
    std::snprintf(s.panelText, sizeof s.panelText, "Create BitMap %5.0f MB", mb(SizeLadder[s.k].bufferBytes));
    openWaitPanel(s);
    makeDeviceBitmap(s, s.outputImage, s.outBitBlt);
    closePanels(s);
    completionRead(s);
    return true;
}

bool phaseDisplayEnlarged(RasterholdState& s) {
    std::snprintf(s.panelText, sizeof s.panelText, "Display Image %5.0f MB", mb(SizeLadder[s.k].bufferBytes));
    openWaitPanel(s);
    s.outputShown = true;
    if (!displayEnlarged(s)) {
        closePanels(s);
        return false;
    }
    closePanels(s);
    completionRead(s);
    support::endTimer(s.timer);
    s.results[s.k].enlarge = s.timer.elapsedSecs;
    return spanShown(s, 0);
}

bool phaseSave(RasterholdState& s) {
    spanStarts(s);
    support::startTimer(s.timer);
    setTitle(s, " Rasterhold Saving %s, Size %6.1f MB", s.writeName, mb(SizeLadder[s.k].bufferBytes));
    if (!saveImageFile(s)) return false;
    s.outputImage.release();
    s.outBitBlt = false;
    completionRead(s);
    support::endTimer(s.timer);
    s.results[s.k].save = s.timer.elapsedSecs;
    s.imageFileWritten = true;
    return spanShown(s, 1);
}

// The block the file of entry k is read into, in the slot of k's parity;
// false with errorText when it cannot be had.
bool allocateLoaded(RasterholdState& s, ImageSlot& slot) {
    const uint32_t size = SizeLadder[s.k].bufferBytes;
    if (slot.buffer.allocate(size)) return true;
    const int code = errno;
    sampleMemory(s);
    std::snprintf(s.errorText, sizeof s.errorText, "VirtualAlloc %d - Cannot allocate %d MB memory Error %d 0x%8.8lx",
                  (s.k & 1) ? 5 : 4, static_cast<int>(size / 1048576), code, static_cast<unsigned long>(code));
    return false;
}

// Phase 6: the saved file read back, with its device bitmap. On the last
// entry the other slot is emptied first: its image would only serve an
// entry beyond the run.
bool phaseLoad(RasterholdState& s) {
    const uint32_t size = SizeLadder[s.k].bufferBytes;
    ImageSlot& slot = slotFor(s, s.k);
    spanStarts(s);
    support::startTimer(s.timer);
    setTitle(s, " Rasterhold Loading %s, Size %6.1f MB", s.writeName, mb(size));
    if (s.k == s.settings.ladderEnd - 1) {
        slotFor(s, s.k + 1).release();
        s.sourceShown = false;
    }
    if (!allocateLoaded(s, slot)) return false;
    s.currentSource = &slot;
    std::memcpy(s.readName, s.writeName, sizeof s.readName);
    if (!loadImageFile(s, slot.buffer)) return false;
    std::snprintf(s.panelText, sizeof s.panelText, "Create BitMap %5.0f MB", mb(size));
    openWaitPanel(s);
    makeDeviceBitmap(s, slot, s.srcBitBlt);
    if (s.srcBitBlt) s.sourceShown = true;
    // Also with a bitmap, so no pointer into a released image stays.
    s.currentBits = slot.buffer.data() + 54;
    closePanels(s);
    completionRead(s);
    if (s.settings.minTime) {
        support::endTimer(s.timer);
        s.results[s.k].load = s.timer.elapsedSecs;
        return spanShown(s, 2);
    }
    return true;
}

bool phaseDisplayLoaded(RasterholdState& s) {
    std::snprintf(s.panelText, sizeof s.panelText, "Display Image %5.0f MB", mb(SizeLadder[s.k].bufferBytes));
    openWaitPanel(s);
    if (!displayLoaded(s)) {
        closePanels(s);
        return false;
    }
    closePanels(s);
    completionRead(s);
    support::endTimer(s.timer);
    s.results[s.k].load = s.timer.elapsedSecs;
    return spanShown(s, 2);
}

// Phase 8: the time per step and the screen megabytes a second it gives.
bool phaseScroll(RasterholdState& s) {
    setTitle(s, " Rasterhold Scrolling %6.1f MB Image", mb(SizeLadder[s.k].bufferBytes));
    spanStarts(s);
    if (!scrollTest(s) || !spanShown(s, 3)) return false;
    ResultsRow& r = s.results[s.k];
    r.scrollTime = s.scrollSteps > 0 ? s.timer.elapsedSecs / s.scrollSteps : 0;
    r.scrollRate = r.scrollTime > 0 ? s.screen.bitsPerPixel * 0.125 * s.displayWidth / 1000 * s.displayHeight /
                                          1000 / r.scrollTime
                                    : 0;
    return true;
}

bool phaseAllocateRotated(RasterholdState& s) {
    const LadderEntry& e = SizeLadder[s.k];
    spanStarts(s);
    support::startTimer(s.timer);
    setTitle(s, " Rasterhold Rotate %d x %d, Size %7.2f MB", e.dimension, e.dimension, mb(e.bufferBytes));
    return makeImageBuffer(s);
}

bool phaseRotate(RasterholdState& s) { return rotate90(s); }

// Phase 11: the rotated image shown and released, then left on screen for
// a second (outside the rotate time).
bool phaseDisplayRotated(RasterholdState& s) {
    s.outputShown = true;
    if (!displayBMP2(s)) return false;
    s.outputImage.release();
    s.outputShown = false;
    support::endTimer(s.timer);
    s.results[s.k].rotate = s.timer.elapsedSecs;
    if (!spanShown(s, 5)) return false;
    debugLine(s, Phase::DisplayRotated, SizeLadder[s.k].bufferBytes, "after displayBMP2 ");
    std::snprintf(s.panelText, sizeof s.panelText, "Display Rotated Image 1 Second");
    openWaitPanel(s);
    completionRead(s);
    pauseOneSecond();
    closePanels(s);
    return true;
}

// Phase 12: the slot parity switches, the loaded image is shown again and
// the entry's result line goes to the log at once.
bool phaseLogResult(RasterholdState& s) {
    s.evenParity = !s.evenParity;
    if (!displayLoaded(s)) return false;
    completionRead(s);
    s.log.add(resultLineText(s, s.k));
    s.results[s.k].bitbltCount = s.bitbltCount;
    if (!s.log.flush()) return logFailed(s);
    std::fputs(terminalLineText(s, s.k).c_str(), stdout);
    std::fflush(stdout);
    debugLine(s, Phase::LogResult, SizeLadder[s.k].bufferBytes, "after fprint ");
    return true;
}

// Phase 13, after the last entry. Unattended, the program ends instead of
// showing the settings dialog.
bool phaseEndRun(RasterholdState& s) {
    if (!endLog(s)) return logFailed(s);
    writeRunRecord(s, support::RunState::complete);
    if (!s.settings.autoRun) showCurrentDialog(s);
    return true;
}

// Runs the current phase; false with errorText when it failed.
bool runCurrentPhase(RasterholdState& s) {
    switch (s.phase) {
        case Phase::AllocateEnlarged: return phaseAllocateEnlarged(s);
        case Phase::Enlarge: return phaseEnlarge(s);
        case Phase::MakeEnlargedBitmap: return phaseMakeEnlargedBitmap(s);
        case Phase::DisplayEnlarged: return phaseDisplayEnlarged(s);
        case Phase::Save: return phaseSave(s);
        case Phase::Load: return phaseLoad(s);
        case Phase::DisplayLoaded: return phaseDisplayLoaded(s);
        case Phase::Scroll: return phaseScroll(s);
        case Phase::AllocateRotated: return phaseAllocateRotated(s);
        case Phase::Rotate: return phaseRotate(s);
        case Phase::DisplayRotated: return phaseDisplayRotated(s);
        case Phase::LogResult: return phaseLogResult(s);
        case Phase::EndRun: return phaseEndRun(s);
        case Phase::Idle: return true;
    }
    return true;
}

// The phases a MINTIME run leaves out: the display of the loaded image,
// the scroll test and the rotation.
bool skippedWithMinTime(const RasterholdState& s) {
    return s.settings.minTime && s.phase >= Phase::DisplayLoaded && s.phase <= Phase::DisplayRotated;
}

// Forgets what the last run showed and found.
void resetRunState(RasterholdState& s) {
    s.displayedDimension = 204;
    s.imageWidth = s.imageHeight = 204;
    s.runData = false;
    s.srcBitBlt = true;
    s.sourceOffset.column = s.sourceOffset.row = 0;
    s.fileCacheUsed = false;
    s.imageFileWritten = false;
    s.endLogWritten = false;
    s.notShownColumn = -1;
    s.notShownFault = support::ViewFault::none;
    s.memoryFileSystem = memoryFileSystemHere();
}

// The log cannot be opened (the writer has said why on standard error).
// Unattended the question is answered Yes: the program ends.
void logNotOpened(RasterholdState& s) {
    const bool exitNow =
        s.settings.autoRun || !s.window ||
        s.windowSystem->messageBox("Error", "Cannot open results file - Exit ?", platform::Buttons::YesNo,
                                   platform::Icon::Question) == platform::Answer::Yes;
    if (exitNow) {
        s.exitStatus = 1;
        s.stopFlag = true;
    }
}

// Pictures that cannot go through shared memory (a remote display) cross
// the X connection, which the display times then include: said once, on
// standard error, so the log keeps its format.
void noteImageTransport(const RasterholdState& s) {
    static bool said = false;
    if (said || !s.pictures || s.pictures->sharedMemory()) return;
    said = true;
    std::fprintf(stderr,
                 "rasterhold: the X server cannot share memory with this program (MIT-SHM): images are sent "
                 "through the X connection, and the display times include that\n");
}

// A signal ends a run like a failure, so its files are deleted and the log
// gets its end block; without a run the program just ends.
void stopOnSignal(RasterholdState& s) {
    if (s.phase != Phase::Idle || s.log.isOpen()) {
        std::snprintf(s.errorText, sizeof s.errorText, "Interrupted");
        s.settings.autoRun = true;  // no box: the user asked the program to stop
        failRun(s);
    } else {
        cleanUp(s);
        s.stopFlag = true;
    }
}

void runPhaseWaiting(RasterholdState& s) {
    setWaitCursor(s, true);
    runPhase(s);
    setWaitCursor(s, false);
}

// An entry's phases are done: on to the next entry, or after the last one
// the end of the run.
void endEntry(RasterholdState& s) {
    if (s.progress.on) {
        const ResultsRow& r = s.results[s.k];
        sizeEnds(s.progress, s.k, progressClock(), r.enlarge + r.save + r.load + r.rotate);
    }
    ++s.k;
    debugLine(s, Phase::EndRun, SizeLadder[s.k].bufferBytes, "after run ");
    if (s.k != s.settings.ladderEnd) {
        s.phase = Phase::AllocateEnlarged;
        return;
    }
    runPhaseWaiting(s);
    s.phase = Phase::Idle;
    if (s.stopFlag) return;
    if (s.settings.autoRun) {
        cleanUp(s);
        s.stopFlag = true;
    }
}

// On a terminal, the line of a part of the size that starts with this
// phase, before the phase and its timed span.
void announcePart(RasterholdState& s) {
    if (!s.progress.on || skippedWithMinTime(s)) return;
    SizePart part;
    switch (s.phase) {
        case Phase::AllocateEnlarged: part = SizePart::enlarge; break;
        case Phase::Save: part = SizePart::save; break;
        case Phase::Load: part = SizePart::load; break;
        case Phase::Scroll: part = SizePart::scroll; break;
        case Phase::AllocateRotated: part = SizePart::rotate; break;
        default: return;
    }
    support::printProgressLine(partStarts(s.progress, s.k, s.settings.ladderEnd, part, progressClock()));
}

// One phase of the run, then the next one's number.
void runNextPhase(RasterholdState& s) {
    announcePart(s);
    runPhaseWaiting(s);
    if (s.stopFlag) return;
    s.phase = static_cast<Phase>(static_cast<int>(s.phase) + 1);
    if (s.phase == Phase::EndRun) endEntry(s);
}

}  // namespace

void deleteImageFiles(RasterholdState& s) {
    // Every ladder size's name, not only this run's: a smaller run after one
    // that was killed leaves nothing of it behind. The folder lock keeps
    // another run's files out of reach.
    for (int k = 2; k < kLadderEntries; ++k) unlink(SizeLadder[k].fileName);
}

bool lockFolder(RasterholdState& s) {
    if (s.folderLock >= 0) return true;
    const int fd = open(".rasterhold.lock", O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    s.folderLock = fd;  // held until the process ends
    return true;
}

const char* memoryFileSystemHere() {
    struct statfs fs;
    if (statfs(".", &fs) != 0) return nullptr;
    if (fs.f_type == TMPFS_MAGIC) return "tmpfs";
    if (fs.f_type == RAMFS_MAGIC) return "ramfs";
    return nullptr;
}

void setWaitCursor(RasterholdState& s, bool wait) {
    if (s.window && s.widgets) s.widgets->showWaitCursor(*s.window, wait);
}

void cleanUp(RasterholdState& s) {
    // A log cut short by a failed write is a failed run, however it ends.
    const bool runCut = s.log.isOpen();  // ended by Exit or closing the window
    if (s.log.isOpen()) {
        if (!s.log.close()) s.exitStatus = 1;
        reportLogPath(s);
    }
    if (runCut) writeRunRecord(s, support::RunState::closed);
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

bool endLog(RasterholdState& s) {
    buildMemoryMaxLines(s);
    s.log.add(endBlockText(s));
    s.log.add(endLineText(support::ctimeNow().c_str()));
    const bool written = s.log.close();
    s.endLogWritten = true;
    reportLogPath(s);
    setTitle(s, "  %s", kCaption);
    return written;
}

void failRun(RasterholdState& s) {
    s.sourceShown = false;
    if (s.log.isOpen()) {
        s.log.add(errorLineText(s.errorText));
        endLog(s);
        writeRunRecord(s, failureState(s));
    }
    if (!errorIsLogFailure(s)) std::fprintf(stderr, "rasterhold: %s\n", s.errorText);
    if (!s.settings.autoRun && s.window)
        s.windowSystem->messageBox("See Log File", s.errorText, platform::Buttons::Ok, platform::Icon::Error);
    // Escape is the user's way to end a run early; a window not on view
    // leaves results that are no results (status 4); anything else, and a
    // log that could not be written, is a failure.
    if (s.log.failed()) s.exitStatus = 1;
    else if (s.notShownColumn >= 0) s.exitStatus = 4;
    else if (std::strcmp(s.errorText, "Escape Pressed") != 0) s.exitStatus = 1;
    cleanUp(s);
    s.stopFlag = true;
}

bool startRun(RasterholdState& s) {
    cleanUp(s);
    resetRunState(s);
    noteRunStart(s);
    if (!s.log.open(s.logName)) {
        logNotOpened(s);
        return false;
    }
    const bool onWayland = s.windowSystem && std::strcmp(s.windowSystem->name(), "wayland") == 0;
    s.log.add(logHeaderText(support::ctimeNow().c_str(), onWayland));
    if (!s.log.flush()) {
        logFailed(s);
        failRun(s);
        return false;
    }

    takeEscapeBaseline(s);
    noteImageTransport(s);
    s.k = 0;
    if (!loadBuiltInImages(s)) {
        failRun(s);
        return false;
    }
    s.evenParity = true;
    s.runData = true;
    s.sourceShown = true;
    s.currentBits = nullptr;
    s.phase = Phase::AllocateEnlarged;
    s.k = 2;
    return true;
}

void runPhase(RasterholdState& s) {
    s.outputShown = false;
    if (skippedWithMinTime(s)) return;
    if (s.phase != Phase::LogResult) debugLine(s, s.phase, SizeLadder[s.k].bufferBytes, "");
    if (!runCurrentPhase(s)) failRun(s);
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
        if (platform::terminationSignal()) {
            stopOnSignal(s);
            break;
        }
        if (!s.postedCommands.empty()) {
            const int command = s.postedCommands.front();
            s.postedCommands.pop_front();
            handleCommand(s, command);
        } else if (s.windowSystem->eventsPending()) {
            // An Escape press dispatched here still ends the run at the
            // phase's next check.
            if (s.phase != Phase::Idle && s.window) stopRequested(s);
            s.windowSystem->dispatchPending();
        } else if (s.phase != Phase::Idle) {
            runNextPhase(s);
        } else if (s.dialogPending) {
            s.dialogPending = false;
            showCurrentDialog(s);
        } else {
            s.windowSystem->waitAndDispatch();
        }
    }
}

}  // namespace rasterhold
