// Whether a file can be compared: the rules the build applies when it loads a file, for callers
// that want to refuse a name before a build starts.
#pragma once
#include "merge/engine/LineTables.h"

#include <cstdint>
#include <string>

// A file holds no text when it has no bytes or when its first byte is a Ctrl-Z (the end of a
// file).
inline bool IsEmptyText(const char* pch, uint64_t length) {
    return length == 0 || pch[0] == CTRL_Z;
}

// The number of the catalog message that refuses `fileName` as an input file, with the name as
// its insert: 1 (cannot open) when it is not a regular file that can be opened for reading (a
// directory, FIFO or device is refused without opening it for good, so nothing blocks), 2 (cannot
// read) when its first byte cannot be read, 6 (empty) when it holds no text. 0 when it can be
// compared. The file is closed again before returning.
int InputFileProblem(const std::string& fileName);

// True when `fileName` names something that exists but is not a regular file (a directory, FIFO,
// device or socket), found without opening it. A missing name gives false.
bool IsOtherThanRegularFile(const std::string& fileName);
