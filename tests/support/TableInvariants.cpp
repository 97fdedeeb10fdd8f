#include "support/TableInvariants.h"

#include "merge/engine/ChangedLines.h"
#include "merge/engine/LineTables.h"
#include "merge/engine/UserOptions.h"
#include "merge/toolkit/LineColumns.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {
template <typename... Parts> std::string describe(const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}

// The bytes of the line at pch that take part in the comparison: two lines are the same exactly
// when these are equal. Written here from the rules rather than taken from the engine, so that a
// fault in the engine's rules is not shared by this check:
// - the line ends after its line feed, or before a Ctrl-Z;
// - a blank is any byte up to 0x20;
// - leading blanks other than a line feed are skipped only when fIgnoreLeadingBlanks is exactly
//   1 (any other value, as a hand-edited profile may hold, skips none);
// - a carriage return never counts, nor does any blank under fIgnoreAllBlanks;
// - unless fCaseSensitive is set, A to Z count as a to z;
// - every counted byte counts, however long the line;
// - under fIgnoreTrailingBlanks (without fIgnoreAllBlanks) they end at the last one that is not
//   a blank.
std::string countedBytes(const char* pch) {
    const userOptions& o = uoUserOptions;
    auto blank = [](unsigned char c) { return c <= 0x20; };
    const auto* p = reinterpret_cast<const unsigned char*>(pch);
    if (o.fIgnoreLeadingBlanks == 1)
        while (blank(*p) && *p != '\n' && *p != CTRL_Z)
            ++p;
    std::string counted;
    std::size_t kept = 0;
    for (; *p != CTRL_Z; ++p) {
        const unsigned char c = *p;
        const bool counts = c != '\r' && !(o.fIgnoreAllBlanks && blank(c));
        if (counts) {
            const bool capital = !o.fCaseSensitive && c >= 'A' && c <= 'Z';
            counted += static_cast<char>(capital ? c + ('a' - 'A') : c);
            if (!blank(c))
                kept = counted.size();
        }
        if (c == '\n')
            break;
    }
    if (o.fIgnoreTrailingBlanks && !o.fIgnoreAllBlanks)
        counted.resize(kept);
    return counted;
}

// Checks that lines first..last start where the text at `text` splits into lines: each after the
// previous one's line feed, the last one ending at the first Ctrl-Z, all before `limit`.
std::string checkSplit(const char* text, const char* limit, LineIndex first, LineIndex last,
                       const char* name) {
    const char* pch = text;
    for (LineIndex lt = first; lt <= last; ++lt) {
        if (pch >= limit || *pch == CTRL_Z)
            return describe(name, " has more lines than its text: line ", lt);
        if (pchLine[lt] != pch)
            return describe("line ", lt, " of ", name, " starts at offset ", pchLine[lt] - text,
                            ", its text at ", pch - text);
        while (pch < limit && *pch != '\n' && *pch != CTRL_Z)
            ++pch;
        if (pch < limit && *pch == '\n')
            ++pch;
    }
    if (pch >= limit || *pch != CTRL_Z)
        return describe(name, " has text after its last line ", last);
    return {};
}

// Columns of a line up to its first carriage return, line feed or Ctrl-Z; a tab counts `tab`.
// The caller passes the tab width as drawn: a negative one draws a tab as nothing.
// Columns of a line as drawn: a tab `tab` blanks; in valid UTF-8 each character one column (its
// continuation bytes none) and a byte order mark at the start none; otherwise each byte one.
int64_t columns(const char* pch, int64_t tab) {
    const char* end = pch;
    while (*end != '\r' && *end != '\n' && *end != CTRL_Z)
        ++end;
    const bool utf8 = IsValidUtf8(pch, end);
    int64_t n = utf8 && end - pch >= 3 && std::string_view(pch, 3) == "\xEF\xBB\xBF" ? -1 : 0;
    for (; pch != end; ++pch)
        n += *pch == '\t' ? tab : utf8 && (*pch & 0xC0) == 0x80 ? 0 : 1;
    return n;
}

std::string checkText() {
    const LineIndex nA = lNumLines[FILE_A];
    const LineIndex N = lTotalLines;
    if (nA < 0 || lNumLines[FILE_B] < 0 || nA + lNumLines[FILE_B] != N)
        return describe("line counts ", nA, " + ", lNumLines[FILE_B], " != ", N);
    if (ltFreeIndex <= N)
        return describe("ltFreeIndex ", ltFreeIndex, " is not past the last line ", N);
    const char* end = pchMemBase + ulCompositeLength;
    if (pchStartFileB <= pchMemBase || pchStartFileB >= end)
        return "file B does not start inside the text block";
    if (std::string problem = checkSplit(pchMemBase, pchStartFileB, 1, nA, "file A");
        !problem.empty())
        return problem;
    return checkSplit(pchStartFileB, end, nA + 1, N, "file B");
}

