// libFuzzer target for the three-way merge: builds the tables from a base file and two sides taken
// from the input, and checks what the composite holds against what any sound line-wise merge of
// the three files holds, whatever alignment it chose.
//
// Input encoding:
//   byte 0   option bits: 0x01 ignore leading blanks, 0x02 ignore trailing blanks, 0x04 ignore all
//            blanks, 0x08 case-sensitive, 0x10 interleave unique lines; 0x20 reads the base from
//            /dev/null, 0x40 file A, 0x80 file B (their bytes in the input are then left out)
//   then     the base's bytes, the separator "<<B>>", file A's bytes, "<<B>>", file B's bytes
// A missing separator leaves the files after it empty.
//
// The checks, on the lines the composite includes (conflict lines are included), each line as its
// stored bytes:
// - every conflict line is in the composite and included;
// - no line either side added is lost: a text that a side holds n more times than the base is
//   held at least n times. (Each chunk of a merge holds at least as many copies of a text as
//   either side's lines there hold more than the base's, so the whole merge does.)
// - a side that is the base gives the other side, and two equal sides give that side, with no
//   conflict;
// - without a conflict, a text that the base and each side hold once (and no other line counts as
//   the same text) is held once: not twice (both sides moved it to different places, and both
//   moves were taken), not dropped; and two such lines that one side put in the other order are in
//   that side's order when the other side moved nothing (no side's move is dropped for the
//   other's changes).
#include "fuzz/ScratchDirectory.h"
#include "merge/composite/Conflicts.h"
#include "merge/engine/MergeEngine.h"
#include "merge/engine/UserOptions.h"
#include "support/TableInvariants.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {
constexpr std::string_view kSeparator = "<<B>>";

struct FuzzInput {
    userOptions options = DefaultUserOptions();
    std::string_view base, fileA, fileB;
    bool nullBase = false, nullA = false, nullB = false;
};

FuzzInput Decode(const uint8_t* data, size_t size) {
    FuzzInput input;
    const uint8_t bits = size > 0 ? data[0] : 0;
    userOptions& o = input.options;
    o.fIgnoreLeadingBlanks = bits & 0x01;
    o.fIgnoreTrailingBlanks = (bits >> 1) & 1;
    o.fIgnoreAllBlanks = (bits >> 2) & 1;
    o.fCaseSensitive = (bits >> 3) & 1;
    o.fInterleaveUniqueLines = (bits >> 4) & 1;
    input.nullBase = (bits & 0x20) != 0;
    input.nullA = (bits & 0x40) != 0;
    input.nullB = (bits & 0x80) != 0;

    std::string_view rest(reinterpret_cast<const char*>(data), size);
    rest.remove_prefix(std::min<size_t>(size, 1));
    std::string_view* parts[] = {&input.base, &input.fileA, &input.fileB};
    for (std::string_view* part : parts) {
        const size_t at = rest.find(kSeparator);
        *part = rest.substr(0, at);
        if (at == std::string_view::npos)
            break;
        rest.remove_prefix(at + kSeparator.size());
    }
    if (input.nullBase)
        input.base = {};
    if (input.nullA)
        input.fileA = {};
    if (input.nullB)
        input.fileB = {};
    return input;
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "merge fuzzer: %s\n", what.c_str());
    std::abort();
}

// The three input files live in a directory of their own under TMPDIR for the whole run.
class Files {
  public:
    // Writes `bytes` as `name` in the directory and returns its path, or /dev/null when `null`.
    std::string Write(const char* name, std::string_view bytes, bool null) const {
        if (null)
            return "/dev/null";
        const std::string path = dir_.path() + "/" + name;
        FILE* out = std::fopen(path.c_str(), "wb");
        if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
            std::fclose(out) != 0)
            Fail("cannot write " + path);
        return path;
    }

  private:
    ScratchDirectory dir_;
};

using Lines = std::vector<std::string>;

