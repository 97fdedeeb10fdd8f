#include "merge/engine/ChangedLines.h"

#include "merge/engine/InnerDifferences.h"
#include "merge/engine/MergeEngine.h"
#include "merge/engine/UserOptions.h"
#include "merge/toolkit/LineColumns.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <utility>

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

// By line index of file A and file B (0 to pairedLines - 1): its partner in order, or 0. A plain
// allocation: without the memory there are no changed lines, and nothing else is lost.
LineIndex* pairedInOrder = nullptr;
LineIndex pairedLines = 0;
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

// One pass over the composite list. The unique lines of the current run that wait for a partner
// stand in a queue of their file, linked through their own entries (each holds the next one, 0
// after the last); only one of the two queues is ever not empty, so the k-th line of file A to
// arrive meets the k-th of file B. A matched line ends the run: lines still waiting have no
// partner.
void PairChangedLines() {
    ForgetChangedLines();
    pairedInOrder = static_cast<LineIndex*>(
        std::calloc(static_cast<std::size_t>(lTotalLines) + 1, sizeof(LineIndex)));
    if (!pairedInOrder)
        return;
    pairedLines = lTotalLines + 1;
    struct Queue {
        LineIndex head = 0, tail = 0;
    } waitingA, waitingB;
    auto arrive = [](LineIndex lt, Queue& own, Queue& other) {
        if (const LineIndex partner = other.head) {
            other.head = pairedInOrder[partner];
            if (other.head == 0)
                other.tail = 0;
            pairedInOrder[partner] = lt;
            pairedInOrder[lt] = partner;
            return;
        }
        if (own.tail != 0)
            pairedInOrder[own.tail] = lt;
        else
            own.head = lt;
        own.tail = lt;
    };
    auto endRun = [&waitingA, &waitingB] {
        for (Queue* queue : {&waitingA, &waitingB}) {
            for (LineIndex lt = queue->head; lt != 0;)
                lt = std::exchange(pairedInOrder[lt], 0);
            *queue = {};
        }
    };
    for (LineIndex lt = ltLineNext[0]; lt != 0; lt = ltLineNext[lt]) {
        if (usBackCol[lt] == ROLE_BACK_MATCHED)
            endRun();
        else if (usLineCol[lt] == ROLE_UNMATCHED && lt <= lNumLines[FILE_A])
            arrive(lt, waitingA, waitingB);
        else if (usLineCol[lt] == ROLE_UNMATCHED && lt <= lTotalLines)
            arrive(lt, waitingB, waitingA);
    }
    endRun();
}

void ForgetChangedLines() {
    std::free(pairedInOrder);
    pairedInOrder = nullptr;
    pairedLines = 0;
    comparisons.clear();
}

LineIndex PairedInOrder(LineIndex lt) {
    if (lt < 1 || lt >= pairedLines)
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
