// What the current GL context drew, read back for the tests: the drawing
// finished, then a buffer's pixels as RGBA rows, bottom row first.
#pragma once
#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace platform::testing {

// Waits until GL has done every command given so far.
inline void finishDrawing() { glFinish(); }

enum class ReadBuffer { Front, Back };

// width x height pixels from the lower left corner of the buffer.
inline std::vector<uint8_t> readPixels(ReadBuffer buffer, int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    glReadBuffer(buffer == ReadBuffer::Front ? GL_FRONT : GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

}  // namespace platform::testing
