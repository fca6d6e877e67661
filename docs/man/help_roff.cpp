/*
 * Turns help text into roff in one pass and joins the result with hand-written sections into a
 * manual page. helpToRoff splits the text into trimmed lines, gathers left-margin lines into
 * paragraphs and indented ones into tables, and appends them to whichever part of HelpPage is
 * current: the description at first, then the section a heading has opened. page takes that result
 * with the blocks from readSections and settles the order of the sections. Help text is escaped on
 * its way in, while hand-written text is already roff and passes through as it is.
 */
#include "help_roff.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace manpage {

namespace {

// Trailing blanks and carriage returns go, so a line of blanks becomes empty. The parser relies on
// this: empty() is its test for a blank line, and a gap inside a row has text after it.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Counts spaces only, not tabs; a line with nothing else gives its full length.
size_t indentOf(const std::string& line) {
    const size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? line.size() : first;
}

std::string upper(std::string text) {
    // toupper is undefined for negative values, which a plain char above 127 may have, hence the
    // cast.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A row: "  TAG  description"; the tag ends at the first two blanks.
bool splitRow(const std::string& line, std::string& tag, std::string& description) {
    const size_t start = indentOf(line);
    // The search starts past the indentation, which would otherwise be taken for the gap. In "
    // SECS n  seconds" the single blank stays in the tag "SECS n".
    const size_t gap = line.find("  ", start);
    if (gap == std::string::npos) {
        tag = line.substr(start);
        description.clear();
        return true;
    }
    tag = line.substr(start, gap - start);
    description = line.substr(line.find_first_not_of(' ', gap));
    return true;
}

// The sections a help text's headings open; the others are subsections.
const char* sectionOfHeading(const std::string& heading) {
    // The heading comes without its colon and must match exactly, case included.
    if (heading == "Options") return "OPTIONS";
    if (heading == "Exit status") return "EXIT STATUS";
    if (heading == "Subcommands") return "COMMANDS";
    return nullptr;
}

}  // namespace

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // Done after the loop so that the backslash of \& is not escaped itself. Only the start of the
    // text is guarded, so callers pass one line at a time.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

std::vector<Section> readSections(const std::string& text) {
    std::vector<Section> sections;
    for (const std::string& line : linesOf(text)) {
        // "[SEE ALSO]" opens a section named "SEE ALSO"; "[]" is too short to be a heading. Lines
        // before the first heading are dropped.
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            sections.push_back({line.substr(1, line.size() - 2), ""});
        } else if (!sections.empty()) {
            sections.back().roff += line + "\n";
        }
    }
    for (Section& s : sections)  // no empty lines at a section's end: groff reads them as blank output lines
        while (s.roff.size() >= 2 && s.roff.compare(s.roff.size() - 2, 2, "\n\n") == 0) s.roff.pop_back();
    return sections;
}

