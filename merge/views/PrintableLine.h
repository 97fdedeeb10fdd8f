// The display line of one line of the tables: what a row of the text view shows, column by column.
//
// Its columns, counted from 0: the line number right-aligned in LineNumberWidth() places (five,
// more for files past 99,999 lines) when line numbers are shown (the number within its file, 0 for
// added lines); the mark column ('*' for a marked line in the composite view, else blank); the
// exclusion column ('X' for an excluded line in the composite view, else the separator, '|' or 0xB3
// on a double-byte code page); then the columns of the line's text as LineColumns counts them, so
// that text column k (1-based) is display column PrintablePrefixLength() + k - 1. Lines are shown
// whole, however long.
#pragma once
#include "merge/engine/LineTables.h"
#include "merge/toolkit/ColourCodes.h"

#include <cstdint>

constexpr int64_t kAllColumns = INT64_MAX;

// What PrintableLine wrote of the text, beyond its length.
struct PrintedText {
    bool fUtf8;       // the text is drawn decoded as UTF-8 (else as Latin-1)
    int64_t lNextCol; // first text column not written, 0 when the text ended
};

// Writes the prefix of `ltIndex`'s display line into pWriteLine, then its text from text column
// lColPos on, lColumns columns at most: each tab column as a blank, each character with all its
// bytes. It stops early, at a character boundary, when pWriteLine is full. Zero-terminates and
// returns the number of bytes written; stores the line's foreground and background colour codes
// through plColour and plBackCol (the foreground of a line in an open conflict is the conflict
// colour), and when pPrinted is given, what was written of the text.
int32_t PrintableLine(LineIndex ltIndex, int64_t lColPos, ColourCode* plColour,
                      ColourCode* plBackCol, int64_t lColumns = kAllColumns,
                      PrintedText* pPrinted = nullptr);

// Columns of the prefix (line number, mark and exclusion columns) under the current options.
int32_t PrintablePrefixLength();
