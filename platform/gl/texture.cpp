#include "platform/gl/internal.h"

#include <utility>

#include "platform/gl/device.h"

#include "platform/geometry/mip_levels.h"
#include "platform/geometry/picture.h"

namespace platform {

std::unique_ptr<Texture> Texture::fromPixels(int width, int height, const uint8_t* rgba) {
    std::unique_ptr<Texture> t(new Texture);
    glGenTextures(1, &t->id_);
    glBindTexture(GL_TEXTURE_2D, t->id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // The whole chain of levels, made here rather than by glGenerateMipmap:
    // on a software renderer that builds a blit shader in every new context
    // and takes milliseconds a level, time each test's set-up would spend.
    Picture level{width, height, 4, {}};
    const int levels = mipLevelCount(width, height);
    for (int i = 1; i < levels; ++i) {
        Picture next = halvedPicture(level.width, level.height, 4, i == 1 ? rgba : level.pixels.data());
        glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, next.width, next.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     next.pixels.data());
        level = std::move(next);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) return nullptr;
    return t;
}

std::unique_ptr<Texture> Texture::fromFile(const char* path, std::string& error) {
    Picture picture;
    if (!readPicture(path, 4, picture, error)) return nullptr;
    auto t = fromPixels(picture.width, picture.height, picture.pixels.data());
    if (!t) error = std::string("the GL cannot hold the image ") + path;
    return t;
}

Texture::~Texture() {
    if (id_) glDeleteTextures(1, &id_);
}

}  // namespace platform