HelpPage helpToRoff(const std::string& help, const std::string& program, bool nested) {
    HelpPage page;
    std::vector<std::string> lines = linesOf(help);
    if (nested) {
        // The help option is the same in every subcommand: its row goes,
        // and a heading left with no rows under it.
        std::vector<std::string> kept;
        for (const std::string& line : lines)
            if (line.rfind("  -h,--help ", 0) != 0) kept.push_back(line);
        lines.clear();
        for (size_t i = 0; i < kept.size(); ++i) {
            // The colon and the zero indent mark a heading. It goes when the next kept line is
            // blank or there is none, which is why this runs after the help row is removed.
            const bool heading = !kept[i].empty() && kept[i].back() == ':' && indentOf(kept[i]) == 0;
            if (heading && (i + 1 == kept.size() || kept[i + 1].empty())) continue;
            lines.push_back(kept[i]);
        }
    }
    const std::string selfReference = "See the manual page " + program + "(1).";
    // Points at the part being written. Adding to page.sections may move its elements, so each
    // push_back below is followed at once by setting this again.
    std::string* out = &page.description;
    std::string paragraph;  // left-margin lines waiting to be filled
    // Set by a blank line or a finished block; the next paragraph then starts with .PP, unless
    // nothing precedes it in the current part.
    bool pendingBreak = false;
    auto flush = [&] {
        if (paragraph.empty()) return;
        if (pendingBreak && !out->empty()) *out += ".PP\n";
        *out += paragraph;
        paragraph.clear();
        pendingBreak = false;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty()) {
            flush();
            pendingBreak = true;
            continue;
        }
        if (line == selfReference) continue;
        // What every subcommand ends with is the page's own section once.
        if (nested && line.rfind("Exit status: ", 0) == 0) continue;
        if (line.rfind("Usage: ", 0) == 0) {
            flush();
            // 7 is the length of "Usage: ". The first word is set in bold on its own line and the
            // arguments follow on the next, so they stay in the normal font.
            std::string words = line.substr(7);
            const size_t blank = words.find(' ');
            const std::string command = words.substr(0, blank);
            const std::string args = blank == std::string::npos ? "" : words.substr(blank + 1);
            std::string synopsis = ".B " + escaped(command) + "\n" + (args.empty() ? "" : escaped(args) + "\n");
            if (nested) {
                *out += (out->empty() ? "" : ".PP\n") + synopsis;
                // The text after a subcommand's usage line starts a paragraph of its own.
                pendingBreak = true;
            } else {
                page.synopsis += synopsis;
            }
            continue;
        }
        const size_t indent = indentOf(line);
        // A heading: a few words and a colon alone on a line after a
        // blank one, rows below it. A longer line ending in a colon
        // belongs to its paragraph.
        if (indent == 0 && paragraph.empty() && line.back() == ':' && line.size() <= 30 &&
            line.find(',') == std::string::npos && i + 1 < lines.size() && !lines[i + 1].empty() &&
            indentOf(lines[i + 1]) > 0) {
            flush();
            const std::string heading = line.substr(0, line.size() - 1);
            // A heading with no section of its own becomes a subsection of whatever part is
            // current, which after "Options:" is the OPTIONS section.
            const char* section = nested ? nullptr : sectionOfHeading(heading);
            if (section) {
                page.sections.push_back({section, ""});
                out = &page.sections.back().roff;
            } else if (nested) {
                *out += ".PP\n\\fB" + escaped(heading) + ":\\fR\n";
            } else {
                *out += ".SS \"" + escaped(heading) + "\"\n";
            }
            // The heading already separates what follows, so a .PP after it is not wanted.
            pendingBreak = false;
            continue;
        }
        // Exit statuses told on one line ("Exit status: 0 done; ...") are
        // the page's section of them all the same.
        if (indent == 0 && !nested && paragraph.empty() && line.rfind("Exit status: ", 0) == 0) {
            // 13 is the length of "Exit status: ", so only the statuses themselves are kept.
            page.sections.push_back({"EXIT STATUS", escaped(line.substr(13)) + "\n"});
            out = &page.sections.back().roff;
            pendingBreak = true;
            continue;
        }
        if (indent == 0) {
            paragraph += escaped(line) + "\n";
            continue;
        }
        // A block of rows: each row's tag in a column as wide as the
        // block's longest tag, so a row reads as one line where it fits.
        flush();
        struct Row {
            std::string tag, description;
        };
        std::vector<Row> rows;
        const size_t rowIndent = indent;
        // The first row sets the block's indent: lines at that indent start a row, deeper ones
        // continue the last, and a blank or shallower line ends the block.
        for (; i < lines.size() && !lines[i].empty() && indentOf(lines[i]) >= rowIndent; ++i) {
            if (indentOf(lines[i]) == rowIndent) {
                Row row;
                splitRow(lines[i], row.tag, row.description);
                rows.push_back(row);
            } else if (!rows.empty()) {
                const size_t start = indentOf(lines[i]);
                // Joined by one blank, or by none where the row had no description of its own.
                rows.back().description += (rows.back().description.empty() ? "" : " ") + lines[i].substr(start);
            }
        }
        // The loop stopped on the line after the block; stepping back lets the outer loop's
        // increment land on it.
        --i;
        // Measured before escaping, since "\-" prints as one column. Tags over 24 characters do
        // not widen the column for the rest.
        size_t width = 0;
        for (const Row& r : rows)
            if (r.tag.size() <= 24) width = std::max(width, r.tag.size());
        // Rows that each fit on a line stand without blank lines between
        // them, as a table.
        bool compact = true;
        // With a widest tag of 9, the column is 11 and a description of up to 60 characters still
        // fits; one longer row makes the whole block loose.
        for (const Row& r : rows) compact = compact && width + 2 + r.description.size() <= 71;
        // .PD 0 removes the space between the .TP entries; the plain .PD after the rows restores
        // the default.
        if (compact) *out += ".PD 0\n";
        for (const Row& r : rows) {
            *out += ".TP " + std::to_string(std::max<size_t>(width + 2, 7)) + "\n" + escaped(r.tag) + "\n";
            if (!r.description.empty()) *out += escaped(r.description) + "\n";
        }
        if (compact) *out += ".PD\n";
        pendingBreak = true;
    }
    flush();
    return page;
}

// Order of the output: NAME, SYNOPSIS, DESCRIPTION, the help's own sections, the extra ones, then
// the hand-written sections not yet used.
std::string page(const PageFacts& facts, const HelpPage& help, const std::vector<Section>& handWritten,
                 const std::vector<Section>& extra) {
    auto quoted = [](const std::string& text) { return "\"" + escaped(text) + "\""; };
    std::string out = ".\\\" Made at build time from " + facts.title +
                      " --help and the hand-written sections beside the page's maker.\n";
    out += ".TH " + upper(facts.title) + " 1 " + quoted(facts.date) + " " + quoted(facts.source) + " " +
           quoted(facts.manual) + "\n";
    auto handWrittenSection = [&](const std::string& name) -> const Section* {
        for (const Section& s : handWritten)
            if (s.name == name) return &s;
        return nullptr;
    };
    auto emit = [&](const std::string& name, const std::string& roff) {
        // A part with no text gets no heading either.
        if (roff.empty()) return;
        out += ".SH " + (name.find(' ') == std::string::npos ? name : "\"" + name + "\"") + "\n" + roff;
    };
    if (const Section* name = handWrittenSection("NAME")) emit("NAME", name->roff);
    emit("SYNOPSIS", help.synopsis);
    std::string description;
    // The hand-written description comes first, and .PP parts it from the one made from the help.
    if (const Section* d = handWrittenSection("DESCRIPTION")) description = d->roff + ".PP\n";
    emit("DESCRIPTION", description + help.description);
    for (const Section& s : help.sections) {
        const Section* more = handWrittenSection(s.name);
        // A hand-written section with the same name is appended here, under the one heading, and
        // skipped in the last loop.
        emit(s.name, s.roff + (more ? ".PP\n" + more->roff : ""));
    }
    for (const Section& s : extra) emit(s.name, s.roff);
    for (const Section& s : handWritten) {
        if (s.name == "NAME" || s.name == "DESCRIPTION") continue;
        bool done = false;
        for (const Section& h : help.sections) done = done || h.name == s.name;
        if (!done) emit(s.name, s.roff);
    }
    return out;
}

}  // namespace manpage
