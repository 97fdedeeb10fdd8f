// Three-way merge cases made from generated source-like text: a base file and two sides, each
// made from the base by the edits people make (lines inserted, deleted, changed, a block moved),
// on one side, on the other, on both apart, on both at the same place, and the same edit on both.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct MergeCase {
    std::string name;
    std::string base, ours, theirs;
    // What the edits were made to be: a clean merge, or one where both sides changed one place
    // differently. Random edits may be either.
    enum Kind { Clean, Conflicting, Either } kind;
};

// `lines` lines of C-like code: indentation, braces, declarations, calls, comments and blank
// lines, so that some lines repeat as they do in real code.
std::string SourceLike(int lines, uint32_t seed);

// The corpus: `perKind` cases of each kind of edit, each from its own seed.
std::vector<MergeCase> MergeCorpus(int perKind);

// `count` cases of random edits anywhere on both sides (lines inserted, deleted, changed, blank
// lines added, short blocks moved), which may touch each other or not.
std::vector<MergeCase> RandomEditCorpus(int count);
