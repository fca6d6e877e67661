#include "platform/gl/internal.h"

#include "platform/gl/device.h"

#include "platform/geometry/picture.h"

namespace platform {

std::unique_ptr<Texture> Texture::fromPixels(int width, int height, const uint8_t* rgba) {
    std::unique_ptr<Texture> t(new Texture);
    glGenTextures(1, &t->id_);
    glBindTexture(GL_TEXTURE_2D, t->id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGenerateMipmap(GL_TEXTURE_2D);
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
