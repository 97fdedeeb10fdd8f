// Whether a file can be compared: the rules the build applies when it loads a file, for callers
// that want to refuse a name before a build starts.
#pragma once
#include <string>

// True for "/dev/null", which git names for the missing side of an added or deleted file: it is
// compared as a file with no lines, like an empty file.
bool IsNullDevice(const std::string& fileName);

// The number of the catalog message that refuses `fileName` as an input file, with the name as
// its insert: 1 (cannot open) when it is neither a regular file that can be opened for reading
// nor /dev/null (a directory, FIFO or other device is refused without opening it for good, so
// nothing blocks), 2 (cannot read) when its first byte cannot be read. 0 when it can be compared,
// an empty file too. The file is closed again before returning.
int InputFileProblem(const std::string& fileName);

// True when `fileName` names something that exists but can never be compared, found without
// opening it: a directory, FIFO, socket or device other than /dev/null. A missing name gives false.
bool IsUncomparableKind(const std::string& fileName);