std::string checkPairs() {
    const LineIndex nA = lNumLines[FILE_A];
    const LineIndex N = lTotalLines;
    // Per text: an unpaired line of each file that has it, if any.
    struct Unpaired {
        LineIndex inA = 0, inB = 0;
    };
    std::unordered_map<std::string, Unpaired> unpaired;
    for (LineIndex i = 1; i <= N; ++i) {
        const LineIndex p = ltLinePair[i];
        if (p == 0) {
            // With a base, pairs whose lines differ in uncounted bytes are parted on purpose
            // (UnpairUncountedChanges), so lines of the same text may be left unpaired.
            if (!baseFile.empty())
                continue;
            Unpaired& u = unpaired[countedBytes(pchLine[i])];
            (i <= nA ? u.inA : u.inB) = i;
            if (u.inA && u.inB)
                return describe("lines ", u.inA, " and ", u.inB,
                                " are the same text and both unpaired");
            continue;
        }
        if (p < 1 || p > N || (i <= nA) == (p <= nA))
            return describe("line ", i, " is paired with ", p, ", not a line of the other file");
        if (ltLinePair[p] != i)
            return describe("line ", i, " is paired with ", p, ", which is paired with ",
                            ltLinePair[p]);
        if (i <= nA && countedBytes(pchLine[i]) != countedBytes(pchLine[p]))
            return describe("paired lines ", i, " and ", p, " differ in their counted bytes");
    }
    return {};
}

std::string checkColours() {
    const LineIndex nA = lNumLines[FILE_A];
    const LineIndex N = lTotalLines;
    for (LineIndex i = 1; i <= N; ++i) {
        const LineIndex p = ltLinePair[i];
        const int16_t fileBack = i <= nA ? ROLE_BACK_A : ROLE_BACK_B;
        if (p == 0 ? usLineCol[i] != ROLE_UNMATCHED : usLineCol[i] < 0 || usLineCol[i] > 3)
            return describe("line ", i, " (partner ", p, ") has foreground role ", usLineCol[i]);
        if (p != 0 && usLineCol[p] != usLineCol[i])
            return describe("paired lines ", i, " and ", p, " differ in colour");
        if (usBackCol[i] != fileBack && !(p != 0 && usBackCol[i] == ROLE_BACK_MATCHED))
            return describe("line ", i, " (partner ", p, ") has background role ", usBackCol[i]);
        if (p != 0 && (usBackCol[i] == ROLE_BACK_MATCHED) != (usBackCol[p] == ROLE_BACK_MATCHED))
            return describe("only one of the paired lines ", i, " and ", p, " is matched");
        // The composite takes a run of one colour for one matched block.
        const bool lastOfFile = i == nA || i == N;
        if (!lastOfFile && p != 0 && ltLinePair[i + 1] != 0 && ltLinePair[i + 1] != p + 1 &&
            usLineCol[i + 1] == usLineCol[i])
            return describe("neighbouring matched blocks at lines ", i, " and ", i + 1,
                            " have the same colour");
    }
    return {};
}

std::string checkComposite() {
    const LineIndex nA = lNumLines[FILE_A];
    const LineIndex N = lTotalLines;
    std::vector<uint8_t> seen(static_cast<std::size_t>(ltFreeIndex), 0);
    LineIndex previous = 0, lastA = 0, lastB = nA;
    int32_t count = 0, excluded = 0;
    uint32_t excludedMarked = 0, includedMarked = 0;
    for (LineIndex lt = ltLineNext[0]; lt != 0; lt = ltLineNext[lt]) {
        if (lt < 0 || lt >= ltFreeIndex)
            return describe("the composite list leads to line ", lt, " after ", previous);
        if (seen[lt])
            return describe("line ", lt, " is in the composite list twice");
        seen[lt] = 1;
        if (ltLinePrev[lt] != previous)
            return describe("line ", lt, " follows ", previous, " but its ltLinePrev is ",
                            ltLinePrev[lt]);
        if (lt <= nA && lt < lastA)
            return describe("line ", lt, " of file A comes after line ", lastA);
        if (lt > nA && lt <= N && lt < lastB)
            return describe("line ", lt, " of file B comes after line ", lastB);
        if (lt <= nA)
            lastA = lt;
        else if (lt <= N)
            lastB = lt;
        const uint8_t flags = fFlag[lt];
        if (flags & ~(FLAG_MARKED | FLAG_EXCLUDED))
            return describe("line ", lt, " has flags ", int{flags});
        excluded += (flags & FLAG_EXCLUDED) != 0;
        if (flags & FLAG_MARKED)
            ++((flags & FLAG_EXCLUDED) ? excludedMarked : includedMarked);
        ++count;
        previous = lt;
    }
    if (ltLinePrev[0] != previous)
        return describe("the list ends at ", previous, " but ltLinePrev[0] is ", ltLinePrev[0]);
    // A line that an edit replaced has left the list; each edit added a line for it.
    int32_t replaced = 0;
    for (LineIndex i = 1; i < ltFreeIndex; ++i) {
        const LineIndex p = i <= N ? ltLinePair[i] : 0;
        const bool representedByPartner = i > nA && p != 0 && usBackCol[p] == ROLE_BACK_MATCHED;
        if (seen[i] && representedByPartner)
            return describe("line ", i, " is in the composite list; its partner is ", p);
        if (!seen[i] && !representedByPartner)
            ++replaced;
        if (i > N && (usLineCol[i] != ROLE_UNMATCHED || usBackCol[i] != ROLE_BACK_MATCHED))
            return describe("added line ", i, " has roles ", usLineCol[i], " on ", usBackCol[i]);
        if (!seen[i] && (ltLineNext[i] != 0 || ltLinePrev[i] != 0 || fFlag[i] != 0))
            return describe("line ", i, " is not in the composite list but has links or flags");
    }
    if (replaced > ltFreeIndex - 1 - N)
        return describe(replaced, " lines have left the composite list, but only ",
                        ltFreeIndex - 1 - N, " lines were added");
    if (count != lNumLines[COMPOSITE])
        return describe("the composite list has ", count, " lines, lNumLines[COMPOSITE] says ",
                        lNumLines[COMPOSITE]);
    if (excluded != lExcluded)
        return describe(excluded, " lines are excluded, lExcluded says ", lExcluded);
    if (excludedMarked != ulExcludedMarked || includedMarked != ulIncludedMarked)
        return describe("marked lines: ", excludedMarked, " excluded and ", includedMarked,
                        " included, the counters say ", ulExcludedMarked, " and ",
                        ulIncludedMarked);
    return {};
}

