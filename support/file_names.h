// File names on a case-sensitive file system for programs whose users name
// files without minding case. A name is taken as it stands when such a file
// exists, else the one directory entry that matches it ignoring case.
#pragma once
#include <string>

namespace support {

// The path of an existing file dir/name (name alone when dir is empty)
// matched as above; empty when there is none, or more than one entry
// matches ignoring case.
std::string findIgnoringCase(const std::string& dir, const std::string& name);

// The name a file is opened under: the existing file matching path, else
// path itself (a new file then gets that name).
std::string resolveFileName(const char* path);

}  // namespace support
