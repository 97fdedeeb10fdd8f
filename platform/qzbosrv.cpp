#include "platform/qzbosrv.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The cache is a directory with a control file that marks it as ours. The control file is written
// to a temporary name and renamed over the old one, so that a failed write never leaves a damaged
// cache behind. Without a build service there is no work to fetch and nothing is ever cached, so
// the cache stays empty.

namespace {

constexpr const char* kControlHeader = "vxagent cache 1";
constexpr int kWriteFailedMessage = 2031;

std::string cacheDirectory;
std::string controlFileName;

std::string temporaryControlFileName() {
    return controlFileName + ".new";
}

bool readControlFile() {
    std::ifstream in(controlFileName);
    if (!in) {
        return true; // a new cache
    }
    std::string header;
    return std::getline(in, header) && header == kControlHeader;
}

} // namespace

void stripTrailingSlash(char* path) {
    size_t length = std::strlen(path);
    if (length > 1 && path[length - 1] == '/') {
        path[length - 1] = '\0';
    }
}

int verifyCacheDir(const char* dir) {
    struct stat info {};
    if (stat(dir, &info) != 0 || !S_ISDIR(info.st_mode)) {
        return 1;
    }
    return access(dir, W_OK | X_OK) == 0 ? 0 : 1;
}

int InitializeCache(const char* cacheDir, int32_t initFlag, void* workArea) {
    if (verifyCacheDir(cacheDir) != 0) {
        return 1;
    }
    std::memset(workArea, 0, kCacheWorkAreaSize); // the cache's table: empty
    cacheDirectory = cacheDir;
    controlFileName = cacheDirectory + "/vxagent.ctl";
    // A run that ended during a write (a signal ends the process at once) leaves its temporary
    // file behind; the control file itself is either the old one or the new one, whole. unlink,
    // unlike remove, leaves a directory of that name alone (and removes a link, not what it names).
    unlink(temporaryControlFileName().c_str());
    if (initFlag == 0 && !readControlFile()) {
        return 1;
    }
    return writeCacheToFile() == 0 ? 0 : 1;
}

int getWorkFromProxy() {
    return 1;
}

void cleanUpListingFile() {
    if (!cacheDirectory.empty()) {
        std::remove((cacheDirectory + "/vxagent.lst").c_str());
    }
}

void freeCacheShareMem() {}

int writeCacheToFile() {
    if (controlFileName.empty()) {
        return kWriteFailedMessage; // no cache was opened
    }
    std::string temporary = temporaryControlFileName();
    FILE* out = std::fopen(temporary.c_str(), "w");
    if (out == nullptr) {
        return kWriteFailedMessage;
    }
    bool written = std::fprintf(out, "%s\n", kControlHeader) > 0;
    written = std::fclose(out) == 0 && written;
    if (!written || std::rename(temporary.c_str(), controlFileName.c_str()) != 0) {
        std::remove(temporary.c_str());
        return kWriteFailedMessage;
    }
    return 0;
}

const char* getCacheControlFileName() {
    return controlFileName.c_str();
}
