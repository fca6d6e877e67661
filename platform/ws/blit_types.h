// The plain types and codes of the blit surfaces (blitter.h): results,
// flags, rectangles and driver identities, so that code which only stores or
// checks them needs no more than this.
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

struct BlitRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// Identifies a display driver to the back end that listed it (on X11 an X
// screen or an XRandR provider).
struct DriverIdentity {
    uint8_t bytes[16] = {};
};

}  // namespace platform
