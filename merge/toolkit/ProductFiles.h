// Where the product files (message catalog, help, examples) are: beside an installed program in
// <prefix>/share/vxmerge, else the data directory of the source tree the program was built from.
#pragma once
#include <string>

// The directory of the product files, ending in "/".
std::string ProductDataDir();
