#include "rasterhold/display.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "rasterhold/bmp_layout.h"
#include "rasterhold/image_files.h"
#include "rasterhold/panels.h"
#include "rasterhold/results_log.h"
#include "rasterhold/scroll_plan.h"
#include "rasterhold/test_driver.h"

namespace rasterhold {

namespace {

constexpr double kMB = 1.0 / 1048576.0;

int dimensionOf(const ImageSlot& image) {
    return static_cast<int>(readU32(image.buffer.data() + kInfoHeaderOffset + 4));
}

// A drawing failure: a memory sample, then the message with the error code.
bool drawFailed(RasterholdState& s, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
bool drawFailed(RasterholdState& s, const char* fmt, ...) {
    sampleMemory(s);
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(s.errorText, sizeof s.errorText, fmt, args);
    va_end(args);
    return false;
}

constexpr int kDrawError = EIO;

void readClientRect(RasterholdState& s) {
    s.clientWidth = s.window->width();
    s.clientHeight = s.window->height();
}

// The output image at the top left, from its bitmap or its pixels; false
// when it cannot be drawn.
bool paintOutput(RasterholdState& s) {
    ImageSlot& out = s.outputImage;
    if (s.outBitBlt && out.bitmap) {
        out.bitmap->copyTo(0, 0, s.displayWidth, s.displayHeight, 0, 0);
        return true;
    }
    return s.pictures && s.pictures->draw(0, 0, s.displayWidth, s.displayHeight,
                                          out.buffer.data() + kPixelOffset, dimensionOf(out), 0);
}

// The output drawn with its header telling the drawn height for the
// drawing only.
bool showOutput(RasterholdState& s, const char* failText) {
    ImageSlot& out = s.outputImage;
    const int n = dimensionOf(out);
    const bool fromPixels = !(s.outBitBlt && out.bitmap);
    if (fromPixels) setDrawnHeight(out.buffer.data(), n, s.displayHeight);
    const bool ok = paintOutput(s);
    if (fromPixels) setDrawnHeight(out.buffer.data(), n, n);
    if (!ok) return drawFailed(s, failText, kDrawError, static_cast<unsigned long>(kDrawError));
    return true;
}

// The loaded image: its bitmap from (srcX, srcY), or its pixels from the
// current bits pointer and column srcX; false when it cannot be drawn.
bool paintLoaded(RasterholdState& s, int destX, int destY, int srcX, int srcY) {
    ImageSlot& src = *s.currentSource;
    if (s.srcBitBlt && src.bitmap) {
        src.bitmap->copyTo(destX, destY, s.displayWidth, s.displayHeight, srcX, srcY);
        return true;
    }
    const uint8_t* bits = s.currentBits ? s.currentBits : src.buffer.data() + kPixelOffset;
    return s.pictures && s.pictures->draw(destX, destY, s.displayWidth, s.displayHeight, bits, dimensionOf(src), srcX);
}

bool scrollFailed(RasterholdState& s, const char* failText) {
    return drawFailed(s, failText, s.scrollSteps, kDrawError, static_cast<unsigned long>(kDrawError));
}

}  // namespace

void makeDeviceBitmap(RasterholdState& s, ImageSlot& image, bool& flag) {
    image.bitmap.reset();
    if (s.pictures) {
        const int n = dimensionOf(image);
        image.bitmap = s.pictures->makePicture(image.buffer.data() + kPixelOffset, n, n);
    }
    flag = image.bitmap != nullptr;
    if (flag) ++s.bitbltCount;
}

bool displayEnlarged(RasterholdState& s) {
    readClientRect(s);
    const int n = dimensionOf(s.outputImage);
    s.displayWidth = std::min(s.clientWidth, n);
    s.displayHeight = std::min(s.clientHeight, n);
    if (!showOutput(s, "StretchDIBits W Failed Error %d 0x%8.8lx")) return false;
    completionRead(s);
    return true;
}

bool displayLoaded(RasterholdState& s) {
    readClientRect(s);
    ImageSlot& src = *s.currentSource;
    const int n = dimensionOf(src);
    s.displayHeight = std::min(s.clientHeight, n);
    s.displayWidth = std::min(s.clientWidth, n);
    s.sourceOffset.column = s.sourceOffset.row = s.clientWidth < n ? (n - s.clientWidth) / 2 : 0;
    if (!(s.srcBitBlt && src.bitmap)) {
        setDrawnHeight(src.buffer.data(), n, s.displayHeight);
        s.currentBits = src.buffer.data() + kPixelOffset + static_cast<size_t>(s.sourceOffset.row) * n * 3;
    }
    if (!paintLoaded(s, 0, 0, s.sourceOffset.column, s.sourceOffset.row))
        return drawFailed(s, "StretchDIBits 1 Failed Error %d 0x%8.8lx", kDrawError,
                          static_cast<unsigned long>(kDrawError));
    return true;
}

bool displayBMP2(RasterholdState& s) {
    std::snprintf(s.panelText, sizeof s.panelText, "Create BitMap & Display Image %5.0f MB",
                  SizeLadder[s.k].bufferBytes * kMB);
    openWaitPanel(s);
    makeDeviceBitmap(s, s.outputImage, s.outBitBlt);
    if (!showOutput(s, "StretchDIBits R Failed Error %d 0x%8.8lx")) {
        closePanels(s);
        return false;
    }
    completionRead(s);
    sampleMemory(s);
    s.outputImage.releaseBitmap();
    s.outBitBlt = false;
    closePanels(s);
    completionRead(s);
    return true;
}

void repaint(RasterholdState& s) {
    if (!s.window || !s.windowDC) return;
    readClientRect(s);
    s.windowDC->rectangle(0, 0, s.clientWidth, s.clientHeight);
    if (!s.runData) return;
    setWaitCursor(s, true);
    if (s.settings.debugLog && s.log.isOpen()) {
        s.log.add(phaseLineText(static_cast<int>(s.phase), SizeLadder[s.k].bufferBytes, "WM_PAINT, "));
        sampleMemory(s);
        s.log.add(memoryLineText(s.sample));
    }
    // Drawing failures are ignored here.
    if (s.outputShown && s.outputImage.buffer.held())
        paintOutput(s);
    else if (s.sourceShown && s.currentSource && s.currentSource->buffer.held())
        paintLoaded(s, 0, 0, s.sourceOffset.column, s.sourceOffset.row);
    setWaitCursor(s, false);
}

namespace {

// One pass across: forward, Escape check, back, Escape check.
bool scrollAcross(RasterholdState& s, int count) {
    ImageSlot& src = *s.currentSource;
    const bool blit = s.srcBitBlt && src.bitmap;
    if (!blit) setDrawnHeight(src.buffer.data(), dimensionOf(src), s.displayHeight);
    for (int i = 0; i < count; ++i)
        if (!paintLoaded(s, 2 + i, 1, 0, 0)) return scrollFailed(s, "StretchDIBits 2 Failed Pass %d Error %d 0x%8.8lx");
    if (stopRequested(s)) return false;
    for (int i = count - 1; i >= 0; --i)
        if (!paintLoaded(s, 2 + i, 1, 0, 0)) return scrollFailed(s, "StretchDIBits 3 Failed Pass %d Error %d 0x%8.8lx");
    if (stopRequested(s)) return false;
    completionRead(s);
    return true;
}

// One pass down through the rows and back up.
bool scrollDown(RasterholdState& s, int count, int step) {
    ImageSlot& src = *s.currentSource;
    const bool blit = s.srcBitBlt && src.bitmap;
    const int n = dimensionOf(src);
    uint8_t* first = src.buffer.data() + kPixelOffset;
    if (!blit) setDrawnHeight(src.buffer.data(), n, s.displayHeight);
    auto one = [&](int i, const char* failText) {
        if (!blit) s.currentBits = first + static_cast<size_t>(i) * step * n * 3;
        return paintLoaded(s, 0, 1, 0, i * step) || scrollFailed(s, failText);
    };
    for (int i = 0; i < count; ++i)
        if (!one(i, "StretchDIBits 4 Failed Pass %d Error %d 0x%8.8lx")) return false;
    if (stopRequested(s)) return false;
    for (int i = count - 1; i >= 0; --i)
        if (!one(i, "StretchDIBits 5 Failed Pass %d Error %d 0x%8.8lx")) return false;
    if (stopRequested(s)) return false;
    completionRead(s);
    return true;
}

}  // namespace

namespace {

// How the timed passes scroll: across (count steps each way) or down
// (count steps of step rows each way).
struct ScrollPlan {
    bool across = true;
    int count = 0;
    int step = 1;
};

// The short calibration pass and the plan it gives, so that a timed pass
// lasts about half of runSecs. False on failure; calibrated is left false
// when a tall image's calibration alone took runSecs, whose 20 steps then
// stand as the result.
bool calibrateScroll(RasterholdState& s, int n, ScrollPlan& plan, bool& calibrated) {
    calibrated = true;
    plan.across = scrollsAcross(n, s.clientHeight);
    if (plan.across) {
        const int limit = s.clientWidth - s.displayWidth - 3;
        if (!scrollAcross(s, 10)) return false;
        support::endTimer(s.timer);
        plan.count = acrossCount(s.settings.runSecs, s.timer.elapsedSecs, limit);
        return true;
    }
    const int overflow = std::max(1, n - s.clientHeight);
    if (overflow <= 10) {
        plan.count = overflow;  // so few rows need no calibration
        plan.step = 1;
        return true;
    }
    s.scrollSteps = 20;
    if (!scrollDown(s, 10, std::max(1, overflow / 10))) return false;
    support::endTimer(s.timer);
    if (s.timer.elapsedSecs >= s.settings.runSecs) {
        calibrated = false;
        return true;
    }
    plan.count = downCount(s.settings.runSecs, s.timer.elapsedSecs, overflow);
    plan.step = downStep(overflow, plan.count);
    return true;
}

// Whole passes until runSecs have gone by, at least one.
bool timedScroll(RasterholdState& s, const ScrollPlan& plan) {
    support::startTimer(s.timer);
    s.scrollSteps = 0;
    do {
        if (!(plan.across ? scrollAcross(s, plan.count) : scrollDown(s, plan.count, plan.step))) return false;
        s.scrollSteps += 2 * plan.count;
        completionRead(s);
        support::endTimer(s.timer);
    } while (s.settings.runSecs > s.timer.elapsedSecs);
    return true;
}

}  // namespace

bool scrollTest(RasterholdState& s) {
    const int n = dimensionOf(*s.currentSource);
    readClientRect(s);
    if (s.windowDC) s.windowDC->rectangle(0, 0, s.clientWidth, s.clientHeight);
    support::startTimer(s.timer);
    s.scrollSteps = 0;
    ScrollPlan plan;
    bool calibrated = true;
    if (!calibrateScroll(s, n, plan, calibrated)) return false;
    if (calibrated && !timedScroll(s, plan)) return false;
    completionRead(s);
    return true;
}

}  // namespace rasterhold
