// A whole comparison: load and hash, match, colour the matched blocks, build the composite,
// pair the changed lines, measure the display width, and tell the frame the outcome.
#include "merge/engine/BuildParts.h"
#include "merge/engine/ChangedLines.h"
#include "merge/engine/MergeEngine.h"
#include "merge/engine/UserOptions.h"
#include "merge/toolkit/LineColumns.h"
#include "merge/toolkit/StringTable.h"
#include "merge/toolkit/Trace.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int STR_COMPOSITE = 48;
constexpr int STR_NO_MEMORY = 91;

// Halves each file is measured and hashed in when helpers are at hand.
constexpr int kFileHalves = 2;

// Where the second half of the text [start, read) starts, read its Ctrl-Z: after the first line
// feed at or past its middle. Null when no line starts there.
char* secondHalf(char* start, const char* read) {
    char* middle = start + (read - start) / 2;
    auto* lineFeed =
        static_cast<char*>(std::memchr(middle, '\n', static_cast<size_t>(read - middle)));
    return lineFeed && lineFeed + 1 < read ? lineFeed + 1 : nullptr;
}

// Sets `value` back to what it holds for no build when the scope ends, however it ends.
template <typename T> struct ResetAtExit {
    T& value;
    ~ResetAtExit() { value = T{}; }
};
} // namespace

MergeEngine::MergeEngine() = default;
MergeEngine::~MergeEngine() = default;

void MergeEngine::ReleaseHelpers() {
    helpers_.reset();
}

// Up to four threads, no more than the cores the process may use: the passes that split are bound
// by the memory, which more do not feed faster, and threads that share a core only wait for it.
int MergeEngine::BuildParts(int64_t lines) const {
    if (buildThreads == 1 || lines < kThreadedLines)
        return 1;
    constexpr int kDefaultParts = 4;
    const int wanted = buildThreads > 1 ? buildThreads : kDefaultParts;
    return std::clamp(std::min(wanted, AllowedCores()), 1, kMostBuildParts);
}

void* MergeEngine::allocTable(std::size_t entries, std::size_t size, bool withBox) {
    const std::size_t bytes = entries * size;
    void* table = withBox ? AllocMemory(bytes) : std::malloc(bytes ? bytes : 1);
    if (table)
        tableBytes += bytes;
    return table;
}

void MergeEngine::MakeTables() {
    TRACE_FUNCTION("MergeFrame::MakeTables()");
    if (fsTableAction == TABLE_ACTION_CLOSING)
        return;
    if (CreateTables() == 0) {
        TRACE_TEXT("CreateTables returned 0");
        TRACE_TEXT("MakeTables:PostEvent(   UM_FAIL)");
        postCommand(UM_FAIL);
        TRACE_TEXT("MakeTables:after PostEvent(   UM_FAIL)");
    } else {
        TRACE_TEXT("CreateTables returned 1");
        postCommand(UM_TABLES_MADE);
    }
}

