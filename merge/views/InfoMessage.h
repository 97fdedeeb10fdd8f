// What the information area says about a line: a numbered message of the catalog and its inserts.
#pragma once
#include "merge/engine/LineTables.h"

#include <string>
#include <vector>

struct InfoMessage {
    int number = 0;                   // catalog message 9 to 15 or 18 to 24; 0 for nothing to say
    std::vector<std::string> inserts; // decimal line numbers, in the order of the message's places
    int32_t conflict = 0;             // the open conflict the line belongs to, 0 for none
    int32_t conflicts = 0;            // the conflicts of the comparison, open or not
    bool operator==(const InfoMessage&) const = default;
};

// The message that describes line `lt` in the file shown (`file`), chosen by its background and
// foreground roles:
//   matched background, unmatched foreground  -> 9  (added or pasted line; no partner)
//   matched background, matched foreground    -> 10 (A number, B number), 11 in the file B view
//                                                   (B number, A number)
//   file A background                          -> 12 (unique: A number) or 14 (moved: A, B);
//                                                 18 (A, B) for a changed line (ChangedLines.h)
//                                                 while differences inside lines are shown
//   file B background                          -> 13 (unique: B number) or 15 (moved: B, A);
//                                                 19 (B, A) for a changed line
// A line index of file B is shown as its number within file B. Number 0 for lt 0 (no line).
// A unique line whose other file has no lines gets 22 (A number) or 23 (B number) instead of 12
// or 13.
// A line of an open conflict also names the conflict and their count.
InfoMessage ChooseInfoMessage(LineIndex lt);

// The message for a view that displays no line: 20 (file A has no lines) or 21 (file B) in the view
// of that file, 24 in the composite when neither file has lines; otherwise number 0.
InfoMessage NoLineMessage();
