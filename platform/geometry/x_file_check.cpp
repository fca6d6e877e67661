#include "platform/geometry/x_file_mesh.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// Reads the counted lists of a text .x file, only as far as needed to see
// whether each count fits in the bytes that follow it.
class CountScanner {
public:
    CountScanner(const char* text, size_t size) : p_(text), end_(text + size) {}

    bool run(std::string& error) {
        char word[64];
        while (nextWord(word, sizeof word)) {
            if (std::strcmp(word, "template") == 0) {
                skipPast('}');
                continue;
            }
            if (!isCounted(word)) continue;
            // An optional name, then the block's opening brace.
            skipBlank();
            if (p_ < end_ && *p_ != '{' && *p_ != '}') {
                char name[256];
                nextWord(name, sizeof name);
                skipBlank();
            }
            if (p_ >= end_ || *p_ != '{') continue;
            ++p_;
            if (!checkBlock(word, error)) return false;
        }
        return true;
    }

private:
    static bool isCounted(const char* w) {
        static const char* const names[] = {"Mesh",          "MeshNormals",  "MeshTextureCoords", "MeshVertexColors",
                                            "MeshMaterialList", "MeshFaceWraps", "SkinWeights",       "AnimationKey",
                                            "FVFData",       "VertexDuplicationIndices"};
        for (const char* n : names)
            if (std::strcmp(w, n) == 0) return true;
        return false;
    }

    bool checkBlock(const char* block, std::string& error) {
        const bool mesh = std::strcmp(block, "Mesh") == 0 || std::strcmp(block, "MeshNormals") == 0;
        if (std::strcmp(block, "Mesh") == 0) materialListSeen_ = false;
        if (mesh) {
            // Vectors of three numbers, then faces: a count and that many
            // indices each.
            uint64_t vectors = 0;
            if (!count(block, "vertex", 5, vectors, error)) return false;
            if (!skipNumbers(vectors * 3)) return true;
            uint64_t faces = 0;
            if (!count(block, "face", 2, faces, error)) return false;
            for (uint64_t f = 0; f < faces; ++f) {
                uint64_t indices = 0;
                if (!readNumberChecked(block, "face index", 2, indices, error)) return false;
                if (indices < 3) {
                    error = std::string("a face in the ") + block + " block has fewer than three corners";
                    return false;
                }
                if (!skipNumbers(indices)) return true;
            }
            return true;
        }
        uint64_t n = 0;
        if (std::strcmp(block, "SkinWeights") == 0) skipString();
        if (std::strcmp(block, "AnimationKey") == 0 || std::strcmp(block, "FVFData") == 0) skipNumbers(1);
        if (std::strcmp(block, "MeshMaterialList") == 0) {
            if (materialListSeen_) {
                error = "a mesh has more than one MeshMaterialList block";
                return false;
            }
            materialListSeen_ = true;
            return checkMaterialList(error);
        }
        const unsigned itemBytes = std::strcmp(block, "MeshVertexColors") == 0  ? 9
                                   : std::strcmp(block, "AnimationKey") == 0     ? 5
                                   : std::strcmp(block, "MeshTextureCoords") == 0 ? 3
                                                                                  : 2;
        return count(block, "item", itemBytes, n, error);
    }