// Each step that fails returns 0 at once; what was allocated so far stays for ReleaseMemory.
int MergeEngine::CreateTables() {
    TRACE_FUNCTION("MergeFrame::CreateTables()");
    // 1. Drop an earlier build. The tables are not valid from here until the build completes,
    // also when the caller did not clear them first.
    fTablesValid = false;
    ReleaseMemory();
    pWriteLine[0] = '\0';
    fEndsWithCtrlZ = false;

    // 2. Load both files. An empty file, /dev/null or a text that starts with a Ctrl-Z is a file
    // with no lines: every line of the other file is then unique.
    InputFileStream streamA, streamB;
    const int64_t lengthA = OpenFile(files[FILE_A], streamA);
    if (lengthA < 0)
        return 0;
    const int64_t lengthB = OpenFile(files[FILE_B], streamB);
    if (lengthB < 0)
        return 0;
    uint32_t ulFileLengthA = static_cast<uint32_t>(lengthA);
    uint32_t ulFileLengthB = static_cast<uint32_t>(lengthB);
    titles[COMPOSITE] = LoadString(STR_COMPOSITE);
    ulCompositeLength = uint64_t{ulFileLengthA} + ulFileLengthB + 2;
    pchMemBase = static_cast<char*>(std::malloc(ulCompositeLength));
    if (!pchMemBase)
        return 0;
    // The base, when there is one, is read, measured and hashed with the two files; what stops it
    // is told once the two files are read.
    const bool withBase = !baseFile.empty();
    InputFileStream streamBase;
    const int64_t lengthBase = !withBase ? 0 : streamBase.open(baseFile) ? streamBase.length() : -1;
    BaseText base;
    // Large files are read each on a thread of its own (file A on this one), then measured and
    // hashed in halves, a thread for each, and the passes after that split among a few threads
    // (BuildParts). The helpers stay with the engine, asleep between builds, for its next build:
    // starting a thread takes as long as building the tables of a few thousand lines. A build on
    // one thread lets them go.
    const int cores = AllowedCores();
    const bool helped = buildThreads != 1 && lengthA + lengthB >= kThreadedBytes && cores > 1;
    // Each file (and the base) is measured and hashed in two halves side by side where there are
    // cores for all of them, else on a part of its own.
    const int texts = withBase ? 3 : 2;
    const int halves = helped && cores >= kFileHalves * texts ? kFileHalves : 1;
    if (buildThreads == 1)
        helpers_.reset();
    if (helped) {
        if (!helpers_)
            helpers_ = std::make_unique<BuildCrew>(0);
        helpers_->grow(std::min(halves * texts, cores) - 1);
    }
    const ResetAtExit<BuildCrew*> crewOfBuild{crew_};
    crew_ = helped ? helpers_.get() : nullptr;
    const int fileParts = crew_ ? 2 : 1;
    // The base is read on a part of its own beside the two files' when there are helpers.
    const int baseParts = crew_ && withBase ? 1 : 0;
    // Files of a megabyte or two are read faster than a helper wakes: both are read here then,
    // while it does. Larger ones each on a thread of its own.
    const int readParts = crew_ && lengthA + lengthB >= kThreadedReadBytes ? 2 : 1;
    const int readBasePart = baseParts ? readParts : 0;
    // File B follows file A's bytes and Ctrl-Z; read beside it, it is read there as if file A
    // needed its Ctrl-Z added, and moved to where file A's text ends when not.
    char* readAtB = pchMemBase + ulFileLengthA + 1;
    ReadText read[2];
    PrefaultBlock(pchMemBase, ulCompositeLength);
    RunParts(crew_, readParts + baseParts, [&](int part) {
        if (part == 0) {
            read[0] = ReadText::From(streamA, pchMemBase, ulFileLengthA);
            if (readParts == 1 && !read[0].failed)
                read[1] = ReadText::From(streamB, pchMemBase + read[0].length, ulFileLengthB);
        } else if (part == 1 && readParts == 2) {
            read[1] = ReadText::From(streamB, readAtB, ulFileLengthB);
        }
        if (withBase && part == readBasePart)
            base = BaseText::From(streamBase, lengthBase);
    });
    for (int f : {FILE_A, FILE_B}) {
        if (read[f].failedFor(files[f]))
            return 0;
        fEndsWithCtrlZ = fEndsWithCtrlZ || read[f].endsWithCtrlZ;
    }
    if (withBase && base.failed(baseFile))
        return 0;
    ulFileLengthA = read[FILE_A].length;
    ulFileLengthB = read[FILE_B].length;
    pchStartFileB = pchMemBase + ulFileLengthA;
    if (readParts == 2 && readAtB != pchStartFileB)
        std::memmove(pchStartFileB, readAtB, ulFileLengthB);
    const char* readA = pchMemBase + ulFileLengthA - 1;
    const char* readB = pchStartFileB + ulFileLengthB - 1;

    // 3. Line starts and hashes, one entry for each line of the two files and slot 0. More
    // lines than a line index can number could never be held in memory either.
    tableBytes = 0;
    // The texts in pieces: each text whole, or in halves, the second starting at the line after
    // the first line feed past the middle of what was read. A Ctrl-Z in the first half ends the
    // text there, and the second is no text. Piece k is half k % halves of text k / halves; a
    // build with helpers takes a part for each piece, one without does them all in turn.
    constexpr int BASE = 2;
    char* const starts[3] = {pchMemBase, pchStartFileB, withBase ? base.begin() : nullptr};
    const char* const reads[3] = {readA, readB, withBase ? base.begin() + base.size - 1 : nullptr};
    char* cut[3] = {nullptr, nullptr, nullptr};
    if (halves > 1)
        for (int t = 0; t < texts; ++t)
            cut[t] = secondHalf(starts[t], reads[t]);
    const int pieces = halves * texts;
    const int pieceParts = crew_ ? pieces : 1;
    auto forEachPiece = [&](int part, auto piece) {
        for (int k = part; k < pieces; k += pieceParts)
            piece(k / halves, k % halves == 1);
    };
    TextLines half[3][2]{};
    RunParts(crew_, pieceParts, [&](int part) {
        forEachPiece(part, [&](int t, bool second) {
            if (!second)
                half[t][0] =
                    MeasureLines(starts[t], uoUserOptions.cbTab, cut[t] ? cut[t] : reads[t]);
            else if (cut[t])
                half[t][1] = MeasureLines(cut[t], uoUserOptions.cbTab, reads[t]);
        });
    });
    TextLines text[3]{};
    for (int t = 0; t < texts; ++t) {
        text[t] = half[t][0];
        if (cut[t] && half[t][0].end != cut[t])
            cut[t] = nullptr;
        if (cut[t])
            text[t] = {half[t][0].lines + half[t][1].lines,
                       std::max(half[t][0].widest, half[t][1].widest), half[t][1].end,
                       half[t][0].carriageReturns || half[t][1].carriageReturns};
    }
    const int64_t baseLines = withBase ? text[BASE].lines : 0;
    const TextLines& textA = text[FILE_A];
    const TextLines& textB = text[FILE_B];
    EndsText(textA.end, readA);
    EndsText(textB.end, readB);
    const char* endA = textA.end;
    const char* endB = textB.end;
    const int64_t linesA = textA.lines;
    const int64_t linesB = textB.lines;
    if (linesA + linesB > kMostLines) {
        outOfMemory();
        return 0;
    }
    const auto entries = static_cast<std::size_t>(linesA + linesB + 1);
    // The base's lines follow file B's in the line starts and hashes while the sides are compared
    // with it; only those two tables hold them.
    if (linesA + linesB + baseLines > kMostLines) {
        SetWriteLine(LoadString(STR_NO_MEMORY));
        return 0;
    }
    const auto lineEntries = entries + static_cast<std::size_t>(baseLines);
    pchLine = static_cast<char**>(allocTable(lineEntries, sizeof(char*), true));
    if (!pchLine)
        return 0;

    // 4. Hash both files; two files of the same bytes need no hashes, unless each is also compared
    // with a base, which reads them.
    const bool sameBytes = fShortcuts && baseFile.empty() && linesA == linesB &&
                           SameBytes(pchMemBase, pchStartFileB, endA, endB);
    if (sameBytes) {
        PrefaultBlock(pchLine, entries * sizeof(char*));
        lNumLines[FILE_A] = SplitLines(pchMemBase, endA);
        lTotalLines = 2 * lNumLines[FILE_A];
    } else {
        ulLineHash = static_cast<uint32_t*>(allocTable(lineEntries, sizeof(uint32_t), false));
        if (!ulLineHash)
            return 0;
        // Each file's lines have their own entries: file B's from the one after file A's last.
        TRACE_TEXT("MergeFrame::MakeHashValues(char*,long), both files");
        LineIndex last[2] = {0, 0};
        const char* const ends[3] = {endA, endB, text[BASE].end};
        RunParts(crew_, pieceParts, [&](int part) {
            forEachPiece(part, [&](int t, bool second) {
                // Entries [first, end) are this piece's; the first of file A's has slot 0.
                if (second && !cut[t])
                    return;
                const int64_t firstLine = (t == FILE_A   ? 1
                                           : t == FILE_B ? linesA + 1
                                                         : static_cast<int64_t>(entries)) +
                                          (second ? half[t][0].lines : 0);
                const int64_t lines = !cut[t] ? text[t].lines : half[t][second ? 1 : 0].lines;
                const auto first = static_cast<std::size_t>(t == FILE_A && !second ? 0 : firstLine);
                const auto end = static_cast<std::size_t>(firstLine + lines);
                PrefaultBlock(pchLine + first, (end - first) * sizeof(char*));
                PrefaultBlock(ulLineHash + first, (end - first) * sizeof(uint32_t));
                const LineIndex lastLine =
                    HashLines(second ? cut[t] : starts[t], static_cast<LineIndex>(firstLine),
                              cut[t] && !second ? cut[t] : ends[t]);
                if (t < BASE && (second || !cut[t]))
                    last[t] = lastLine;
            });
        });
        lNumLines[FILE_A] = last[FILE_A];
        lTotalLines = last[FILE_B];
    }
    lNumLines[FILE_B] = lTotalLines - lNumLines[FILE_A];
    // Files whose lines are the same line for line pair in place, as matching would pair them.
    const bool inPlace = sameBytes || (fShortcuts && LinesAlikeInPlace());

    // 4b. A three-way comparison also compares each side with the base, on tables of its own.
    BaseAlignment alignA, alignB;
    if (withBase) {
        CompareSidesWithBase(base, static_cast<LineIndex>(entries),
                             static_cast<LineIndex>(baseLines), alignA, alignB);
        // The base's line starts are not needed any more; a block that cannot shrink stays.
        if (baseLines > 0)
            if (void* fewer = std::realloc(pchLine, entries * sizeof(char*))) {
                pchLine = static_cast<char**>(fewer);
                tableBytes -= static_cast<std::size_t>(baseLines) * sizeof(char*);
            }
    }

    // 5. The per-line arrays.
    ltFreeIndex = lTotalLines + 1;
    const std::size_t hashEntries = HashBuckets(lTotalLines);
    ltLinePair = static_cast<LineIndex*>(allocTable(entries, sizeof(LineIndex), false));
    if (!inPlace)
        HashTable = static_cast<LineIndex*>(allocTable(hashEntries, sizeof(LineIndex), false));
    if (!ltLinePair || (!inPlace && !HashTable))
        return 0;
    ltLinePrev = static_cast<LineIndex*>(allocTable(entries, sizeof(LineIndex), true));
    if (!ltLinePrev)
        return 0;
    ltLineNext = static_cast<LineIndex*>(allocTable(entries, sizeof(LineIndex), true));
    if (!ltLineNext)
        return 0;
    usLineCol = static_cast<int16_t*>(allocTable(entries, sizeof(int16_t), true));
    if (!usLineCol)
        return 0;
    usBackCol = static_cast<int16_t*>(allocTable(entries, sizeof(int16_t), true));
    if (!usBackCol)
        return 0;
    fFlag = static_cast<uint8_t*>(allocTable(entries, sizeof(uint8_t), true));
    if (!fFlag)
        return 0;
    RunParts(crew_, fileParts, [&](int part) {
        if (part == 0) {
            PrefaultBlock(ltLinePair, entries * sizeof(LineIndex));
            if (HashTable)
                PrefaultBlock(HashTable, hashEntries * sizeof(LineIndex));
        }
        if (part == fileParts - 1) {
            PrefaultBlock(ltLinePrev, entries * sizeof(LineIndex));
            PrefaultBlock(ltLineNext, entries * sizeof(LineIndex));
            PrefaultBlock(usLineCol, entries * sizeof(int16_t));
            PrefaultBlock(usBackCol, entries * sizeof(int16_t));
            PrefaultBlock(fFlag, entries);
            std::memset(fFlag, 0, entries);
        }
    });
    // Slot 0 is the composite list's head and the "no line" of every array.
    ltLinePair[0] = ltLinePrev[0] = ltLineNext[0] = 0;
    usLineCol[0] = usBackCol[0] = 0;
    ulExcludedMarked = ulIncludedMarked = 0;

    // 6-8. Match.
    if (inPlace) {
        PairInPlace();
        std::free(ulLineHash);
        ulLineHash = nullptr;
    } else {
        {
            const ResetAtExit<bool> returnsKnown{textsWithoutReturns_};
            textsWithoutReturns_ = !textA.carriageReturns && !textB.carriageReturns;
            ChainIdenticalLines();
        }
        std::free(HashTable);
        HashTable = nullptr;
        ExpandUniquePairs();
        std::free(ulLineHash);
        ulLineHash = nullptr;
        MatchDuplicates();
    }

    if (!baseFile.empty())
        UnpairUncountedChanges(alignB);

    // 9-12. Colour, compose (and pair the changed lines), measure.
    SetColours();
    lNumLines[COMPOSITE] = 0;
    Composite(1, lNumLines[FILE_A], lNumLines[FILE_A] + 1, lTotalLines, 0, 0);
    PairChangedLines();
    lExcluded = 0;
    if (!baseFile.empty())
        ApplyBaseDecisions(alignA, alignB);
    SetMaxLength(std::max(textA.widest, textB.widest));

    // 13.
    fTablesValid = true;
    return 1;
}

