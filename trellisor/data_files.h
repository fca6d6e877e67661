// Where Trellisor finds its files. A name is taken as it stands when such a
// file exists, else the one directory entry matching it without regard to
// case; data files are looked for in the current directory, then in the
// installed data folder (../share/display-speed-suite/trellisor from the
// program's folder), then in the build's data folder beside the program
// (trellisor_data/).
#pragma once
#include <string>
#include <vector>

namespace trellisor {

// The folders data files are looked for in, in order.
std::vector<std::string> dataFolders();
// The data file's path, or name itself when it is found nowhere (then the
// folders searched are listed on standard error).
std::string dataFilePath(const char* name);

}  // namespace trellisor
