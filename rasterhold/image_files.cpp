#include "rasterhold/image_files.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/direct_file.h"
#include "platform/draw2d.h"
#include "platform/progress_panels.h"
#include "rasterhold/bmp_layout.h"
#include "rasterhold/panels.h"

namespace rasterhold {

namespace {

constexpr double kMB = 1.0 / 1048576.0;

void setError(RasterholdState& s, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void setError(RasterholdState& s, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(s.errorText, sizeof s.errorText, fmt, args);
    va_end(args);
}

unsigned long hex(int code) { return static_cast<unsigned long>(static_cast<unsigned int>(code)); }

void setStepOne(RasterholdState& s) {
    if (s.panel) s.panel->setStep(1);
}

}  // namespace

void completionRead(RasterholdState& s) {
    if (s.windowDC) s.windowDC->getPixel(2, 1);
}

bool makeImageBuffer(RasterholdState& s) {
    const LadderEntry& e = SizeLadder[s.k];
    std::snprintf(s.writeName, sizeof s.writeName, "%s", e.fileName);
    s.imageWidth = s.imageHeight = e.dimension;
    s.bitCount = 24;
    s.bmpLen = bmpLength(e.dimension);
    s.bufferSize = e.bufferBytes;
    std::snprintf(s.panelText, sizeof s.panelText, "Allocating %5.0f MB Memory", s.bufferSize * kMB);
    openWaitPanel(s);
    s.outputImage.release();
    if (!s.outputImage.buffer.allocate(s.bufferSize)) {
        const int code = errno;
        sampleMemory(s);
        setError(s, "VirtualAlloc 3 - Cannot allocate %d MB memory Error %d 0x%8.8lx",
                 static_cast<int>(s.bufferSize / 1048576), code, hex(code));
        closePanels(s);
        return false;
    }
    writeBmpHeaders(s.outputImage.buffer.data(), e.dimension);
    closePanels(s);
    completionRead(s);
    return true;
}

bool saveImageFile(RasterholdState& s) {
    const LadderEntry& e = SizeLadder[s.k];
    platform::DirectFile file;
    if (!file.create(s.writeName, s.settings.writeThrough)) {
        const int code = errno;
        sampleMemory(s);
        setError(s, "Create Write Invalid Handle file %s Error %d 0x%8.8lx", s.writeName, code, hex(code));
        return false;
    }
    if (!file.cacheBypassed()) s.fileCacheUsed = true;
    const size_t piece = s.bufferSize / e.pieces;
    sampleMemory(s);
    std::snprintf(s.panelText, sizeof s.panelText, "Writing File %s, Size %5.0f MB, Free RAM %d MB", s.writeName,
                  s.bufferSize * kMB, static_cast<int>(s.sample.freePhysMB));
    if (!startProgress(s, e.pieces)) {
        const int code = errno;
        sampleMemory(s);
        file.close();
        setError(s, "startProgress failed Error %d 0x%8.8lx", code, hex(code));
        return false;
    }
    setStepOne(s);
    const uint8_t* block = s.outputImage.buffer.data();
    for (int i = 0; i < e.pieces; ++i) {
        const ssize_t written = file.write(block + i * piece, piece);
        if (written < 0) {
            const int code = errno;
            sampleMemory(s);
            setError(s, "WriteFile %s failed, sizeToSave %d  Error %d 0x%8.8lx", s.writeName,
                     static_cast<int>(s.bufferSize), code, hex(code));
            file.close();
            closePanels(s);
            return false;
        }
        if (static_cast<size_t>(written) != piece) {
            const int code = 0;  // the call succeeded, moving fewer bytes
            sampleMemory(s);
            setError(s, "WriteFile %s, sizeToSave %d, BytesOut %d  Error %d 0x%8.8lx", s.writeName,
                     static_cast<int>(piece), static_cast<int>(written), code, hex(code));
            file.close();
            closePanels(s);
            return false;
        }
        stepProgress(s);
        if (stopRequested(s)) {
            file.close();
            closePanels(s);
            return false;
        }
    }
    file.close();
    closePanels(s);
    completionRead(s);
    return true;
}

bool loadImageFile(RasterholdState& s, platform::PageBlock& target) {
    const LadderEntry& e = SizeLadder[s.k];
    platform::DirectFile file;
    if (!file.open(s.readName, s.settings.writeThrough)) {
        const int code = errno;
        sampleMemory(s);
        setError(s, "Create Read Invalid Handle file %s Error %d 0x%8.8lx", s.readName, code, hex(code));
        return false;
    }
    if (!file.cacheBypassed()) s.fileCacheUsed = true;
    const size_t piece = s.bufferSize / e.pieces;
    sampleMemory(s);
    std::snprintf(s.panelText, sizeof s.panelText, "Reading File %s, Size %5.0f MB, Free RAM %d MB", s.readName,
                  s.bufferSize * kMB, static_cast<int>(s.sample.freePhysMB));
    if (!startProgress(s, e.pieces)) {
        const int code = errno;
        sampleMemory(s);
        file.close();
        setError(s, "startProgress failed Error %d 0x%8.8lx", code, hex(code));
        return false;
    }
    setStepOne(s);
    uint8_t* block = target.data();
    for (int i = 0; i < e.pieces; ++i) {
        const ssize_t got = file.read(block + i * piece, piece);
        if (got < 0) {
            const int code = errno;
            sampleMemory(s);
            setError(s, "ReadFile %s failed, sizeToRead %d Error %d 0x%8.8lx", s.readName,
                     static_cast<int>(s.bufferSize), code, hex(code));
            file.close();
            closePanels(s);
            return false;
        }
        if (static_cast<size_t>(got) != piece) {
            const int code = 0;  // the call succeeded, reading fewer bytes
            sampleMemory(s);
            setError(s,
                     " Failed to load file %s\n Dimensions %d\n sizeToRead %d\n dataLength %d\nbytesRead %d\n Error %d "
                     "0x%8.8lx",
                     s.readName, e.dimension, static_cast<int>(piece), static_cast<int>(bmpLength(e.dimension)),
                     static_cast<int>(got), code, hex(code));
            file.close();
            closePanels(s);
            return false;
        }
        stepProgress(s);
        if (stopRequested(s)) {
            file.close();
            closePanels(s);
            return false;
        }
    }
    file.close();
    closePanels(s);
    return true;
}

}  // namespace rasterhold
