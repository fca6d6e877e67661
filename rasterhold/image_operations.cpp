#include "rasterhold/image_operations.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "rasterhold/bmp_layout.h"
#include "rasterhold/builtin_pictures.h"
#include "rasterhold/image_files.h"
#include "rasterhold/image_kernels.h"
#include "rasterhold/panels.h"
#include "rasterhold/poll_rule.h"
#include "platform/process/signals.h"

namespace rasterhold {

namespace {

constexpr double kMB = 1.0 / 1048576.0;
constexpr uint32_t kBuiltInExtra = 122880;

unsigned long hex(int code) { return static_cast<unsigned long>(static_cast<unsigned int>(code)); }

struct BuiltIn {
    const unsigned char* file;
    unsigned long size;
    int entry;
    ImageSlot RasterholdState::*slot;
};

// A running enlargement or rotation: what its unit check needs.
struct Operation {
    RasterholdState& s;
    PollRule rule;
    bool exitOnStop;  // the enlargement also asks the main window to exit
};

// After each unit: a stop signal ends the operation at once; the bar and
// the Escape key are looked at every 10 ms or so (PollRule).
bool unitDone(void* ctx) {
    auto& op = *static_cast<Operation*>(ctx);
    RasterholdState& s = op.s;
    if (!platform::terminationSignal() && !op.rule.unitDone()) return true;
    stepProgressBy(s, op.rule.takePending());
    if (!stopRequested(s)) return true;
    closePanels(s);
    if (op.exitOnStop) s.postedCommands.push_back(kCommandExit);
    return false;
}

// The progress panel of an image operation over range rows; false with
// errorText when it cannot be opened.
bool startOperation(RasterholdState& s, int range) {
    if (!startProgress(s, range)) {
        const int code = errno;
        sampleMemory(s);
        std::snprintf(s.errorText, sizeof s.errorText, "startProgress failed Error %d 0x%8.8lx", code, hex(code));
        return false;
    }
    if (s.panel) s.panel->setStep(1);
    return true;
}

}  // namespace

namespace {

// One built-in picture into its slot, with its device bitmap when there is
// a window; false with errorText. A failure on the first picture releases
// its block again.
bool loadBuiltIn(RasterholdState& s, const BuiltIn& p) {
    const int number = p.entry + 1;
    const int n = SizeLadder[p.entry].dimension;
    ImageSlot& slot = s.*p.slot;
    if (!slot.buffer.allocate(SizeLadder[p.entry].bufferBytes + kBuiltInExtra)) {
        const int code = errno;
        sampleMemory(s);
        std::snprintf(s.errorText, sizeof s.errorText,
                      "VirtualAlloc %d - Cannot allocate %d MB memory Error %d 0x%8.8lx", number,
                      static_cast<int>(SizeLadder[p.entry].bufferBytes / 1048576), code, hex(code));
        return false;
    }
    const uint8_t* pixels = bmpPixels(p.file, p.size, n);
    if (!pixels) {
        const int code = EINVAL;
        sampleMemory(s);
        std::snprintf(s.errorText, sizeof s.errorText, "LoadImage %d failed Error %d 0x%8.8lx", number, code,
                      hex(code));
        if (p.entry == 0) slot.release();
        return false;
    }
    uint8_t* block = slot.buffer.data();
    writeInfoHeader(block, n);
    std::memcpy(block + 54, pixels, static_cast<size_t>(n) * n * 3);
    if (!s.pictures) return true;
    slot.bitmap = s.pictures->makePicture(block + 54, n, n);
    if (slot.bitmap) return true;
    const int code = ENOMEM;
    sampleMemory(s);
    std::snprintf(s.errorText, sizeof s.errorText, "CreateDIBitmap %d failed Error %d 0x%8.8lx", number, code,
                  hex(code));
    if (p.entry == 0) slot.release();
    return false;
}

}  // namespace

bool loadBuiltInImages(RasterholdState& s) {
    const BuiltIn pictures[2] = {
        {kPictureB204x204, kPictureB204x204Size, 0, &RasterholdState::evenSlot},
        {kPictureB288x288, kPictureB288x288Size, 1, &RasterholdState::oddSlot},
    };
    for (const BuiltIn& p : pictures)
        if (!loadBuiltIn(s, p)) return false;
    s.currentSource = &s.evenSlot;
    return true;
}

bool enlargeWithBlur(RasterholdState& s) {
    const int n = SizeLadder[s.k - 2].dimension;
    std::snprintf(s.panelText, sizeof s.panelText, "Enlarge Image %d x %d to %d x %d, Size %6.1f MB", n, n, 2 * n,
                  2 * n, SizeLadder[s.k].bufferBytes * kMB);
    if (!startOperation(s, n)) return false;
    const uint8_t* src = s.currentSource->buffer.data() + 54;
    uint8_t* out = s.outputImage.buffer.data() + 54;
    Operation op{s, PollRule(s.pollClock), true};
    if (!enlargePixels(src, out, n, unitDone, &op)) return false;
    closePanels(s);
    completionRead(s);
    return true;
}

bool rotate90(RasterholdState& s) {
    const int n = SizeLadder[s.k].dimension;
    std::snprintf(s.panelText, sizeof s.panelText, "Rotate Image %d x %d, Size %5.0f MB", n, n,
                  s.currentSource->buffer.size() * kMB);
    if (!startOperation(s, n)) return false;
    const uint8_t* src = s.currentSource->buffer.data() + 54;
    uint8_t* out = s.outputImage.buffer.data() + 54;
    Operation op{s, PollRule(s.pollClock), false};
    if (!rotatePixels(src, out, n, unitDone, &op)) return false;
    closePanels(s);
    completionRead(s);
    return true;
}

}  // namespace rasterhold