// Colours each matched block with the lowest role 0-3 that differs from its neighbours above
// in A, above in B and below in B. Example: A = a b c d, B = c d a b. Block (a b) at A 1-2 /
// B 7-8 closes first: its B neighbour above (B line 6, d) is still role 4, so it gets 0. Block
// (c d) at A 3-4 / B 5-6 must differ from A line 2 (0) and B line 7 (0): it gets 1.
void MergeEngine::SetColours() {
    TRACE_FUNCTION("MergeFrame::SetColours()");
    const LineIndex nA = lNumLines[FILE_A];
    const LineIndex N = lTotalLines;
    LineIndex ltTopABlock = 0, ltTopBBlock = 0, ltBottomBBlock = 0;
    bool open = false;

    auto closeBlock = [&](LineIndex ltBottomABlock) {
        int16_t c = 0;
        for (bool changed = true; changed;) {
            changed = false;
            if ((ltTopABlock > 1 && usLineCol[ltTopABlock - 1] == c) ||
                (ltTopBBlock != nA + 1 && usLineCol[ltTopBBlock - 1] == c) ||
                (ltBottomBBlock != N && usLineCol[ltBottomBBlock + 1] == c)) {
                ++c;
                changed = true;
            }
        }
        for (LineIndex a = ltTopABlock; a <= ltBottomABlock; ++a)
            usLineCol[a] = c;
        for (LineIndex b = ltTopBBlock; b <= ltBottomBBlock; ++b)
            usLineCol[b] = c;
    };

    for (LineIndex i = 1; i <= nA; ++i) {
        const LineIndex p = ltLinePair[i];
        if (open && p != 0 && p == ltBottomBBlock + 1) {
            ltBottomBBlock = p;
            continue;
        }
        if (open) {
            closeBlock(i - 1);
            open = false;
        }
        if (p != 0) {
            ltTopABlock = i;
            ltTopBBlock = ltBottomBBlock = p;
            open = true;
        }
    }
    if (open)
        closeBlock(nA);
}

