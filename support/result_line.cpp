#include "support/result_line.h"

#include "support/text_format.h"

namespace support {

namespace {

std::string lineStart(int number, std::string_view name) {
    return formatText("%3d  %-*.*s", number, kResultNameWidth, static_cast<int>(name.size()), name.data());
}

}  // namespace

std::string resultLine(int number, std::string_view name, std::initializer_list<Figure> figures,
                       std::string_view description) {
    std::string out = lineStart(number, name);
    bool first = true;
    for (const Figure& f : figures) {
        // The test's own figure right-aligned in a column, so a run's
        // lines read as a table; the others follow two blanks and their
        // label.
        if (first && !f.label) {
            out += formatText(" %10.*f %s", f.decimals, f.value, f.unit);
        } else {
            out += "  ";
            if (f.label) out += std::string(f.label) + " ";
            out += formatText("%.*f %s", f.decimals, f.value, f.unit);
        }
        first = false;
    }
    if (!description.empty()) out += "  (" + std::string(description) + ")";
    return out + "\n";
}

std::string resultNoteLine(int number, std::string_view name, std::string_view note) {
    return lineStart(number, name) + " " + std::string(note) + "\n";
}

}  // namespace support
