// Whether a file can be compared: the rules the build applies when it loads a file, for callers
// that want to refuse a name before a build starts.
#pragma once
#include <string>

struct stat;

// True for "/dev/null", which git names for the missing side of an added or deleted file, and for
// any other name of the same device (a link to it): it is compared as a file with no lines, like
// an empty file. Other devices are not.
bool IsNullDevice(const std::string& fileName);
// The same for a file whose status is known.
bool IsNullDevice(const struct stat& status);

// True when the two full paths name one file that the comparison would compare with itself; never
// for the null device, which is two sides with no lines.
bool IsSameInputFile(const std::string& pathA, const std::string& pathB);

// The number of the catalog message that refuses `fileName` as an input file, with the name as
// its insert: 1 (cannot open) when it is neither a regular file that can be opened for reading
// nor /dev/null (a directory, FIFO or other device is refused without opening it for good, so
// nothing blocks), 2 (cannot read) when its first byte cannot be read. 0 when it can be compared,
// an empty file too. The file is closed again before returning.
int InputFileProblem(const std::string& fileName);

// True when `fileName` names something that exists but can never be compared, found without
// opening it: a directory, FIFO, socket or device other than /dev/null. A missing name gives false.
bool IsUncomparableKind(const std::string& fileName);
