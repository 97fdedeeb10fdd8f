// The display line of one line of the tables: what a row of the text view shows.
#pragma once
#include "merge/engine/LineTables.h"
#include "merge/toolkit/ColourCodes.h"

#include <cstdint>

// Longest display line, prefix included.
constexpr int32_t kMaxDisplayLine = 512;

// Writes the display line of `ltIndex` into pWriteLine, zero-terminated, and returns its length:
// the line number in five places ("%5d") when line numbers are shown (the number within its file,
// 0 for added lines); the mark column ('*' for a marked line in the composite view, else blank);
// the exclusion column ('X' for an excluded line in the composite view, else the separator, '|'
// or 0xB3 on a double-byte code page); then the text from column lColPos on, each tab standing for
// exactly cbTab blanks, stopping at CR, LF or Ctrl-Z and at 512 characters in all. Stores the
// line's foreground and background colour codes through plColour and plBackCol, and, when
// ppchRest is given, where the line's text stopped being shown: its CR, LF or Ctrl-Z, or the first
// byte past the 512-character limit.
int32_t PrintableLine(LineIndex ltIndex, int32_t lColPos, ColourCode* plColour,
                      ColourCode* plBackCol, const char** ppchRest = nullptr);

// Length of the prefix (line number, mark and exclusion columns) that PrintableLine writes before
// the text under the current options.
int32_t PrintablePrefixLength();
