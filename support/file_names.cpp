#include "support/file_names.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace support {

std::string resolveFileName(const char* pathText) {
    const std::string path = pathText;
    struct stat info;
    if (stat(path.c_str(), &info) == 0) return path;

    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return path;
    std::string match;
    int matches = 0;
    while (const dirent* entry = readdir(d)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            ++matches;
            match = entry->d_name;
        }
    }
    closedir(d);
    if (matches != 1) return path;
    return slash == std::string::npos ? match : path.substr(0, slash + 1) + match;
}

}  // namespace support
