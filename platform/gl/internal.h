// Helpers the 3D layer's files share; not for the programs.
#pragma once
#include <epoxy/gl.h>

#include <cstdint>
#include <string>

namespace platform::glinternal {

// Attribute locations every program of the layer uses.
constexpr GLuint kPositionLocation = 0, kNormalLocation = 1, kColourLocation = 2, kTexCoordLocation = 3;

// Points the attributes of the bound vertex array at the bound array buffer
// as vertices of format fvf starting at offset; components the format lacks
// are switched off and read the generic values (white colour, zero normal
// and texture coordinates).
void configureVertexAttributes(uint32_t fvf, uintptr_t offset, uint32_t stride);

// Compiles and links a vertex and a fragment shader; 0, with the log in
// error, on failure.
GLuint buildProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string& error);

}  // namespace platform::glinternal
