#include "merge/toolkit/ProductFiles.h"

#include <filesystem>
#include <system_error>

namespace {
#if defined(VX_DATA_DIR) && defined(VX_BUILD_DIR)
const char* const kBuildDataDir = VX_DATA_DIR;
const char* const kBuildDir = VX_BUILD_DIR;
#else
const char* const kBuildDataDir = ".";
const char* const kBuildDir = "";
#endif
} // namespace

std::string ProductDataDir() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::string build = std::string(kBuildDir) + "/";
    // A program run from its build tree uses the sources' data; any other, its installation's.
    if (error || (kBuildDir[0] != '\0' && program.string().starts_with(build)))
        return std::string(kBuildDataDir) + "/";
    return (program.parent_path().parent_path() / "share" / "vxmerge").string() + "/";
}
