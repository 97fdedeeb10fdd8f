// The characters that differ inside a pair of changed lines, and whether the two lines are alike
// enough to be called one line changed.
//
// The texts are compared as the views draw them: character by character (a character of a text
// drawn as UTF-8 is its code point; a text that is not valid UTF-8 is drawn as Latin-1, one byte
// per character), under the comparison options: the capitals A to Z count as small letters unless
// the comparison is case-sensitive, and blanks that the options ignore take no part, so they are
// never marked. The texts are first compared word by word (a word is a run of letters, digits, '_'
// and characters beyond ASCII; a run of blanks and each other character count as words of their
// own), then each stretch of changed words is compared character by character, and its character
// differences are kept when at least two thirds of its characters (both sides together) are
// common; otherwise its changed words are marked whole, which reads better than scattered letters.
//
// Example: "int total = 1;" and "int count = 1;" mark "total" and "count" whole (they share only
// "o" and "t"); "colour = 1;" and "color = 1;" mark the "u" alone.
//
// Cost: O((n + m) * d) for texts of n and m characters with d differences, with d at most
// kMaxEdits in each of the two steps. A text longer than kMaxComparedBytes is not compared
// character by character: only the bytes its start and its end have in common with the other
// text are found, and everything between them is marked as changed, as one stretch.
#pragma once
#include "merge/engine/CountingRules.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Texts longer than this (in bytes) are not compared character by character.
constexpr std::size_t kMaxComparedBytes = 4096;
// At most this many words, or characters in one stretch, are inserted or deleted in one
// comparison; past it the stretch is marked whole.
constexpr int32_t kMaxEdits = 256;

// A line's text as it is drawn: its bytes up to its first CR, LF or Ctrl-Z (past a UTF-8 byte
// order mark), and whether they are drawn decoded as UTF-8 (they are then valid UTF-8) or as
// Latin-1 (LineColumns).
struct DrawnText {
    std::string_view bytes;
    bool utf8;
};

// Bytes [begin, end) of a drawn text.
struct ByteRun {
    uint32_t begin;
    uint32_t end;
    bool operator==(const ByteRun&) const = default;
};

struct InnerDifferences {
    // At least half of the characters of both texts together are common: with c characters
    // common to both and n and m compared in each, 4c >= n + m. Two texts with nothing compared
    // are alike.
    bool alike = false;
    // For each text: the bytes of its characters that differ, in order; characters next to each
    // other make one run.
    std::vector<ByteRun> runs[2];
};

// Compares `a` with `b` under `rules`.
InnerDifferences CompareTexts(DrawnText a, DrawnText b, const CountingRules& rules);
