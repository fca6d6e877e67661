#include "trellisor/data_files.h"

#include <unistd.h>

#include <climits>

#include "support/file_names.h"

namespace trellisor {

namespace {

std::string programDataDir() {
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "";
    exe[n] = '\0';
    std::string dir(exe);
    const size_t slash = dir.rfind('/');
    if (slash == std::string::npos) return "";
    return dir.substr(0, slash) + "/trellisor_data";
}

}  // namespace

std::string dataFilePath(const char* name) {
    std::string path = support::findIgnoringCase("", name);
    if (!path.empty()) return path;
    if (name[0] != '/') {
        const std::string dir = programDataDir();
        if (!dir.empty()) path = support::findIgnoringCase(dir, name);
        if (!path.empty()) return path;
    }
    return name;
}

}  // namespace trellisor
