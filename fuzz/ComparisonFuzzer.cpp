// libFuzzer target for the comparison: builds the line tables from two files and an options record
// taken from the input, and checks the tables after every step (support/TableInvariants.h).
//
// Input encoding:
//   byte 0   option bits: 0x01 ignore leading blanks, 0x02 ignore trailing blanks, 0x04 ignore all
//            blanks, 0x08 case-sensitive, 0x10 interleave unique lines; 0x20 adds 2 to the
//            leading-blanks field (the stored value 2 or 3 must leave the option off)
//   byte 1   tab width (cbTab) as a signed byte; 127 stands for INT32_MAX, -128 for INT32_MIN
//   then     file A's bytes, the separator "<<B>>", file B's bytes
// Without a separator file B is empty. A second separator ends file B; the bytes after it are
// reserved for the steps on the composite (below) and are not read yet.
// Shorter inputs count as all zero options and empty files.
#include "merge/engine/MergeEngine.h"
#include "merge/engine/UserOptions.h"
#include "support/TableInvariants.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {
constexpr std::string_view kSeparator = "<<B>>";

struct FuzzInput {
    userOptions options = DefaultUserOptions();
    std::string_view fileA, fileB, steps;
};

FuzzInput Decode(const uint8_t* data, size_t size) {
    FuzzInput input;
    const uint8_t bits = size > 0 ? data[0] : 0;
    const auto tab = static_cast<int8_t>(size > 1 ? data[1] : 0);
    userOptions& o = input.options;
    o.fIgnoreLeadingBlanks = static_cast<uint16_t>((bits & 0x01) + ((bits & 0x20) ? 2 : 0));
    o.fIgnoreTrailingBlanks = (bits >> 1) & 1;
    o.fIgnoreAllBlanks = (bits >> 2) & 1;
    o.fCaseSensitive = (bits >> 3) & 1;
    o.fInterleaveUniqueLines = (bits >> 4) & 1;
    o.cbTab = tab == 127    ? std::numeric_limits<int32_t>::max()
              : tab == -128 ? std::numeric_limits<int32_t>::min()
                            : tab;

    std::string_view rest(reinterpret_cast<const char*>(data), size);
    rest.remove_prefix(std::min<size_t>(size, 2));
    size_t at = rest.find(kSeparator);
    input.fileA = rest.substr(0, at);
    if (at == std::string_view::npos)
        return input;
    rest.remove_prefix(at + kSeparator.size());
    at = rest.find(kSeparator);
    input.fileB = rest.substr(0, at);
    if (at != std::string_view::npos)
        input.steps = rest.substr(at + kSeparator.size());
    return input;
}

// Lines of a file's text for the comparison: up to the first Ctrl-Z, each ending after a line
// feed or at that Ctrl-Z.
int64_t CountLines(std::string_view text) {
    text = text.substr(0, text.find(CTRL_Z));
    int64_t lines = 0;
    for (size_t at = 0; at < text.size(); ++lines) {
        size_t lf = text.find('\n', at);
        at = lf == std::string_view::npos ? text.size() : lf + 1;
    }
    return lines;
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "comparison fuzzer: %s\n", what.c_str());
    std::abort();
}

void Check(const char* step, const std::string& problem) {
    if (!problem.empty())
        Fail(std::string(step) + ": " + problem);
}

// The two input files live in a directory of their own under TMPDIR for the whole run.
class Files {
  public:
    Files() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vxmerge-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            Fail("cannot make a directory at " + pattern);
        dir_ = pattern;
        files[FILE_A] = dir_ + "/a.txt";
        files[FILE_B] = dir_ + "/b.txt";
    }
    ~Files() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    static void Write(FileNumber which, std::string_view bytes) {
        FILE* out = std::fopen(files[which].c_str(), "wb");
        if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
            std::fclose(out) != 0)
            Fail("cannot write " + files[which]);
    }

  private:
    std::string dir_;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Files directory;
    static MergeEngine engine;
    const FuzzInput input = Decode(data, size);
    uoUserOptions = input.options;
    Files::Write(FILE_A, input.fileA);
    Files::Write(FILE_B, input.fileB);

    // Step 1: build. It fails exactly for an empty file (nothing before its first Ctrl-Z) and for
    // too many lines, and then leaves a failure text.
    const int64_t linesA = CountLines(input.fileA);
    const int64_t linesB = CountLines(input.fileB);
    const bool empty = input.fileA.empty() || input.fileA[0] == CTRL_Z || input.fileB.empty() ||
                       input.fileB[0] == CTRL_Z;
    const bool buildable = !empty && linesA + linesB < kMaxLines;
    fTablesValid = false;
    const int built = engine.CreateTables();
    if (built != (buildable ? 1 : 0))
        Fail("CreateTables returned " + std::to_string(built));
    if (!buildable) {
        if (pWriteLine[0] == '\0')
            Fail("a failed build left no failure text");
        engine.ReleaseMemory();
        return 0;
    }
    if (lNumLines[FILE_A] != linesA || lNumLines[FILE_B] != linesB)
        Fail("the files have " + std::to_string(linesA) + " and " + std::to_string(linesB) +
             " lines, the tables " + std::to_string(lNumLines[FILE_A]) + " and " +
             std::to_string(lNumLines[FILE_B]));
    Check("build", CheckTableInvariants());
    Check("build", CheckFreshBuild());

    // Steps on the composite. Each change the user can make to it (include, exclude, toggle,
    // mark, add a line) becomes one step decoded from input.steps and is followed by
    // CheckTableInvariants(); saving comes last, with a check that the saved bytes hold exactly
    // the included lines in list order. None of these commands is part of the engine yet.

    engine.ReleaseMemory();
    return 0;
}
