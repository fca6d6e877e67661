/*
 * Turns a name typed in any case into a path on disk, trying the exact spelling first and then
 * scanning one directory. resolveFileName falls back to the name as given when the search comes
 * back empty.
 */
#include "support/file_names.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace support {

namespace {

bool isFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string findIgnoringCase(const std::string& dir, const std::string& name) {
    const std::string exact = dir.empty() ? name : dir + "/" + name;
    if (isFile(exact)) return exact;
    // A name with a folder part is matched by its last part only.
    std::string folder = dir.empty() ? "." : dir, base = name;
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        // Only the last part is compared ignoring case; the folder part must be spelled exactly,
        // or opendir fails.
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
            // Counting on finds ambiguity: with Log.txt and LOG.TXT present, "log.txt" matches two
            // and yields an empty result.
            ++matches;
        }
    }
    closedir(d);
    return matches == 1 ? found : "";
}

std::string resolveFileName(const char* path) {
    const std::string found = findIgnoringCase("", path);
    return found.empty() ? path : found;
}

}  // namespace support