namespace {
int64_t columnsOf(LineIndex lt, int64_t tab) {
    const int64_t span = LineSpan(lt);
    const int64_t columns = PlainColumns(pchLine[lt], span, tab);
    return columns >= 0 ? columns : LineColumns(pchLine[lt], span, tab).count();
}
} // namespace

// Width of the widest line any view shows, in columns as the rows draw it (LineColumns), plus the
// prefix (the line number's places and two; 7 up to 99,999 lines): every line of file A and file
// B (each file's view shows them all, also those that the composite leaves out or that Edit Line
// replaced there) and the added lines of the composite list.
void MergeEngine::CalcMaxLength() {
    TRACE_FUNCTION("MergeFrame::CalcMaxLength()");
    int64_t longest = 0;
    for (LineIndex lt = 1; lt <= lTotalLines; ++lt)
        longest = std::max(longest, columnsOf(lt, uoUserOptions.cbTab));
    SetMaxLength(longest);
}

void MergeEngine::SetMaxLength(int64_t widestFileLine) {
    int64_t longest = widestFileLine;
    if (ltFreeIndex > lTotalLines + 1) // there are added lines
        for (LineIndex lt = ltLineNext[0]; lt != 0; lt = ltLineNext[lt])
            if (lt > lTotalLines)
                longest = std::max(longest, columnsOf(lt, uoUserOptions.cbTab));
    lMaxLength =
        static_cast<int32_t>(std::min<int64_t>(longest + LineNumberWidth() + 2, INT32_MAX));
}

void MergeEngine::ClearTables() {
    TRACE_FUNCTION("MergeFrame::ClearTables()");
    setWaitPointer();
    titles[COMPOSITE] = LoadString(STR_COMPOSITE);
    showTitleLine();
    fTablesValid = false;
}
