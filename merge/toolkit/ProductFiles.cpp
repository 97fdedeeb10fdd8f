#include "merge/toolkit/ProductFiles.h"

#include <filesystem>
#include <system_error>

namespace {
#ifdef VX_DATA_DIR
const char* const kBuildDataDir = VX_DATA_DIR;
#else
const char* const kBuildDataDir = ".";
#endif
} // namespace

std::string ProductDataDir() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path installed =
            program.parent_path().parent_path() / "share" / "vxmerge";
        if (std::filesystem::exists(installed / "VXMERGE.MSG", error))
            return installed.string() + "/";
    }
    return std::string(kBuildDataDir) + "/";
}
