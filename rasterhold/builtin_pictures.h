// The two built-in pictures, BMP file images embedded at build time.
#pragma once

namespace rasterhold {

extern const unsigned char kPictureB204x204[];
extern const unsigned long kPictureB204x204Size;
extern const unsigned char kPictureB288x288[];
extern const unsigned long kPictureB288x288Size;

}  // namespace rasterhold
