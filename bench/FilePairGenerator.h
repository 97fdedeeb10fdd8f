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

// A file of `lines` source-like lines: indentation, declarations, calls, conditions, comments,
// string literals, blank lines and braces, with identifiers and words from a vocabulary of
// thousands of words (the common ones more often), so that blank lines, braces and a few short
// statements repeat as in real code and most other lines do not.
std::string SourceLikeFile(int lines, uint32_t seed);

// File B from file A: about one edit every 40 lines: changing one line (40 % of the edits),
// inserting 1-5 new lines (25 %), deleting 1-5 lines (25 %) or moving a block of 10-40 lines 200
// lines down (10 %). Linear in the size of the file.
std::string EditedCopy(const std::string& a, uint32_t seed);

// The standard set, up to `mostLines` lines in total for each pair: edited pairs of about 2,000,
// 20,000, 65,000, 200,000, 1,000,000 and 2,000,000 lines in total (the last two files of a
// million lines), an identical and a completely different pair of 65,000, 200,000 and 1,000,000
// lines. Named "edited-65k", "identical-1M" and so on.
std::vector<FilePair> StandardFilePairs(int mostLines = 2000000);

// A pair of SQL dumps of about `lines` lines in total: INSERT lines of about 800 bytes whose first
// 600 bytes, the column list, are the same in every line; file B is an edited copy of file A.
// Every line shares the part of it that a line's hash reads with every other line.
FilePair SqlInsertPair(int lines);

// A pair of about `lines` lines in total, each a word and a number below `lines`, file B an
// edited copy of file A: many texts whose hashes are alike, as numbered lines have. Named
// "numbered-1M" and so on.
FilePair NumberedPair(int lines);

// A pair of about `lines` lines in total whose file B is file A with `changes` lines changed (each
// one given a comment at its end), nothing else: the matched blocks between the changed lines are
// all of one length when `growing` is false; when it is true they grow from the first to the last,
// the k-th about k times as long as the first, so that the longest block of every stretch of the
// files lies at its end. Named "even-changes-2M", "growing-changes-2M" and so on.
FilePair ChangedLinesPair(int lines, int changes, bool growing);

// Three versions of one file for a merge: the base, and two sides each edited from it by
// EditedCopy with its own seed.
struct FileSet {
    std::string name;
    std::string base, a, b;
};

// Merges whose two sides hold about 2,000, 20,000 and 65,000 lines together (never more than
// 65,000), like the edited standard pairs.
std::vector<FileSet> ThreeWayFileSets();

// Number of line feeds in `text`.
int CountLines(const std::string& text);
