// Whether two lines are the same for the comparison.
//
// A line's hash sums its counted bytes times fixed multipliers, and that sum is easy to make
// collide: the multipliers obey ulRandom[k + 1] = 5 * ulRandom[k] + ulRandom[0], so "x = 11 + 60"
// and "x = 60 + 11", or "a line 11" and "b line 60", hash alike. Pairing such lines would put one
// file's text in the composite in place of the other's. So lines of equal hash are also compared
// byte by byte, under the same rules that decide which bytes count for the hash.
#pragma once
#include "merge/engine/LineTables.h"

// True when lines x and y have the same counted bytes under the current options: carriage
// returns never count, leading blanks are skipped under "ignore leading blanks", blanks do not
// count under "ignore all blanks", trailing blanks do not count under "ignore trailing blanks",
// letters fold to lower case unless the comparison is case-sensitive, and only the first 512
// counted bytes count. Reads pchLine only.
bool IdenticalText(LineIndex x, LineIndex y);
