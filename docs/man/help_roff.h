// A program's --help text laid out as a manual page. The suite's help
// texts keep to one shape, which this reads: "Usage:" lines, paragraphs at
// the left margin, "Heading:" lines over indented rows, each row a tag, two
// or more blanks and its description, continued on lines indented further.
// The hand-written parts of a page (its NAME, the sections --help does not
// have) come from a file of "[SECTION]" blocks in roff.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace manpage {

// Text for a roff line: backslashes and hyphens escaped, a leading period
// or apostrophe kept from reading as a request.
std::string escaped(const std::string& text);

// One "[SECTION]" block of the hand-written file.
struct Section {
    std::string name;
    std::string roff;
};
std::vector<Section> readSections(const std::string& text);

// The page's parts made from --help: the synopsis, the description, and
// the sections of their own the help text opens ("Options:", "Exit
// status:"), in the order the text has them.
struct HelpPage {
    std::string synopsis;
    std::string description;
    std::vector<Section> sections;
};
// program is the command's name; a line "See the manual page NAME(1)."
// naming the page itself is left out. A subcommand's help (nested true)
// puts its headings as bold lines, not sections.
HelpPage helpToRoff(const std::string& help, const std::string& program, bool nested = false);

// The whole page. title is the program's name; source and manual stand in
// the footer's left and the header's middle, date in the footer's middle.
struct PageFacts {
    std::string title, date, source, manual;
};
std::string page(const PageFacts& facts, const HelpPage& help, const std::vector<Section>& handWritten,
                 const std::vector<Section>& extra = {});

}  // namespace manpage
