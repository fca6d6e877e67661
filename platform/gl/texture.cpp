#include "platform/gl/internal.h"

#include "platform/gl/device.h"

#include <stb/stb_image.h>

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
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load(path, &w, &h, &channels, 4);
    if (!pixels) {
        error = std::string("cannot read the image ") + path + ": " + stbi_failure_reason();
        return nullptr;
    }
    auto t = fromPixels(w, h, pixels);
    stbi_image_free(pixels);
    if (!t) error = std::string("the GL cannot hold the image ") + path;
    return t;
}

Texture::~Texture() {
    if (id_) glDeleteTextures(1, &id_);
}

}  // namespace platform
