// The effect file format of the 3D layer: parameters, and techniques made of
// passes, each pass a GLSL 3.30 vertex and fragment shader. A line is
//   // comment                      (also blank lines)
//   parameter NAME TYPE             TYPE: texture, float, float4, float4x4
//   technique NAME
//   pass NAME                       (inside a technique)
//   vertex_shader {{                then GLSL lines up to a line "}}"
//   fragment_shader {{              the same
// Every pass needs both shaders. Besides the parameters, each pass's
// shaders can use the uniforms World, View and Projection (mat4), which the
// runtime sets from the device's transforms, and the vertex attributes
// position (location 0), normal (1), colour (2) and texCoord (3).
#pragma once
#include <string>
#include <vector>

namespace platform {

enum class EffectParameterType { Texture, Float, Float4, Float4x4 };

struct EffectParameterDecl {
    std::string name;
    EffectParameterType type = EffectParameterType::Float;
};

struct EffectPassSource {
    std::string name;
    std::string vertexShader;
    std::string fragmentShader;
};

struct EffectTechniqueSource {
    std::string name;
    std::vector<EffectPassSource> passes;
};

struct EffectSource {
    std::vector<EffectParameterDecl> parameters;
    std::vector<EffectTechniqueSource> techniques;
};

// False, with the line and the fault in error, when the text is not a
// well-formed effect (at least one technique, each with at least one pass).
bool parseEffectText(const std::string& text, EffectSource& effect, std::string& error);

}  // namespace platform
