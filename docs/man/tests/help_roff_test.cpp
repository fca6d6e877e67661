/*
 * Checks the roff text exactly, line by line, since a changed request or escape alters the printed
 * page. The first test runs one help text with every kind of block through helpToRoff; the second
 * takes hand-written sections through readSections and page, with a HelpPage filled in by hand so
 * that it does not depend on the help parser.
 */
#include <gtest/gtest.h>

#include "help_roff.h"

namespace {

TEST(HelpRoff, RowsHeadingsAndSectionsOfAHelpText) {
    const manpage::HelpPage page = manpage::helpToRoff(
        "Usage: prog [--backend NAME] [KEYWORD]...\n"
        "Times things.\n"
        "Keywords, in any case:\n"
        "  RUN     run unattended\n"
        "  SECS n  seconds a test,\n"
        "          1 to 900\n"
        "\n"
        "Tests:\n"
        "  1 BitBlt1  block copies (Mpixels/s)\n"
        "  2 Ellipse  filled ellipses, and a description too long to stand beside its tag on one line\n"
        "\n"
        "Exit status:\n"
        "  0    done\n"
        "\n"
        "Options:\n"
        "  --help, -h  this text\n"
        "See the manual page prog(1).\n",
        "prog");
    // Only the hyphens are escaped; brackets and periods inside a line mean nothing to roff.
    EXPECT_EQ(page.synopsis, ".B prog\n[\\-\\-backend NAME] [KEYWORD]...\n");
    // A line ending in a colon inside a paragraph stays in it; a row's
    // continuation joins its description; a table whose rows fit on a line
    // stands without blank lines, one that does not keeps them.
    EXPECT_EQ(page.description,
              "Times things.\nKeywords, in any case:\n"
              ".PD 0\n.TP 8\nRUN\nrun unattended\n.TP 8\nSECS n\nseconds a test, 1 to 900\n.PD\n"
              ".SS \"Tests\"\n"
              ".TP 11\n1 BitBlt1\nblock copies (Mpixels/s)\n"
              ".TP 11\n2 Ellipse\nfilled ellipses, and a description too long to stand beside its tag on one line\n");
    // "Tests" is no section of its own, so only two are opened. The assertion stops the test
    // before the indexing below could run past the end.
    ASSERT_EQ(page.sections.size(), 2u);
    EXPECT_EQ(page.sections[0].name, "EXIT STATUS");
    // The tag is 1 wide and 1 + 2 = 3 is raised to the least column, 7.
    EXPECT_EQ(page.sections[0].roff, ".PD 0\n.TP 7\n0\ndone\n.PD\n");
    // The page does not send its reader to itself.
    EXPECT_EQ(page.sections[1].roff, ".PD 0\n.TP 12\n\\-\\-help, \\-h\nthis text\n.PD\n");
}

TEST(HelpRoff, TheHandWrittenSectionsAroundTheHelp) {
    const std::vector<manpage::Section> hand =
        manpage::readSections("[NAME]\nprog \\- times\n\n[DESCRIPTION]\n.B prog\ndraws.\n\n[SEE ALSO]\n.BR other (1)\n");
    ASSERT_EQ(hand.size(), 3u);
    manpage::HelpPage help;
    help.synopsis = ".B prog\n";
    help.description = "Times things.\n";
    help.sections = {{"EXIT STATUS", "0 done\n"}};
    // SEE ALSO matches no section of the help and so comes last. The date's hyphens are escaped,
    // while the hand-written "\-" is not escaped again.
    EXPECT_EQ(manpage::page({"prog", "2026-12-25", "suite 1.0", "Suite"}, help, hand),
              ".\\\" Made at build time from prog --help and the hand-written sections beside the page's maker.\n"
              ".TH PROG 1 \"2026\\-12\\-25\" \"suite 1.0\" \"Suite\"\n"
              ".SH NAME\nprog \\- times\n.SH SYNOPSIS\n.B prog\n"
              ".SH DESCRIPTION\n.B prog\ndraws.\n.PP\nTimes things.\n"
              ".SH \"EXIT STATUS\"\n0 done\n.SH \"SEE ALSO\"\n.BR other (1)\n");
    // The literals double each backslash: the input is .a \b-c.
    EXPECT_EQ(manpage::escaped(".a \\b-c"), "\\&.a \\eb\\-c");
}

}  // namespace
