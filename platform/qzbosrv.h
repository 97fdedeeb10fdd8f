// Work cache of the product (qzbosrv): the agent's local cache directory and its control file.
// This is our stand-in for the product library.
#pragma once

#include <cstdint>

// Size of the work area that the caller of InitializeCache provides for the whole run.
constexpr int kCacheWorkAreaSize = 40000;

// Removes one trailing directory separator from `path` (the root "/" stays as it is).
void stripTrailingSlash(char* path);

// 0 when `dir` is a directory that the cache can be kept in (it exists and may be written),
// non-zero otherwise.
int verifyCacheDir(const char* dir);

// Opens the cache kept in `cacheDir`, using `workArea` (kCacheWorkAreaSize bytes, valid for the
// whole run). With `initFlag` non-zero the cache starts empty; else the control file left by an
// earlier run is read. A temporary control file left by a run that ended during a write is removed
// first. 0 on success, non-zero when the directory or its control file cannot be used.
int InitializeCache(const char* cacheDir, int32_t initFlag, void* workArea);

// Fetches the work of the current build. 0 on success.
int getWorkFromProxy();

// Removes the listing file of the finished build, if there is one.
void cleanUpListingFile();

// Releases the cache's shared memory for the pass.
void freeCacheShareMem();

// Writes the cache's state back to its control file: 0, or the number of a message that
// describes the failure.
int writeCacheToFile();

// The name of the cache control file (empty before InitializeCache).
const char* getCacheControlFileName();
