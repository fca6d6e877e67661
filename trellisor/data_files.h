// Where Trellisor finds its files. A name is taken as it stands when such a
// file exists, else the one directory entry matching it without regard to
// case; data files are looked for in the current directory, then in the
// data folder installed beside the program (trellisor_data/).
#pragma once
#include <string>

namespace trellisor {

// The data file's path, or name itself when it is found nowhere.
std::string dataFilePath(const char* name);

}  // namespace trellisor
