// File names on a case-sensitive file system for programs whose users name
// files without minding case.
#pragma once
#include <string>

namespace support {

// The name a file is opened under: path itself when that file exists, else
// the one entry of its directory that matches it ignoring case, else path
// (a new file then gets that name).
std::string resolveFileName(const char* path);

}  // namespace support
