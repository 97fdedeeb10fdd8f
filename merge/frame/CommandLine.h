// How the names of the command line and of the Open Files dialog become full paths.
#pragma once
#include <string>

// Makes `fileName` a full path (a relative name lies in the current directory; "." and ".." are
// folded without following links) and classifies it: 0 an existing regular file, 3 a directory
// (the name then ends in "/"), 1 anything else, after a warning box owned by `owner` (message 0
// when nothing is there, message 1 for a pipe, device or the like); then `fileName` is unchanged.
int MakeFullPath(std::string& fileName, void* owner);

// The current directory ending in "/"; false (and `defaultDir` unchanged) when it is unknown.
bool GetDefaultDir(std::string& defaultDir);
