#include "trellisor/data_files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace trellisor {

namespace {

bool isFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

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

std::string findIgnoringCase(const std::string& dir, const std::string& name) {
    const std::string exact = dir.empty() ? name : dir + "/" + name;
    if (isFile(exact)) return exact;
    // A name with a folder part is matched by its last part only.
    std::string folder = dir.empty() ? "." : dir, base = name;
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        folder = (dir.empty() ? "" : dir + "/") + name.substr(0, slash);
        if (folder.empty()) folder = "/";
        base = name.substr(slash + 1);
    }
    DIR* d = opendir(folder.c_str());
    if (!d) return "";
    std::string found;
    int matches = 0;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, base.c_str()) == 0 && isFile(folder + "/" + e->d_name)) {
            found = folder + "/" + e->d_name;
            ++matches;
        }
    }
    closedir(d);
    return matches == 1 ? found : "";
}

std::string dataFilePath(const char* name) {
    std::string path = findIgnoringCase("", name);
    if (!path.empty()) return path;
    if (name[0] != '/') {
        const std::string dir = programDataDir();
        if (!dir.empty()) path = findIgnoringCase(dir, name);
        if (!path.empty()) return path;
    }
    return name;
}

std::string logFilePath(const char* name) {
    const std::string path = findIgnoringCase("", name);
    return path.empty() ? name : path;
}

}  // namespace trellisor