// A file's lines as stored: up to the first Ctrl-Z, each up to and including its line feed.
Lines LinesOf(std::string_view text) {
    Lines lines;
    text = text.substr(0, text.find(CTRL_Z));
    while (!text.empty()) {
        const size_t lf = text.find('\n');
        const size_t length = lf == std::string_view::npos ? text.size() : lf + 1;
        lines.emplace_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

// A stored line's bytes, as LinesOf gives them.
std::string StoredLine(LineIndex lt) {
    std::string line;
    for (const char* pch = pchLine[lt]; *pch != CTRL_Z; ++pch) {
        line += *pch;
        if (*pch == '\n')
            break;
    }
    return line;
}

std::map<std::string, int> Counts(const Lines& lines) {
    std::map<std::string, int> counts;
    for (const std::string& line : lines)
        ++counts[line];
    return counts;
}

int CountOf(const std::map<std::string, int>& counts, const std::string& line) {
    const auto at = counts.find(line);
    return at == counts.end() ? 0 : at->second;
}

// The text as the comparison counts it, where that is plain to tell: carriage returns and the
// line feed left out, letters folded unless the comparison is case-sensitive. Empty when blanks are
// ignored.
std::string CountedText(const std::string& line) {
    const userOptions& o = uoUserOptions;
    if (o.fIgnoreLeadingBlanks == 1 || o.fIgnoreTrailingBlanks || o.fIgnoreAllBlanks)
        return {};
    std::string counted;
    for (char c : line)
        if (c != '\r' && c != '\n')
            counted += o.fCaseSensitive ? c : static_cast<char>(std::tolower(c));
    return counted;
}

std::string Shown(const std::string& line) {
    std::string shown;
    for (unsigned char c : line)
        shown +=
            c >= 0x20 && c < 0x7f ? std::string(1, static_cast<char>(c)) : "\\" + std::to_string(c);
    return shown;
}
std::map<std::string, size_t> Positions(const Lines& lines) {
    std::map<std::string, size_t> at;
    for (size_t i = 0; i < lines.size(); ++i)
        at.emplace(lines[i], i);
    return at;
}

// True when the side's lines that the base holds too are the base's in order, some left out:
// the side moved nothing, it only added, deleted and changed lines.
bool MovedNothing(const Lines& side, const Lines& base, const std::map<std::string, int>& inBase) {
    size_t next = 0;
    for (const std::string& line : side) {
        if (CountOf(inBase, line) == 0)
            continue;
        while (next < base.size() && base[next] != line)
            ++next;
        if (next == base.size())
            return false;
        ++next;
    }
    return true;
}

// Lines held once in each file and in the merge: two of them that one side put in another order
// are in that order when the other side moved nothing. (When both moved lines, each move taken
// may well give an order neither side has: A moves y up past x, B moves x further up.)
void CheckOrder(const Lines& once, const Lines& base, const Lines& a, const Lines& b,
                const Lines& merged) {
    constexpr size_t kMostPairs = 200; // lines, so that the pairs stay cheap to try
    if (once.size() < 2 || once.size() > kMostPairs)
        return;
    const auto counts = Counts(base);
    const bool stillA = MovedNothing(a, base, counts), stillB = MovedNothing(b, base, counts);
    if (!stillA && !stillB)
        return;
    const auto inBase = Positions(base), inA = Positions(a), inB = Positions(b),
               inMerge = Positions(merged);
    for (const std::string& x : once) {
        for (const std::string& y : once) {
            const bool baseOrder = inBase.at(x) < inBase.at(y);
            const bool orderA = inA.at(x) < inA.at(y), orderB = inB.at(x) < inB.at(y);
            if (orderA == orderB || inBase.at(x) >= inBase.at(y) ||
                !(orderA == baseOrder ? stillA : stillB))
                continue;
            const bool wanted = orderA == baseOrder ? orderB : orderA;
            if ((inMerge.at(x) < inMerge.at(y)) != wanted)
                Fail("\"" + Shown(x) + "\" and \"" + Shown(y) + "\": file " +
                     (orderA == baseOrder ? "B" : "A") + "'s change of their order is lost");
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Files directory;
    static MergeEngine engine;
    const FuzzInput input = Decode(data, size);
    uoUserOptions = input.options;
    baseFile = directory.Write("base.txt", input.base, input.nullBase);
    files[FILE_A] = directory.Write("a.txt", input.fileA, input.nullA);
    files[FILE_B] = directory.Write("b.txt", input.fileB, input.nullB);

    const Lines base = LinesOf(input.base), a = LinesOf(input.fileA), b = LinesOf(input.fileB);
    fTablesValid = false;
    if (engine.CreateTables() != 1)
        Fail(std::string("the build failed: ") + pWriteLine);
    if (const std::string problem = CheckTableInvariants(); !problem.empty())
        Fail("build: " + problem);

    Lines merged;
    for (LineIndex lt = ltLineNext[0]; lt != 0; lt = ltLineNext[lt]) {
        const bool excluded = (fFlag[lt] & FLAG_EXCLUDED) != 0;
        if (conflicts.conflictOf(lt) != 0 && excluded)
            Fail("conflict line " + std::to_string(lt) + " is excluded");
        if (!excluded)
            merged.push_back(StoredLine(lt));
    }
    const int32_t conflictCount = conflicts.count();

    const auto inBase = Counts(base), inA = Counts(a), inB = Counts(b), inMerge = Counts(merged);
    for (const auto* side : {&inA, &inB}) {
        for (const auto& [line, count] : *side) {
            const int added = count - CountOf(inBase, line);
            if (CountOf(inMerge, line) < added)
                Fail("lost: " + std::to_string(added) + " added copies of \"" + Shown(line) +
                     "\", " + std::to_string(CountOf(inMerge, line)) + " kept");
        }
    }

    auto expect = [&](const Lines& side, const char* what) {
        if (conflictCount != 0)
            Fail(std::string(what) + ": " + std::to_string(conflictCount) + " conflicts");
        if (merged != side)
            Fail(std::string(what) + ": the merge is not that side");
    };
    if (a == b)
        expect(a, "equal sides");
    else if (a == base)
        expect(b, "file A is the base");
    else if (b == base)
        expect(a, "file B is the base");

    if (conflictCount == 0) {
        Lines once;
        std::map<std::string, int> counted;
        for (const Lines* file : {&base, &a, &b})
            for (const std::string& line : *file)
                ++counted[CountedText(line)];
        for (const auto& [line, count] : inBase) {
            const std::string text = CountedText(line);
            if (count != 1 || CountOf(inA, line) != 1 || CountOf(inB, line) != 1 || text.empty() ||
                CountOf(counted, text) != 3)
                continue;
            if (CountOf(inMerge, line) != 1)
                Fail("\"" + Shown(line) + "\", once in each file, is held " +
                     std::to_string(CountOf(inMerge, line)) + " times");
            once.push_back(line);
        }
        CheckOrder(once, base, a, b, merged);
    }

    engine.ReleaseMemory();
    baseFile.clear();
    return 0;
}
