// Where the product files (message catalog, help, examples) are: for a program run from its build
// tree, the data directory of the sources it was built from; for any other (an installed one),
// <prefix>/share/vxmerge beside its bin/ directory.
#pragma once
#include <string>

// The directory of the product files, ending in "/".
std::string ProductDataDir();
