// Realistic file pairs for measuring the comparison: source-like text for file A, and file B made
// from it by the edits people make (inserted, deleted and changed lines, moved blocks).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct FilePair {
    std::string name; // short label, e.g. "edited-65k"
    std::string a, b; // file contents
};

// A file of `lines` source-like lines (indentation, keywords, identifiers, comments, blank lines
// and braces, so that some lines repeat as they do in real code).
std::string SourceLikeFile(int lines, uint32_t seed);

// File B from file A: about one edit every 40 lines, chosen among inserting 1-5 new lines,
// deleting 1-5 lines, changing one line and moving a block of 10-40 lines elsewhere.
std::string EditedCopy(const std::string& a, uint32_t seed);

// The standard set: edited pairs of about 2,000, 20,000 and 65,000 lines in total, an identical
// pair and a completely different pair of about 65,000 lines.
std::vector<FilePair> StandardFilePairs();

// A pair of SQL dumps of about `lines` lines in total: INSERT lines of about 800 bytes whose first
// 600 bytes, the column list, are the same in every line; file B is an edited copy of file A.
// Every line shares the part of it that a line's hash reads with every other line.
FilePair SqlInsertPair(int lines);

// Number of line feeds in `text`.
int CountLines(const std::string& text);
