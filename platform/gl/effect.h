// Effects on the device: an effect file (see effect_text.h) compiled into
// one GL program per pass, its parameters set through handles (or by name)
// and handed to the pass's program at the pass's first draw; values set
// while a pass draws take effect at the next BeginPass.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/geometry/effect_text.h"

namespace platform {

class Device;
class Effect;
class Texture;

class EffectPass {
public:
    // Makes the pass's program current with the parameters and transforms.
    void apply(const glm::mat4& world, const glm::mat4& view, const glm::mat4& projection);

private:
    friend class Effect;
    Effect* effect_ = nullptr;
    unsigned program_ = 0;
    int world_ = -1, view_ = -1, projection_ = -1;
    std::vector<int> locations_;  // per parameter
};

class Effect {
public:
    // Reads, parses and compiles the file; null, with the reason in error,
    // when any of that fails.
    static std::unique_ptr<Effect> fromFile(Device& device, const char* path, std::string& error);
    static std::unique_ptr<Effect> fromText(Device& device, const std::string& text, std::string& error);
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // Handles of a technique and of a parameter, found once by name so that
    // drawing code can set values without looking names up; -1 when the
    // effect has none of that name.
    int techniqueHandle(const char* name) const;
    int parameterHandle(const char* name) const;

    // Each returns false when the effect has no such technique or parameter
    // of a fitting type.
    bool setTechnique(int technique);
    bool setTexture(int parameter, const Texture* texture);
    bool setMatrix(int parameter, const glm::mat4& m);
    bool setFloat(int parameter, float value);
    bool setFloatArray(int parameter, const float* values, unsigned count);
    // The same by name.
    bool setTechnique(const char* name);
    bool setTexture(const char* name, const Texture* texture);
    bool setMatrix(const char* name, const glm::mat4& m);
    bool setFloat(const char* name, float value);
    bool setFloatArray(const char* name, const float* values, unsigned count);

    // Begin tells the pass count of the current technique.
    bool begin(unsigned* passes);
    bool beginPass(unsigned pass);
    void endPass();
    void end();

private:
    friend class EffectPass;
    explicit Effect(Device& device) : device_(device) {}
    bool hasType(int parameter, EffectParameterType type) const;

    struct Value {
        const Texture* texture = nullptr;
        float numbers[16] = {};
    };
    struct Technique {
        std::string name;
        std::vector<EffectPass> passes;
    };
    Device& device_;
    EffectSource source_;
    std::vector<Value> values_;
    std::vector<Technique> techniques_;
    int technique_ = -1;
    bool begun_ = false;
};

}  // namespace platform
