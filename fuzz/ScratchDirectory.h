// A directory of its own under TMPDIR (else /tmp) for a fuzzer's input files, removed with
// everything in it when the fuzzer ends.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class ScratchDirectory {
  public:
    ScratchDirectory() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vxmerge-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "fuzzer: cannot make a directory at %s\n", pattern.c_str());
            std::abort();
        }
        path_ = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
};
