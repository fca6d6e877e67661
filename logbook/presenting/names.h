// Names in messages: the one a slip of typing may have meant, and a list
// of names shown one after the other.
#pragma once
#include <string>

#include "logbook/safe_text.h"

namespace logbook {

// The number of edits (insert, delete, change, swap two neighbours) that
// make a into b.
size_t editDistance(const std::string& a, const std::string& b);

// The name among names nearest to word, when it is near enough to be a
// typing slip; "" when none is.
template <typename Names>
std::string nearestName(const std::string& word, const Names& names) {
    std::string best;
    size_t bestDistance = 3;
    for (const auto& name : names) {
        const size_t d = editDistance(word, name);
        if (d < bestDistance && d < std::string(name).size()) bestDistance = d, best = name;
    }
    return best;
}

// The names as the terminal may show them, ", " between them, the first
// `most` only and then ", ...".
template <typename Names>
std::string joinedNames(const Names& names, size_t most = 20) {
    std::string out;
    size_t count = 0;
    for (const auto& name : names) {
        if (count == most) return out + ", ...";
        out += (count++ ? ", " : "") + shownText(name);
    }
    return out;
}

}  // namespace logbook
