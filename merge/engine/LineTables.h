// Everything the merge program knows about one comparison: one text block holding both files,
// parallel per-line arrays indexed by line index, counters and state flags. Built by the table
// builder, read and changed by the frame, the views and the editing commands, all on the one
// user-interface thread.
//
// Name prefixes: lt line index, l 32-bit count, ul unsigned 32-bit, us 16-bit colour role,
// f flag or Boolean, fs small selector, pch pointer to characters, sz zero-terminated text.
//
// Line index: 0 is no line (slot 0 is the composite list's head). File A is 1..lNumLines[FILE_A],
// file B follows without a gap up to lTotalLines, added lines come after (ltFreeIndex is next).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using LineIndex = int32_t;

enum FileNumber : uint8_t { FILE_A = 0, FILE_B = 1, COMPOSITE = 2 };

constexpr char CTRL_Z = 0x1A;
// The most lines file A and file B may hold together: every line index, ltFreeIndex included,
// must fit a LineIndex. The tables are sized from the files, so memory runs out long before.
constexpr int64_t kMostLines = INT32_MAX - 1;
constexpr int kWriteLineSize = 4096;

// fFlag bits
constexpr uint8_t FLAG_MARKED = 0x01;
constexpr uint8_t FLAG_EXCLUDED = 0x02;

// Colour roles held by usLineCol / usBackCol: indexes into uoUserOptions.lColour.
constexpr int16_t ROLE_UNMATCHED = 4;    // foreground of unpaired and added lines
constexpr int16_t ROLE_BACK_A = 5;       // background of unmatched or moved lines of file A
constexpr int16_t ROLE_BACK_B = 6;       // background of unmatched or moved lines of file B
constexpr int16_t ROLE_BACK_MATCHED = 7; // background of matched and added lines

// Table-build selector values of fsTableAction.
constexpr int32_t TABLE_ACTION_BUILD = 3;   // read both files anew and build every table
constexpr int32_t TABLE_ACTION_CLOSING = 4; // the window is closing: building does nothing

// Text
extern char* pchMemBase;                  // file A's bytes, then file B's, each ended by one Ctrl-Z
extern char* pchStartFileB;               // where file B begins inside pchMemBase
extern std::vector<char*> pchAddedBlocks; // text blocks of lines added while editing
extern const char* pchBaseText;           // the base file's bytes while the sides are compared
extern uint64_t ulBaseLength;             // with it (ended by its Ctrl-Z); else null and 0

// Per-line arrays
extern char** pchLine;        // start of each line's text
extern uint32_t* ulLineHash;  // line's hash, once chained its text's bucket; only while building
extern LineIndex* ltLinePair; // partner in the other file, 0 if none; 0..lTotalLines only
extern LineIndex* ltLineNext; // chain of equal hashes while matching, then the composite list
extern LineIndex* ltLinePrev; // the same, backwards
extern int16_t* usLineCol;    // foreground colour role
extern int16_t* usBackCol;    // background colour role
extern uint8_t* fFlag;        // FLAG_MARKED | FLAG_EXCLUDED
extern LineIndex* HashTable;  // hash buckets (2 * lTotalLines of them) while lines are chained

// Counters and state
extern int32_t lNumLines[3];            // lines of file A, file B and the composite list
extern int32_t lTotalLines;             // lNumLines[FILE_A] + lNumLines[FILE_B]
extern LineIndex ltFreeIndex;           // next line index to give out
extern uint64_t ulCompositeLength;      // size of all text blocks; no composite text is longer
extern int32_t lExcluded;               // composite lines with the excluded bit
extern uint32_t ulExcludedMarked;       // marked lines that are excluded
extern uint32_t ulIncludedMarked;       // marked lines that are included
extern int32_t lMaxLength;              // widest line a view shows, in columns, + the prefix
extern int32_t lMaxLines;               // the larger of the two file line counts
extern bool fCompositeChanged;          // the composite has unsaved changes
extern bool fTablesValid;               // the tables are complete and may be used
extern bool fWritten;                   // the composite has been written at least once
extern bool fEndsWithCtrlZ;             // file A or B had a Ctrl-Z; the saved file ends in one
extern int32_t fsTableAction;           // TABLE_ACTION_BUILD or TABLE_ACTION_CLOSING
extern char pWriteLine[kWriteLineSize]; // display line being rendered, or a build's failure text
extern std::string files[3];            // file names by FileNumber
extern std::string titles[3];           // display titles by FileNumber
extern bool fNoLogo;                    // -nologo was given
extern bool fReplace;                   // -replace was given
extern std::string baseFile;            // -base: the common ancestor of file A and file B, or empty
extern bool fAuto;                      // -auto: save without a window when nothing conflicts

// Bytes from the start of line `lt` to the start of the next line of the same file, when both lie
// in the text block in that order; -1 for the last line of a file, for added lines and for any
// line whose text was moved. The span holds the line's text and line end, unless its text now
// ends earlier; callers that need the exact end still look for it, but only inside the span.
// While the sides are compared with the base, the base's lines (one buffer, in order) have spans
// as well. With no text known (tables released, or made by hand) the line table is not read.
inline int64_t LineSpan(LineIndex lt) {
    if (lt < 1 || lt >= lTotalLines || lt == lNumLines[FILE_A] || (!pchMemBase && !pchBaseText))
        return -1;
    const auto start = reinterpret_cast<uintptr_t>(pchLine[lt]);
    const auto next = reinterpret_cast<uintptr_t>(pchLine[lt + 1]);
    if (next <= start)
        return -1;
    const auto inBlock = [start, next](const char* block, uint64_t length) {
        const auto first = reinterpret_cast<uintptr_t>(block);
        return block != nullptr && start >= first && next <= first + length;
    };
    if (inBlock(pchMemBase, ulCompositeLength) || inBlock(pchBaseText, ulBaseLength))
        return static_cast<int64_t>(next - start);
    return -1;
}

// Bytes that may be read from p on: to the end of the text block or of the base, 0 elsewhere.
inline int64_t ReadableBytes(const char* p) {
    const auto at = reinterpret_cast<uintptr_t>(p);
    const auto within = [at](const char* block, uint64_t length) -> int64_t {
        const auto first = reinterpret_cast<uintptr_t>(block);
        return block != nullptr && at >= first && at < first + length
                   ? static_cast<int64_t>(first + length - at)
                   : 0;
    };
    const int64_t inText = within(pchMemBase, ulCompositeLength);
    return inText != 0 ? inText : within(pchBaseText, ulBaseLength);
}

// Places a line number takes in a view: five, or as many digits as the longer file's line count
// has (1,000,000 lines: seven).
int32_t LineNumberWidth();

// Copies `text` into pWriteLine, cut to fit and zero-terminated.
void SetWriteLine(const std::string& text);
