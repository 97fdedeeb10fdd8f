// Changed lines: a unique line of file A and a unique line of file B that stand for one line
// changed, and what differs inside them.
//
// Where, between two matched lines, the composite holds unique lines of file A and unique lines
// of file B, they are paired in order: the first unique line of file A there with the first of
// file B, the second with the second, and so on; moved lines among them take no part. A pair
// whose texts are alike (InnerDifferences.h) is a changed line; any other pair, and a line left
// over, stays a unique line.
//
// Example: between two matched lines the composite holds a1 a2 a3 (unique in file A) and b1 b2
// (unique in file B). a1 is paired with b1, a2 with b2; a3 has no partner. When a2 and b2 are not
// alike, only a1 and b1 are a changed line.
//
// The pairing in order is made with the tables, in one pass over the composite list. Whether a
// pair is alike, and where it differs, is found only for the lines that are asked about (the rows
// being painted, the current line) and kept until the tables are built again: the cost of a
// paint does not grow with the file. Lines added to the composite are never changed lines.
#pragma once
#include "merge/engine/LineTables.h"

#include <cstdint>
#include <vector>

// Text columns [first, last) of a line, counted from 1 as LineColumns counts them.
struct ColumnRun {
    int64_t first;
    int64_t last;
    bool operator==(const ColumnRun&) const = default;
};

// One side of a changed line.
struct ChangedLine {
    LineIndex partner;              // the line of the other file it is changed from
    std::vector<ColumnRun> columns; // its columns whose characters differ, under the tab width
};

// Pairs the unique lines of the composite list as built, in order, and forgets every comparison
// kept from earlier tables. Needs the composite list and the colour roles; costs one pass and one
// line index a line. Without that memory nothing is paired, silently.
void PairChangedLines();

// Forgets the pairing and the comparisons (the tables are released).
void ForgetChangedLines();

// The unique line of the other file that `lt` is paired with in order, alike or not; 0 when none.
LineIndex PairedInOrder(LineIndex lt);

// `lt` as a changed line: its partner and the columns that differ from it, compared at the first
// ask under the comparison options and kept; the columns follow the current tab width. Null when
// `lt` is not one side of a changed line. The result stays valid until the next call.
const ChangedLine* FindChangedLine(LineIndex lt);
