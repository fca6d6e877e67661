#include "rasterhold/image_files.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/io/direct_file.h"
#include "rasterhold/bmp_layout.h"
#include "rasterhold/panels.h"
#include "platform/process/signals.h"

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
    if (s.pictures && s.pictures->awaitShown()) return;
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

namespace {

enum class Direction { Write, Read };

// The message of a piece that failed (moved < 0, errno set) or moved fewer
// bytes than asked.
void pieceFailed(RasterholdState& s, Direction direction, const char* name, size_t piece, ssize_t moved) {
    const LadderEntry& e = SizeLadder[s.k];
    const bool writing = direction == Direction::Write;
    const int code = moved < 0 ? errno : 0;  // a short transfer is a call that succeeded
    sampleMemory(s);
    if (moved < 0 && writing)
        setError(s, "WriteFile %s failed, sizeToSave %d  Error %d 0x%8.8lx", name, static_cast<int>(s.bufferSize),
                 code, hex(code));
    else if (moved < 0)
        setError(s, "ReadFile %s failed, sizeToRead %d Error %d 0x%8.8lx", name, static_cast<int>(s.bufferSize),
                 code, hex(code));
    else if (writing)
        setError(s, "WriteFile %s, sizeToSave %d, BytesOut %d  Error %d 0x%8.8lx", name, static_cast<int>(piece),
                 static_cast<int>(moved), code, hex(code));
    else
        setError(s,
                 " Failed to load file %s\n Dimensions %d\n sizeToRead %d\n dataLength %d\nbytesRead %d\n "
                 "Error %d 0x%8.8lx",
                 name, e.dimension, static_cast<int>(piece), static_cast<int>(bmpLength(e.dimension)),
                 static_cast<int>(moved), code, hex(code));
}

// The progress panel of a transfer; false with errorText (and the file
// closed) when it cannot be opened.
bool startTransferProgress(RasterholdState& s, platform::DirectFile& file, Direction direction, const char* name) {
    const LadderEntry& e = SizeLadder[s.k];
    sampleMemory(s);
    std::snprintf(s.panelText, sizeof s.panelText, "%s File %s, Size %5.0f MB, Free RAM %d MB",
                  direction == Direction::Write ? "Writing" : "Reading", name, s.bufferSize * kMB,
                  static_cast<int>(s.sample.freePhysMB));
    if (startProgress(s, e.pieces)) {
        setStepOne(s);
        return true;
    }
    const int code = errno;
    sampleMemory(s);
    file.close();
    setError(s, "startProgress failed Error %d 0x%8.8lx", code, hex(code));
    return false;
}

// Closes a file whose pieces all went through. A written file whose data
// could not be forced out to the device, or whose close failed, fails the
// save like a failed write: the file may not hold the image.
bool finishTransfer(RasterholdState& s, platform::DirectFile& file, Direction direction, const char* name) {
    const bool closed = file.close();
    const int code = errno;
    if (!closed && direction == Direction::Write) {
        sampleMemory(s);
        setError(s, "WriteFile %s failed, sizeToSave %d  Error %d 0x%8.8lx", name, static_cast<int>(s.bufferSize),
                 code, hex(code));
        closePanels(s);
        return false;
    }
    closePanels(s);
    return true;
}

// Moves the whole block between memory and the open file, piece by piece,
// with the progress panel and an Escape check after each piece. The file
// is closed on every way out.
bool transferPieces(RasterholdState& s, platform::DirectFile& file, uint8_t* block, Direction direction) {
    const bool writing = direction == Direction::Write;
    const char* name = writing ? s.writeName : s.readName;
    const LadderEntry& e = SizeLadder[s.k];
    if (!file.cacheBypassed()) s.fileCacheUsed = true;
    const size_t piece = s.bufferSize / e.pieces;
    if (!startTransferProgress(s, file, direction, name)) return false;
    PollRule rule(s.pollClock);
    for (int i = 0; i < e.pieces; ++i) {
        uint8_t* at = block + i * piece;
        const ssize_t moved = writing ? file.write(at, piece) : file.read(at, piece);
        if (moved < 0 || static_cast<size_t>(moved) != piece) {
            pieceFailed(s, direction, name, piece, moved);
            file.close();
            closePanels(s);
            return false;
        }
        // A stop signal ends the transfer at once; the bar and Escape are
        // looked at every 10 ms or so.
        if (!platform::terminationSignal() && !rule.unitDone()) continue;
        stepProgressBy(s, rule.takePending());
        if (stopRequested(s)) {
            file.close();
            closePanels(s);
            return false;
        }
    }
    return finishTransfer(s, file, direction, name);
}

}  // namespace

bool saveImageFile(RasterholdState& s) {
    platform::DirectFile file;
    if (!file.create(s.writeName, s.settings.writeThrough)) {
        const int code = errno;
        sampleMemory(s);
        setError(s, "Create Write Invalid Handle file %s Error %d 0x%8.8lx", s.writeName, code, hex(code));
        return false;
    }
    if (!transferPieces(s, file, s.outputImage.buffer.data(), Direction::Write)) return false;
    completionRead(s);
    return true;
}

bool loadImageFile(RasterholdState& s, ImageBuffer& target) {
    platform::DirectFile file;
    if (!file.open(s.readName, s.settings.writeThrough)) {
        const int code = errno;
        sampleMemory(s);
        setError(s, "Create Read Invalid Handle file %s Error %d 0x%8.8lx", s.readName, code, hex(code));
        return false;
    }
    if (!transferPieces(s, file, target.data(), Direction::Read)) return false;
    // Everything after this draws and rotates by the entry's size; a file
    // whose header says another one is not that entry's image.
    const LadderEntry& e = SizeLadder[s.k];
    if (headersMatch(target.data(), target.size(), e.dimension)) return true;
    sampleMemory(s);
    setError(s, "Bad header in file %s: not the %d x %d 24-bit image that was saved", s.readName, e.dimension,
             e.dimension);
    return false;
}

}  // namespace rasterhold
