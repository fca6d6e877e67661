// The plain types and codes of the blit surfaces (platform/x11/blit.h), apart
// from the X headers, so that code which only stores or checks them needs
// no display.
#pragma once
#include <cstdint>

namespace platform {

using BlitResult = uint32_t;

constexpr BlitResult DD_OK = 0;
constexpr BlitResult E_FAIL = 0x80004005;
constexpr BlitResult DDERR_UNSUPPORTED = 0x80004001;
constexpr BlitResult DDERR_INVALIDPARAMS = 0x80070057;
constexpr BlitResult DDERR_OUTOFMEMORY = 0x8007000E;
constexpr BlitResult DDERR_INVALIDOBJECT = 0x88760082;
constexpr BlitResult DDERR_INVALIDPIXELFORMAT = 0x88760091;
constexpr BlitResult DDERR_NOCOOPERATIVELEVELSET = 0x887600D2;
constexpr BlitResult DDERR_NOVSYNCHW = 0x8876014F;
constexpr BlitResult DDERR_OUTOFVIDEOMEMORY = 0x8876017C;
constexpr BlitResult DDERR_SURFACELOST = 0x887601C2;
constexpr BlitResult DDERR_WASSTILLDRAWING = 0x8876021C;
constexpr BlitResult DDERR_NODIRECTDRAWHW = 0x88760232;
constexpr BlitResult DDERR_HWNDSUBCLASSED = 0x8876023A;
constexpr BlitResult DDERR_HWNDALREADYSET = 0x8876023B;
constexpr BlitResult DDERR_EXCLUSIVEMODEALREADYSET = 0x88760245;
constexpr BlitResult DDERR_CANTCREATEDC = 0x8876024A;

// Flags, with DirectDraw's values.
constexpr uint32_t DDSCL_FULLSCREEN = 0x1;
constexpr uint32_t DDSCL_EXCLUSIVE = 0x10;
constexpr uint32_t DDSD_CAPS = 0x1;
constexpr uint32_t DDSD_HEIGHT = 0x2;
constexpr uint32_t DDSD_WIDTH = 0x4;
constexpr uint32_t DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr uint32_t DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr uint32_t DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr uint32_t DDSCAPS_3DDEVICE = 0x2000;
constexpr uint32_t DDBLT_COLORFILL = 0x400;
constexpr uint32_t DDBLT_WAIT = 0x01000000;
constexpr uint32_t DDBLTFAST_WAIT = 0x10;
constexpr uint32_t DDWAITVB_BLOCKBEGIN = 0x1;
constexpr uint32_t DDCKEY_SRCBLT = 0x8;
constexpr uint32_t DDPCAPS_8BIT = 0x4;

// The calls the test seam can make fail.
enum class BlitCall {
    Enumerate,
    Create,
    GetCaps,
    SetCooperativeLevel,
    CreateSurface,
    CreatePalette,
    SetPalette,
    Blt,
    BltFast,
    WaitForVerticalBlank,
    GetDC,
    Lock,
    Restore,
    SetColorKey,
    GetSurfaceDesc,
};
constexpr int kBlitCallCount = static_cast<int>(BlitCall::GetSurfaceDesc) + 1;

// Test seam: after `after` successful calls of the kind, the next `times`
// calls fail with code (times < 0: every later call). A new injection for a
// kind replaces the earlier one.
void injectBlitFailure(BlitCall call, BlitResult code, int after = 0, int times = 1);
// Makes the call numbered after + 1 of that kind also send a request the
// server refuses (freeing a pixmap that does not exist), so that an X
// error arrives while a program runs; the call itself succeeds.
void injectXError(BlitCall call, int after = 0);
void clearBlitFailures();
// True while failures are injected; every call then goes through the seam.
extern bool gBlitSeamActive;
inline bool blitSeamActive() { return gBlitSeamActive; }
// How many calls of the kind were made while failures were injected
// (failed ones included), since the last clearBlitFailures.
int blitCallCount(BlitCall call);

struct BlitRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// Identifies a display driver: which X screen or XRandR provider it is.
struct DriverIdentity {
    uint8_t bytes[16] = {};
};

}  // namespace platform
