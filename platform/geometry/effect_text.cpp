#include "platform/geometry/effect_text.h"

#include <sstream>

namespace platform {

namespace {

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool typeFromName(const std::string& name, EffectParameterType& type) {
    if (name == "texture") type = EffectParameterType::Texture;
    else if (name == "float") type = EffectParameterType::Float;
    else if (name == "float4") type = EffectParameterType::Float4;
    else if (name == "float4x4") type = EffectParameterType::Float4x4;
    else return false;
    return true;
}

}  // namespace

bool parseEffectText(const std::string& text, EffectSource& effect, std::string& error) {
    effect = EffectSource{};
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string line = trim(raw);
        if (line.empty() || line.rfind("//", 0) == 0) continue;
        std::istringstream words(line);
        std::string word, name, extra;
        words >> word >> name;
        if (word == "parameter") {
            std::string typeName;
            words >> typeName;
            EffectParameterDecl decl;
            decl.name = name;
            if (name.empty() || !typeFromName(typeName, decl.type)) return fail("parameter needs a name and a type");
            for (const auto& p : effect.parameters)
                if (p.name == name) return fail("parameter " + name + " declared twice");
            effect.parameters.push_back(decl);
        } else if (word == "technique") {
            if (name.empty()) return fail("technique needs a name");
            effect.techniques.push_back({name, {}});
        } else if (word == "pass") {
            if (effect.techniques.empty()) return fail("pass outside a technique");
            if (name.empty()) return fail("pass needs a name");
            effect.techniques.back().passes.push_back({name, "", ""});
        } else if (word == "vertex_shader" || word == "fragment_shader") {
            if (name != "{{" || (words >> extra)) return fail(word + " must be followed by {{ alone");
            if (effect.techniques.empty() || effect.techniques.back().passes.empty())
                return fail(word + " outside a pass");
            std::string& source = word == "vertex_shader" ? effect.techniques.back().passes.back().vertexShader
                                                          : effect.techniques.back().passes.back().fragmentShader;
            if (!source.empty()) return fail(word + " given twice in a pass");
            bool closed = false;
            while (std::getline(in, raw)) {
                ++lineNo;
                if (trim(raw) == "}}") {
                    closed = true;
                    break;
                }
                source += raw;
                source += '\n';
            }
            if (!closed) return fail(word + " without closing }}");
            if (trim(source).empty()) return fail(word + " is empty");
        } else {
            return fail("unknown word " + word);
        }
    }
    if (effect.techniques.empty()) return fail("no technique");
    for (const auto& t : effect.techniques) {
        if (t.passes.empty()) return fail("technique " + t.name + " has no pass");
        for (const auto& p : t.passes)
            if (p.vertexShader.empty() || p.fragmentShader.empty())
                return fail("pass " + p.name + " of technique " + t.name + " lacks a shader");
    }
    return true;
}

}  // namespace platform
