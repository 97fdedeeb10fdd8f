// The text view's font from the options' face name and point size.
#pragma once
#include "merge/engine/UserOptions.h"

#include <QFont>

// A fixed-width font with face `szFacename` at `sPointSize` points. An empty or unknown face
// gives the system's fixed-width font, a point size of 0 (or less) its default size.
QFont DisplayFont(const userOptions& options);

// Stores `font` in the options: its family as the face name, cut to 59 bytes at a character
// boundary and zero-terminated, and its point size rounded to a whole number (0 for a font sized
// in pixels).
void StoreDisplayFont(const QFont& font, userOptions& options);
