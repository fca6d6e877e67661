// Makes a program's manual page from its --help (and, for a command with
// subcommands, each subcommand's --help) and the page's hand-written
// sections:
//   make_man_page PROGRAM NAME SECTIONS DATE SOURCE MANUAL OUT [--subcommands]
// The program runs with no display and no settings of the user's, so the
// page says what an installed program says to anyone.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "help_roff.h"

namespace {

std::string helpOf(const std::string& program, const std::string& name, const std::string& arguments) {
    std::string text;
    if (std::FILE* pipe = popen(("'" + program + "' " + arguments + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        if (pclose(pipe) != 0) text.clear();
    }
    // The command as the reader types it, not the build tree's path.
    for (size_t at; (at = text.find(program)) != std::string::npos;) text.replace(at, program.size(), name);
    return text;
}

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 8) {
        std::fprintf(stderr, "usage: make_man_page PROGRAM NAME SECTIONS DATE SOURCE MANUAL OUT [--subcommands]\n");
        return 2;
    }
    const std::string program = argv[1], name = argv[2], sectionsPath = argv[3], out = argv[7];
    const bool subcommands = argc > 8 && std::string(argv[8]) == "--subcommands";
    for (const char* variable :
         {"DISPLAY", "WAYLAND_DISPLAY", "SUITE_BACKEND", "LOGBOOK_DB", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        unsetenv(variable);
    setenv("HOME", "~", 1);  // a default under the home folder reads as ~/...

    const std::string help = helpOf(program, name, "--help");
    std::string sectionsText;
    if (help.empty() || !readFile(sectionsPath, sectionsText)) {
        std::fprintf(stderr, "make_man_page: no --help from %s or no %s\n", program.c_str(), sectionsPath.c_str());
        return 1;
    }
    manpage::HelpPage page = manpage::helpToRoff(help, name);
    std::vector<manpage::Section> extra;
    if (subcommands) {
        // Each subcommand the help lists (the rows under "Subcommands:"),
        // with its own options, a subsection each.
        manpage::Section commands{"COMMAND OPTIONS", ""};
        std::istringstream lines(help);
        bool inList = false;
        for (std::string line; std::getline(lines, line);) {
            if (line == "Subcommands:") {
                inList = true;
            } else if (inList && line.rfind("  ", 0) == 0) {
                const std::string sub = line.substr(2, line.find(' ', 2) - 2);
                const manpage::HelpPage subPage =
                    manpage::helpToRoff(helpOf(program, name, sub + " --help"), name, true);
                commands.roff += ".SS " + manpage::escaped(sub) + "\n" + subPage.description;
            } else if (inList) {
                inList = false;
            }
        }
        extra.push_back(commands);
    }
    const std::string text = manpage::page({name, argv[4], argv[5], argv[6]}, page,
                                           manpage::readSections(sectionsText), extra);
    std::ofstream file(out);
    file << text;
    return file.good() ? 0 : 1;
}
