// The readers of the three picture formats behind decodePicture: BMP by our
// own reader, PNG through libpng, JPEG through libjpeg-turbo. Each takes a
// whole file in memory whose signature has been seen, and either fills the
// picture or gives the reason it refuses the file (the picture is then left
// for the caller to clear).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/geometry/picture.h"

namespace platform::pictures {

// Whether a picture of width x height fits the limits of picture.h; false,
// with the reason in error, when it does not.
bool sizeInRange(int64_t width, int64_t height, std::string& error);

bool decodeBmp(const uint8_t* data, size_t size, int channels, Picture& picture, std::string& error);
bool decodePng(const uint8_t* data, size_t size, int channels, Picture& picture, std::string& error);
bool decodeJpeg(const uint8_t* data, size_t size, int channels, Picture& picture, std::string& error);

}  // namespace platform::pictures
