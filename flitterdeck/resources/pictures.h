// Flitterdeck's built-in pictures, embedded at build time, and their lookup
// by name.
#pragma once
#include <cstddef>
#include <cstdint>

namespace flitterdeck {

extern const unsigned char kPictureB128x64[9256];
extern const unsigned char kPictureB256x256[66600];

// A packed device-independent bitmap: BITMAPINFOHEADER, colour table,
// pixels.
struct BitmapResource {
    const char* name;
    const unsigned char* dib;
    size_t size;
};

// The built-in picture of that name, ignoring case; null when there is none.
const BitmapResource* findBitmapResource(const char* name);

}  // namespace flitterdeck
