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

// Reads an effect text line by line into effect; each kind of line has a
// step of its own. A step that finds a fault keeps it, with the number of
// the line it was found on, and returns false.
class EffectReader {
public:
    EffectReader(const std::string& text, EffectSource& effect, std::string& error)
        : in_(text), effect_(effect), error_(error) {}

    bool read() {
        effect_ = EffectSource{};
        std::string raw;
        while (nextLine(raw)) {
            const std::string line = trim(raw);
            if (line.empty() || line.rfind("//", 0) == 0) continue;
            if (!readLine(line)) return false;
        }
        return checkComplete();
    }

private:
    bool nextLine(std::string& raw) {
        if (!std::getline(in_, raw)) return false;
        ++lineNo_;
        return true;
    }

    bool fail(const std::string& why) {
        error_ = "line " + std::to_string(lineNo_) + ": " + why;
        return false;
    }

    bool readLine(const std::string& line) {
        std::istringstream words(line);
        std::string word, name;
        words >> word >> name;
        if (word == "parameter") return readParameter(words, name);
        if (word == "technique") return readTechnique(name);
        if (word == "pass") return readPass(name);
        if (word == "vertex_shader" || word == "fragment_shader") return readShader(words, word, name);
        return fail("unknown word " + word);
    }

    // parameter NAME TYPE
    bool readParameter(std::istringstream& words, const std::string& name) {
        std::string typeName;
        words >> typeName;
        EffectParameterDecl decl;
        decl.name = name;
        if (name.empty() || !typeFromName(typeName, decl.type)) return fail("parameter needs a name and a type");
        for (const auto& p : effect_.parameters)
            if (p.name == name) return fail("parameter " + name + " declared twice");
        effect_.parameters.push_back(decl);
        return true;
    }

    // technique NAME
    bool readTechnique(const std::string& name) {
        if (name.empty()) return fail("technique needs a name");
        effect_.techniques.push_back({name, {}});
        return true;
    }

    // pass NAME, inside a technique
    bool readPass(const std::string& name) {
        if (effect_.techniques.empty()) return fail("pass outside a technique");
        if (name.empty()) return fail("pass needs a name");
        effect_.techniques.back().passes.push_back({name, "", ""});
        return true;
    }

    // vertex_shader {{ or fragment_shader {{, then the GLSL lines up to "}}"
    bool readShader(std::istringstream& words, const std::string& word, const std::string& opening) {
        std::string extra;
        if (opening != "{{" || (words >> extra)) return fail(word + " must be followed by {{ alone");
        if (effect_.techniques.empty() || effect_.techniques.back().passes.empty())
            return fail(word + " outside a pass");
        EffectPassSource& pass = effect_.techniques.back().passes.back();
        std::string& source = word == "vertex_shader" ? pass.vertexShader : pass.fragmentShader;
        if (!source.empty()) return fail(word + " given twice in a pass");
        if (!readShaderBody(source)) return fail(word + " without closing }}");
        if (trim(source).empty()) return fail(word + " is empty");
        return true;
    }

    // The lines up to one that is "}}" (blanks around it allowed), kept as
    // they stand; false when the text ends first.
    bool readShaderBody(std::string& source) {
        std::string raw;
        while (nextLine(raw)) {
            if (trim(raw) == "}}") return true;
            source += raw;
            source += '\n';
        }
        return false;
    }

    // At the end: at least one technique, each with a pass, each pass with
    // both shaders.
    bool checkComplete() {
        if (effect_.techniques.empty()) return fail("no technique");
        for (const auto& t : effect_.techniques) {
            if (t.passes.empty()) return fail("technique " + t.name + " has no pass");
            for (const auto& p : t.passes)
                if (p.vertexShader.empty() || p.fragmentShader.empty())
                    return fail("pass " + p.name + " of technique " + t.name + " lacks a shader");
        }
        return true;
    }

    std::istringstream in_;
    EffectSource& effect_;
    std::string& error_;
    int lineNo_ = 0;
};

}  // namespace

bool parseEffectText(const std::string& text, EffectSource& effect, std::string& error) {
    return EffectReader(text, effect, error).read();
}

}  // namespace platform
