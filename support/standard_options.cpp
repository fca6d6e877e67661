/*
 * Scans a command line for a program's standard options and answers them with text on a stream and
 * an exit status. handleStandardOptions drives the rest: findStandardOption classifies the command
 * line, then helpText or versionText builds what is printed. The caller ends with the status it
 * gets back, or reads its own keywords when that is -1.
 */
#include "support/standard_options.h"

#include <cctype>
#include <cstring>

#include "support/build_info.h"
#include "support/text_format.h"

namespace support {

// The first match decides: "--help --bogus" gives Help, "--bogus --help" gives Unknown.
// unknownWord is written only for Unknown.
StandardOption findStandardOption(int argc, const char* const* argv, std::string& unknownWord) {
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        // The exact names must be tested before the general "--" and dash-letter test below, which
        // would match them too. A lone "-" passes both tests as an ordinary word.
        if (std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0) return StandardOption::Help;
        if (std::strcmp(word, "--version") == 0) return StandardOption::Version;
        // Any other option: "--word", or a dash and a letter ("-v"). A dash
        // and a digit is a number a keyword takes ("-5").
        if (std::strncmp(word, "--", 2) == 0 ||
            (word[0] == '-' && std::isalpha(static_cast<unsigned char>(word[1])))) {
            unknownWord = word;
            return StandardOption::Unknown;
        }
    }
    return StandardOption::Proceed;
}

// The usage text runs straight into "Exit status:", so it has to bring its own final newline.
std::string helpText(const ProgramDescription& program) {
    return formatText("%s"
                      "Exit status:\n"
                      "  0    the run completed, was cancelled, ended with Escape or by closing the window\n"
                      "  1    a failure: a test or its set-up failed, the log could not be written\n"
                      "  2    no display: DISPLAY is not set or names no running X server (natively\n"
                      "       on Wayland: no compositor answers); the display was lost; or an\n"
                      "       unknown option or back end\n"
                      "  3    another program destroyed the window, or the X server reported errors\n"
                      "       (the results may not be sound)\n"
                      "  4    a test's window was not all on view (covered by another window, hidden,\n"
                      "       partly off the screen): the run has no results\n"
                      "  128+N  ended by signal N (SIGINT, SIGTERM, SIGHUP)\n"
                      "\n"
                      "Options:\n"
                      "  --help, -h  this text\n"
                      "  --version   the version of the program and of the suite, and the build\n"
                      "See the manual page %s(1).\n",
                      program.usage, program.manPage);
}

std::string versionText(const ProgramDescription& program) {
    // The pointer size gives the build's width: 8 bytes * 8 = 64.
    return formatText("%s %s, display-speed-suite %s (%d-bit build, git %s)\n", program.name, program.version,
                      kSuiteVersion, static_cast<int>(sizeof(void*) * 8), kGitRevision);
}

int handleStandardOptions(int argc, const char* const* argv, const ProgramDescription& program, std::FILE* out,
                          std::FILE* err) {
    std::string unknown;
    switch (findStandardOption(argc, argv, unknown)) {
        // -1 cannot be mistaken for an exit status, since the other results are 0 and 2.
        case StandardOption::Proceed: return -1;
        case StandardOption::Help: std::fputs(helpText(program).c_str(), out); return 0;
        case StandardOption::Version: std::fputs(versionText(program).c_str(), out); return 0;
        case StandardOption::Unknown:
            std::fprintf(err, "%s: unknown option %s\nTry '%s --help' for the keywords it takes.\n", program.name,
                         unknown.c_str(), program.name);
            // Matches the status that helpText documents for an unknown option.
            return 2;
    }
    return -1;
}

}  // namespace support