std::string checkMaxLength() {
    int64_t longest = 0;
    // The file views show every line of their file, the composite its list.
    const int64_t tab = std::max(uoUserOptions.cbTab, 0);
    for (LineIndex lt = 1; lt <= lTotalLines; ++lt)
        longest = std::max(longest, columns(pchLine[lt], tab));
    for (LineIndex lt = ltLineNext[0]; lt != 0; lt = ltLineNext[lt])
        longest = std::max(longest, columns(pchLine[lt], tab));
    // The prefix: a line number of at least five places, the mark and the separator.
    const auto places = std::to_string(std::max(lNumLines[FILE_A], lNumLines[FILE_B])).size();
    const int64_t expected = std::min<int64_t>(
        longest + std::max<int64_t>(5, static_cast<int64_t>(places)) + 2, INT32_MAX);
    if (lMaxLength != expected)
        return describe("lMaxLength is ", lMaxLength, ", the widest line gives ", expected);
    return {};
}
} // namespace

std::string CheckTableInvariants() {
    if (!fTablesValid)
        return "the tables are not valid";
    for (auto check : {checkText, checkPairs, checkColours, checkComposite, checkMaxLength})
        if (std::string problem = check(); !problem.empty())
            return problem;
    return {};
}

std::string CheckFreshBuild() {
    if (ltFreeIndex != lTotalLines + 1)
        return describe("ltFreeIndex is ", ltFreeIndex, " after a build of ", lTotalLines,
                        " lines");
    for (LineIndex i = 0; i < ltFreeIndex; ++i)
        if (fFlag[i] != 0)
            return describe("line ", i, " has flags ", int{fFlag[i]}, " after a build");
    if (lExcluded != 0 || ulExcludedMarked != 0 || ulIncludedMarked != 0)
        return "a build left excluded or marked counts";
    return {};
}

std::string CheckChangedLines() {
    const LineIndex nA = lNumLines[FILE_A];
    LineIndex lastPartnerOfA = 0;
    for (LineIndex lt = 1; lt <= lTotalLines; ++lt) {
        const LineIndex partner = PairedInOrder(lt);
        const ChangedLine* changed = FindChangedLine(lt);
        if (partner == 0) {
            if (changed)
                return describe("line ", lt, " is changed but paired with no line");
            continue;
        }
        if (partner < 1 || partner > lTotalLines || (lt <= nA) == (partner <= nA))
            return describe("line ", lt, " is paired with line ", partner, " of the same file");
        if (PairedInOrder(partner) != lt)
            return describe("line ", lt, " is paired with ", partner, ", which is paired with ",
                            PairedInOrder(partner));
        for (LineIndex side : {lt, partner})
            if (usLineCol[side] != ROLE_UNMATCHED || usBackCol[side] == ROLE_BACK_MATCHED)
                return describe("line ", side, " is paired in order but is not unique");
        if (lt <= nA) {
            if (partner <= lastPartnerOfA)
                return describe("line ", lt, " is paired with ", partner, " before ",
                                lastPartnerOfA, ": the order of file B is not kept");
            lastPartnerOfA = partner;
        }
        if (!changed)
            continue;
        const std::vector<ColumnRun> columns = changed->columns; // the next call may forget it
        if (changed->partner != partner || !FindChangedLine(partner))
            return describe("line ", lt, " is changed, its partner ", partner, " is not");
        const LineColumns text(pchLine[lt], LineSpan(lt), uoUserOptions.cbTab);
        int64_t after = 1;
        for (const ColumnRun& run : columns) {
            if (run.first < after || run.last <= run.first || run.last > text.count() + 1)
                return describe("line ", lt, " of ", text.count(), " columns marks columns ",
                                run.first, " to ", run.last);
            after = run.last;
        }
    }
    return {};
}
