/*
 * Turns effect text into one linked GL program per pass and feeds parameter values to those
 * programs. Setters only store into values_, which runs parallel to the parsed parameter list;
 * nothing reaches GL until apply uploads the whole set. Drawing goes begin, beginPass, draws,
 * endPass, end, where beginPass merely hands the device a pointer to the pass. That pointer, and
 * each pass's pointer back to its effect, hold because techniques_ is not changed after loading.
 */
#include "platform/gl/internal.h"

#include "platform/gl/effect.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include <glm/gtc/type_ptr.hpp>

#include "platform/gl/device.h"

namespace platform {

std::unique_ptr<Effect> Effect::fromFile(Device& device, const char* path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::string("cannot open ") + path;
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto effect = fromText(device, text.str(), error);
    if (!effect) error = std::string(path) + ": " + error;
    return effect;
}

std::unique_ptr<Effect> Effect::fromText(Device& device, const std::string& text, std::string& error) {
    std::unique_ptr<Effect> e(new Effect(device));
    if (!parseEffectText(text, e->source_, error)) return nullptr;
    // One value per parameter, at the same index. They start as a null texture and zeros, so a
    // parameter never set is uploaded as zeros.
    e->values_.resize(e->source_.parameters.size());
    for (const EffectTechniqueSource& t : e->source_.techniques) {
        Technique technique{t.name, {}};
        for (const EffectPassSource& p : t.passes) {
            EffectPass pass;
            pass.effect_ = e.get();
            pass.program_ = glinternal::buildProgram(p.vertexShader, p.fragmentShader, error);
            if (!pass.program_) {
                error = "technique " + t.name + ", pass " + p.name + ": " + error;
                // EffectPass does not free its program itself, and this technique is not yet in
                // techniques_, where ~Effect would find it.
                for (auto& done : technique.passes) glDeleteProgram(done.program_);
                return nullptr;  // the passes already in techniques_ go with e
            }
            pass.world_ = glGetUniformLocation(pass.program_, "World");
            pass.view_ = glGetUniformLocation(pass.program_, "View");
            pass.projection_ = glGetUniformLocation(pass.program_, "Projection");
            int unit = 0;
            // glUniform1i writes to the current program, so it must be in use here. The sampler
            // numbers stay stored in the program, which is why apply only binds textures.
            glUseProgram(pass.program_);
            for (const EffectParameterDecl& d : e->source_.parameters) {
                const int loc = glGetUniformLocation(pass.program_, d.name.c_str());
                // Kept even when it is -1, so that locations_ has the same indices as the
                // parameters; apply relies on that.
                pass.locations_.push_back(loc);
                // Each texture parameter samples its own unit, in declaration order.
                if (d.type == EffectParameterType::Texture) glUniform1i(loc, unit++);
            }
            technique.passes.push_back(std::move(pass));
        }
        e->techniques_.push_back(std::move(technique));
    }
    glUseProgram(0);
    e->technique_ = 0;
    return e;
}

Effect::~Effect() {
    // Leaving a begun effect bound would let the device keep a pointer to a pass that dies here.
    if (begun_) end();
    for (auto& t : techniques_)
        for (auto& p : t.passes) glDeleteProgram(p.program_);
}

int Effect::techniqueHandle(const char* name) const {
    for (size_t i = 0; i < techniques_.size(); ++i)
        if (techniques_[i].name == name) return static_cast<int>(i);
    return -1;
}

int Effect::parameterHandle(const char* name) const {
    for (size_t i = 0; i < source_.parameters.size(); ++i)
        if (source_.parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

bool Effect::hasType(int parameter, EffectParameterType type) const {
    return parameter >= 0 && static_cast<size_t>(parameter) < source_.parameters.size() &&
           source_.parameters[parameter].type == type;
}

bool Effect::setTechnique(int technique) {
    if (technique < 0 || static_cast<size_t>(technique) >= techniques_.size()) return false;
    technique_ = technique;
    return true;
}

bool Effect::setTexture(int parameter, const Texture* texture) {
    if (!hasType(parameter, EffectParameterType::Texture)) return false;
    // Only the pointer is kept: the texture must outlive every apply that binds it, or be replaced
    // by null first.
    values_[parameter].texture = texture;
    return true;
}

bool Effect::setMatrix(int parameter, const glm::mat4& m) {
    if (!hasType(parameter, EffectParameterType::Float4x4)) return false;
    // GLM stores columns first, as GL expects, so apply uploads these 16 floats without
    // transposing.
    std::memcpy(values_[parameter].numbers, glm::value_ptr(m), sizeof(float) * 16);
    return true;
}

bool Effect::setFloat(int parameter, float value) {
    if (!hasType(parameter, EffectParameterType::Float)) return false;
    values_[parameter].numbers[0] = value;
    return true;
}

bool Effect::setFloatArray(int parameter, const float* values, unsigned count) {
    unsigned size = 0;
    if (hasType(parameter, EffectParameterType::Float4)) size = 4;
    else if (hasType(parameter, EffectParameterType::Float)) size = 1;
    else return false;
    // Extra values are ignored and missing ones keep what they had: for a Float4, count 2 changes
    // only the first two numbers, and count 6 writes four.
    for (unsigned k = 0; k < size && k < count; ++k) values_[parameter].numbers[k] = values[k];
    return true;
}

bool Effect::setTechnique(const char* name) { return setTechnique(techniqueHandle(name)); }

bool Effect::setTexture(const char* name, const Texture* texture) { return setTexture(parameterHandle(name), texture); }

bool Effect::setMatrix(const char* name, const glm::mat4& m) { return setMatrix(parameterHandle(name), m); }

bool Effect::setFloat(const char* name, float value) { return setFloat(parameterHandle(name), value); }

bool Effect::setFloatArray(const char* name, const float* values, unsigned count) {
    return setFloatArray(parameterHandle(name), values, count);
}

bool Effect::begin(unsigned* passes) {
    if (technique_ < 0) return false;
    if (passes) *passes = static_cast<unsigned>(techniques_[technique_].passes.size());
    begun_ = true;
    return true;
}

bool Effect::beginPass(unsigned pass) {
    // The pass number is checked against the technique selected now, not the one begin counted.
    if (!begun_ || pass >= techniques_[technique_].passes.size()) return false;
    device_.bindEffectPass(&techniques_[technique_].passes[pass]);
    return true;
}

void Effect::endPass() { device_.bindEffectPass(nullptr); }

void Effect::end() {
    begun_ = false;
    // Unbinds here too, so a skipped endPass leaves no pass on the device.
    device_.bindEffectPass(nullptr);
}

void EffectPass::apply(const glm::mat4& world, const glm::mat4& view, const glm::mat4& projection) {
    glUseProgram(program_);
    if (world_ >= 0) glUniformMatrix4fv(world_, 1, GL_FALSE, glm::value_ptr(world));
    if (view_ >= 0) glUniformMatrix4fv(view_, 1, GL_FALSE, glm::value_ptr(view));
    if (projection_ >= 0) glUniformMatrix4fv(projection_, 1, GL_FALSE, glm::value_ptr(projection));
    int unit = 0;
    for (size_t i = 0; i < locations_.size(); ++i) {
        const EffectParameterDecl& d = effect_->source_.parameters[i];
        const Effect::Value& v = effect_->values_[i];
        const int loc = locations_[i];
        switch (d.type) {
            case EffectParameterType::Texture:
                // The unit advances even for a texture the program does not use, matching the
                // count in fromText: if the first of two textures is unused, the second still sits
                // on unit 1 in both places.
                glActiveTexture(GL_TEXTURE0 + unit++);
                glBindTexture(GL_TEXTURE_2D, v.texture ? v.texture->id() : 0);
                break;
            case EffectParameterType::Float:
                if (loc >= 0) glUniform1f(loc, v.numbers[0]);
                break;
            case EffectParameterType::Float4:
                if (loc >= 0) glUniform4fv(loc, 1, v.numbers);
                break;
            case EffectParameterType::Float4x4:
                if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, v.numbers);
                break;
        }
    }
    // Selects unit 0 again, GL's initial one, so that a later bind which does not choose a unit
    // does not replace the last texture bound above.
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace platform
