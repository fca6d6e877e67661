/*
 * Builds the list of data folders from the running program's own location and resolves a file name
 * against it. dataFilePath tries the name by itself first and goes through dataFolders only for a
 * relative name that was not found.
 */
#include "trellisor/data_files.h"

#include <unistd.h>

#include <climits>
#include <cstdio>

#include "support/file_names.h"

#ifndef TRELLISOR_INSTALLED_DATA
#define TRELLISOR_INSTALLED_DATA "share/display-speed-suite/trellisor"
#endif

namespace trellisor {

namespace {

// The folder the running program lies in.
std::string programDir() {
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    // readlink adds no terminator, hence the byte kept free above; on failure the empty result
    // makes dataFolders leave out both program folders.
    if (n <= 0) return "";
    exe[n] = '\0';
    std::string dir(exe);
    const size_t slash = dir.rfind('/');
    if (slash == std::string::npos) return "";
    return dir.substr(0, slash);
}

}  // namespace

std::vector<std::string> dataFolders() {
    std::vector<std::string> folders{"."};
    const std::string dir = programDir();
    if (!dir.empty()) {
        // From a program in /usr/bin this gives /usr/bin/../share and so on, unless the build
        // defines another path.
        folders.push_back(dir + "/../" TRELLISOR_INSTALLED_DATA);
        folders.push_back(dir + "/trellisor_data");
    }
    return folders;
}

std::string dataFilePath(const char* name) {
    std::string path = support::findIgnoringCase("", name);
    if (!path.empty() || name[0] == '/') return path.empty() ? name : path;
    const std::vector<std::string> folders = dataFolders();
    // Starts at 1 because the lookup above already covered ".", which stays in the list for the
    // message below.
    for (size_t i = 1; i < folders.size(); ++i) {
        path = support::findIgnoringCase(folders[i], name);
        if (!path.empty()) return path;
    }
    std::string searched;
    for (const std::string& f : folders) searched += (searched.empty() ? "" : ", ") + f;
    std::fprintf(stderr, "trellisor: %s not found in %s\n", name, searched.c_str());
    return name;
}

}  // namespace trellisor
