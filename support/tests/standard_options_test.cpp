/*
 * Runs the handling of the common options over a table of argument lists, with temporary files in
 * place of standard output and error. Each row checks the returned status and how the two texts
 * begin. The help and version texts are then built directly and searched for parts that the table
 * does not reach.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/standard_options.h"
#include "support/build_info.h"

namespace support {
namespace {

// Rewinding is needed because the file position is at the end after the writes.
std::string readAll(std::FILE* f) {
    std::rewind(f);
    std::string text;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, f)) text.append(buffer, n);
    return text;
}

TEST(StandardOptions, HelpVersionUnknownAndNone) {
    const ProgramDescription program{"prog", "Version 9.9", "usage: prog [KEYWORDS]\n", "progpage"};
    // Status -1 means no option was answered and the program goes on. Options count at any
    // position, the first one decides (--version before --bogus gives 0), and -5 passes as a
    // number.
    struct Case {
        std::vector<const char*> argv;
        int status;
        std::string out, errStart;
    } cases[] = {
        {{"prog", "SECS", "5", "RUN"}, -1, "", ""},
        {{"prog", "RUNSECS", "10"}, -1, "", ""},
        {{"prog", "--help"}, 0, "usage: prog [KEYWORDS]\n", ""},
        {{"prog", "SECS", "-h"}, 0, "usage: prog [KEYWORDS]\n", ""},
        {{"prog", "--version", "--bogus"}, 0, "prog Version 9.9, display-speed-suite ", ""},
        {{"prog", "RUN", "--bogus"}, 2, "", "prog: unknown option --bogus\nTry 'prog --help'"},
        {{"prog", "-v"}, 2, "", "prog: unknown option -v\nTry 'prog --help'"},
        {{"prog", "SECS", "-5", "RUN"}, -1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.back());
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        EXPECT_EQ(handleStandardOptions(static_cast<int>(c.argv.size()), c.argv.data(), program, out, err), c.status);
        const std::string outText = readAll(out), errText = readAll(err);
        EXPECT_EQ(outText.substr(0, c.out.size()), c.out);
        // Any text begins with an empty one, so the prefix check alone would let unexpected output
        // pass.
        if (c.out.empty()) {
            EXPECT_EQ(outText, "");
        }
        EXPECT_EQ(errText.substr(0, c.errStart.size()), c.errStart);
        std::fclose(out);
        std::fclose(err);
    }
    const std::string help = helpText(program);
    EXPECT_NE(help.find("  3    another program destroyed the window"), std::string::npos) << help;
    EXPECT_NE(help.find("  4    a test's window was not all on view"), std::string::npos) << help;
    EXPECT_NE(help.find("See the manual page progpage(1)."), std::string::npos) << help;
    const std::string version = versionText(program);
    EXPECT_NE(version.find(sizeof(void*) == 8 ? "64-bit build, git " : "32-bit build, git "), std::string::npos)
        << version;
    // rfind with position 0 can match just at the start, so this is a prefix test.
    EXPECT_EQ(version.rfind(std::string("prog Version 9.9, display-speed-suite ") + kSuiteVersion + " (", 0), 0u)
        << version;
}

}  // namespace
}  // namespace support
