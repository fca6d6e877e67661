// The options every program and tool of the suite answers the Linux way,
// before it opens the display or reads its keywords: --help (or -h) prints
// the usage on standard output, --version the version text and the build;
// any other word that begins with "--" is an error with a hint, so that a
// typo never starts a long run.
#pragma once
#include <cstdio>
#include <string>

namespace support {

struct ProgramDescription {
    const char* name;     // the command's name, e.g. "pencaster"
    const char* version;  // the program's own version text
    const char* usage;    // the program's own part of the --help text
    const char* manPage;  // the manual page's name, e.g. "trellisor"
};

// What every program's --help ends with: the exit statuses, the options
// and the manual page.
std::string helpText(const ProgramDescription& program);

// What the options on the command line ask for.
enum class StandardOption { Proceed, Help, Version, Unknown };
// The first of them on the command line; unknownWord gets the unknown word.
StandardOption findStandardOption(int argc, const char* const* argv, std::string& unknownWord);

// The --version text, the program's own version and the suite's, so a bug
// report names both: "NAME VERSION, display-speed-suite X.Y.Z (64-bit build,
// git REVISION)\n".
std::string versionText(const ProgramDescription& program);

// Handles the options: prints to out (help, version) or err (the error)
// and returns the exit status (0, or 2 for an unknown option); -1 when the
// command line asks for none of them and the program goes on.
int handleStandardOptions(int argc, const char* const* argv, const ProgramDescription& program,
                          std::FILE* out = stdout, std::FILE* err = stderr);

}  // namespace support