    // A material list: its counts, its face indices below the number of
    // materials, and that many materials (inline or by reference) and
    // nothing else before its closing brace.
    bool checkMaterialList(std::string& error) {
        const char* block = "MeshMaterialList";
        uint64_t materials = 0, indices = 0;
        if (!count(block, "material", 1, materials, error)) return false;
        if (!count(block, "face index", 2, indices, error)) return false;
        for (uint64_t i = 0; i < indices; ++i) {
            uint64_t index = 0;
            if (!readNumber(index)) return true;
            if (index >= materials) {
                error = "a face's material index in the MeshMaterialList block is beyond its materials";
                return false;
            }
        }
        uint64_t found = 0;
        for (;;) {
            skipBlank();
            if (p_ >= end_) return true;
            const unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '}') {
                ++p_;
                break;
            }
            if (c == '{') {
                skipBalanced();
                ++found;
                continue;
            }
            char word[64] = "";
            if (nextWord(word, sizeof word) && std::strcmp(word, "Material") == 0) {
                skipBlank();
                if (p_ < end_ && *p_ != '{' && *p_ != '}') nextWord(word, sizeof word);
                skipBlank();
                if (p_ < end_ && *p_ == '{') {
                    skipBalanced();
                    ++found;
                    continue;
                }
            }
            error = "the MeshMaterialList block holds something other than materials";
            return false;
        }
        if (found != materials) {
            char text[160];
            std::snprintf(text, sizeof text, "the MeshMaterialList block names %llu materials but holds %llu",
                          static_cast<unsigned long long>(materials), static_cast<unsigned long long>(found));
            error = text;
            return false;
        }
        return true;
    }

    // Skips a block from its opening brace to the matching closing one
    // (braces in comments do not count).
    void skipBalanced() {
        int depth = 0;
        while (p_ < end_) {
            if (*p_ == '#' || (*p_ == '/' && p_ + 1 < end_ && p_[1] == '/')) {
                while (p_ < end_ && *p_ != '\n') ++p_;
                continue;
            }
            const char c = *p_++;
            if (c == '{') ++depth;
            else if (c == '}' && --depth == 0) return;
        }
    }

    // As count, but false also when there is no number (the list ends
    // there and a face count still needs its faces).
    bool readNumberChecked(const char* block, const char* what, unsigned itemBytes, uint64_t& n, std::string& error) {
        skipBlank();
        if (p_ >= end_ || !std::isdigit(static_cast<unsigned char>(*p_))) {
            error = std::string("the ") + block + " block ends before its faces do";
            return false;
        }
        return count(block, what, itemBytes, n, error);
    }

    // Reads the count that begins a list (nothing happens when there is no
    // number: the reader itself then reports the damage) and checks that
    // the rest of the file can hold that many items of at least itemBytes.
    bool count(const char* block, const char* what, unsigned itemBytes, uint64_t& n, std::string& error) {
        n = 0;
        skipBlank();
        if (p_ < end_ && *p_ == '-') {
            error = std::string("the ") + block + " block's " + what + " count is negative";
            return false;
        }
        if (!readNumber(n)) return true;
        const uint64_t left = static_cast<uint64_t>(end_ - p_);
        if (n > left / itemBytes) {
            char text[200];
            std::snprintf(text, sizeof text,
                          "the %s block's %s count %llu is more than the %llu bytes after it can hold", block, what,
                          static_cast<unsigned long long>(n), static_cast<unsigned long long>(left));
            error = text;
            return false;
        }
        return true;
    }

    void skipBlank() {
        while (p_ < end_) {
            const char c = *p_;
            if (isBlank(c) || c == ',' || c == ';') {
                ++p_;
            } else if (c == '#' || (c == '/' && p_ + 1 < end_ && p_[1] == '/')) {
                while (p_ < end_ && *p_ != '\n') ++p_;
            } else {
                return;
            }
        }
    }

    void skipPast(char c) {
        while (p_ < end_ && *p_ != c) ++p_;
        if (p_ < end_) ++p_;
    }

    void skipString() {
        skipBlank();
        while (p_ < end_ && !isBlank(*p_) && *p_ != ';' && *p_ != ',') ++p_;
    }

    // The next token as the mesh reader splits the text: a run of
    // characters up to blank space or one of ; , { } (a brace alone is a
    // token of its own), after blanks, separators and comments; false at
    // the end of the text. Quotes are not special to it.
    bool nextWord(char* out, size_t size) {
        skipBlank();
        if (p_ >= end_) return false;
        size_t n = 0;
        if (*p_ == '{' || *p_ == '}') {
            out[n++] = *p_++;
        } else {
            while (p_ < end_ && !isBlank(*p_) && *p_ != ';' && *p_ != ',' && *p_ != '{' && *p_ != '}') {
                if (n + 1 < size) out[n++] = *p_;
                ++p_;
            }
        }
        out[n] = '\0';
        return true;
    }

    // Blank to the mesh reader: white space and NUL bytes.
    static bool isBlank(char c) { return c == '\0' || std::isspace(static_cast<unsigned char>(c)); }

    static bool isNumberChar(char c) {
        return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
    }

    // A non-negative whole number (saturating); false when none is next.
    bool readNumber(uint64_t& n) {
        skipBlank();
        if (p_ >= end_ || !std::isdigit(static_cast<unsigned char>(*p_))) return false;
        n = 0;
        while (p_ < end_ && std::isdigit(static_cast<unsigned char>(*p_))) {
            n = n > (UINT64_MAX - 9) / 10 ? UINT64_MAX : n * 10 + static_cast<uint64_t>(*p_ - '0');
            ++p_;
        }
        while (p_ < end_ && isNumberChar(*p_)) ++p_;
        return true;
    }

    // Skips n numbers; false when the text ends or holds something else
    // first.
    bool skipNumbers(uint64_t n) {
        for (uint64_t i = 0; i < n; ++i) {
            skipBlank();
            if (p_ >= end_ || !isNumberChar(*p_)) return false;
            while (p_ < end_ && isNumberChar(*p_)) ++p_;
        }
        return true;
    }

    const char* p_;
    const char* end_;
    bool materialListSeen_ = false;
};

}  // namespace

bool checkXFileCounts(const char* data, size_t size, std::string& error) {
    if (size < 16 || std::memcmp(data, "xof ", 4) != 0) {
        error = "not a DirectX .x file";
        return false;
    }
    if (std::memcmp(data + 8, "txt ", 4) != 0) {
        error = "only the text form of .x files is read";
        return false;
    }
    return CountScanner(data, size).run(error);
}

}  // namespace platform
