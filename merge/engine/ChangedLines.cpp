#include "merge/engine/ChangedLines.h"

#include "merge/engine/InnerDifferences.h"
#include "merge/engine/MergeEngine.h"
#include "merge/engine/UserOptions.h"
#include "merge/toolkit/LineColumns.h"

#include <algorithm>
#include <unordered_map>

namespace {
// A comparison kept for a pair, by its line of file A.
struct PairComparison {
    LineIndex lineB = 0;
    bool alike = false;
    std::vector<ByteRun> runs[2]; // bytes of the drawn texts of the A line and the B line
    int64_t tab = -1;             // tab width the columns were counted with
    ChangedLine sides[2];
};

// At most this many comparisons are kept; past it they are all forgotten and found again as
// asked. Many pages of rows fit.
constexpr std::size_t kKeptComparisons = 4096;

std::vector<LineIndex> pairedInOrder; // by line index of file A and file B: its partner, or 0
std::unordered_map<LineIndex, PairComparison> comparisons;

LineColumns columnsOf(LineIndex lt) {
    return LineColumns(pchLine[lt], LineSpan(lt), uoUserOptions.cbTab);
}

DrawnText drawnText(const LineColumns& text) {
    return {std::string_view(text.first(), static_cast<std::size_t>(text.last() - text.first())),
            text.utf8()};
}

// The columns of byte runs of a drawn text, walked once from its start; runs of characters that
// take no column (tabs of width 0) are left out.
std::vector<ColumnRun> columnRuns(const LineColumns& text, const std::vector<ByteRun>& runs) {
    std::vector<ColumnRun> columns;
    if (text.oneColumnPerByte()) {
        for (const ByteRun& run : runs)
            columns.push_back({int64_t{run.begin} + 1, int64_t{run.end} + 1});
        return columns;
    }
    const char* pch = text.first();
    int64_t column = 1;
    auto columnAt = [&](uint32_t offset) {
        for (const char* target = text.first() + offset; pch < target; pch += text.lengthOf(pch))
            column += text.columnsOf(pch);
        return column;
    };
    for (const ByteRun& run : runs) {
        const int64_t first = columnAt(run.begin);
        const int64_t last = columnAt(run.end);
        if (last > first)
            columns.push_back({first, last});
    }
    return columns;
}

void compare(PairComparison& pair, LineIndex lineA, LineIndex lineB) {
    const LineColumns a = columnsOf(lineA), b = columnsOf(lineB);
    InnerDifferences found = CompareTexts(drawnText(a), drawnText(b), CountingRules::FromOptions());
    pair.lineB = lineB;
    pair.alike = found.alike;
    pair.runs[0] = std::move(found.runs[0]);
    pair.runs[1] = std::move(found.runs[1]);
    pair.tab = -1;
    pair.sides[0] = {lineB, {}};
    pair.sides[1] = {lineA, {}};
}
} // namespace

void PairChangedLines() {
    ForgetChangedLines();
    pairedInOrder.clear();
    pairedInOrder.reserve(static_cast<std::size_t>(lTotalLines) + 1);
    PrefaultBlock(pairedInOrder.data(), pairedInOrder.capacity() * sizeof(LineIndex));
    pairedInOrder.assign(static_cast<std::size_t>(lTotalLines) + 1, 0);
    std::vector<LineIndex> uniqueA, uniqueB;
    auto pairUp = [&] {
        const std::size_t pairs = std::min(uniqueA.size(), uniqueB.size());
        for (std::size_t k = 0; k < pairs; ++k) {
            pairedInOrder[uniqueA[k]] = uniqueB[k];
            pairedInOrder[uniqueB[k]] = uniqueA[k];
        }
        uniqueA.clear();
        uniqueB.clear();
    };
    for (LineIndex lt = ltLineNext[0]; lt != 0; lt = ltLineNext[lt]) {
        if (usBackCol[lt] == ROLE_BACK_MATCHED)
            pairUp();
        else if (usLineCol[lt] == ROLE_UNMATCHED && lt <= lTotalLines)
            (lt <= lNumLines[FILE_A] ? uniqueA : uniqueB).push_back(lt);
    }
    pairUp();
}

void ForgetChangedLines() {
    pairedInOrder.clear();
    comparisons.clear();
}

LineIndex PairedInOrder(LineIndex lt) {
    if (lt < 1 || static_cast<std::size_t>(lt) >= pairedInOrder.size())
        return 0;
    return pairedInOrder[lt];
}

const ChangedLine* FindChangedLine(LineIndex lt) {
    const LineIndex partner = PairedInOrder(lt);
    if (partner == 0)
        return nullptr;
    const LineIndex lineA = std::min(lt, partner), lineB = std::max(lt, partner);
    auto found = comparisons.find(lineA);
    if (found == comparisons.end() || found->second.lineB != lineB) {
        if (comparisons.size() >= kKeptComparisons)
            comparisons.clear();
        found = comparisons.try_emplace(lineA).first;
        compare(found->second, lineA, lineB);
    }
    PairComparison& pair = found->second;
    if (!pair.alike)
        return nullptr;
    if (pair.tab != uoUserOptions.cbTab) {
        pair.sides[0].columns = columnRuns(columnsOf(lineA), pair.runs[0]);
        pair.sides[1].columns = columnRuns(columnsOf(lineB), pair.runs[1]);
        pair.tab = uoUserOptions.cbTab;
    }
    return &pair.sides[lt == lineA ? 0 : 1];
}
