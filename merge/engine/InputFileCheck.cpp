/*
 * Judges input files by their status, and where that is not enough by opening them and reading one
 * byte. The null device test on a status underlies the checks by name, and the stream's open uses
 * it too.
 */
#include "merge/engine/InputFileCheck.h"

#include "merge/engine/InputFileStream.h"
#include "merge/toolkit/Trace.h"

#include <sys/stat.h>

namespace {
constexpr int MSG_CANNOT_OPEN = 1;
constexpr int MSG_CANNOT_READ = 2;
} // namespace

bool IsNullDevice(const struct stat& status) {
    struct stat null;
    // The device numbers are compared, not the names, so another node of the same device matches
    // too.
    return S_ISCHR(status.st_mode) && ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
           status.st_rdev == null.st_rdev;
}

bool IsNullDevice(const std::string& fileName) {
    struct stat status;
    return ::stat(fileName.c_str(), &status) == 0 && IsNullDevice(status);
}

bool IsSameInputFile(const std::string& pathA, const std::string& pathB) {
    return pathA == pathB && !IsNullDevice(pathA);
}

int InputFileProblem(const std::string& fileName) {
    TRACE_FUNCTION("InputFileProblem(const std::string&)");
    InputFileStream stream;
    if (!stream.open(fileName))
        return MSG_CANNOT_OPEN;
    int64_t length = stream.length();
    if (length < 0)
        return MSG_CANNOT_OPEN;
    char first = 0;
    bool failed = false;
    // An empty file skips this trial read and gives 0.
    if (length > 0)
        stream.read(&first, 1, failed);
    return failed ? MSG_CANNOT_READ : 0;
}

bool IsUncomparableKind(const std::string& fileName) {
    struct stat status;
    return ::stat(fileName.c_str(), &status) == 0 && !S_ISREG(status.st_mode) &&
           !IsNullDevice(status);
}
