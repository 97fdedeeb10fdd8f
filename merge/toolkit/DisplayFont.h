// The text view's font from the stored face name and point size, and back, and the font dialog
// that chooses it.
#pragma once
#include <QFont>

#include <cstdint>

class QFontDialog;

constexpr int kFaceNameSize = 60; // bytes of a stored face name, its terminating zero included

// A fixed-width font with face `szFacename` (need not be terminated) at `sPointSize` points, at
// most kMaxPointSize. An empty or unknown face, or one whose characters are not all of one width,
// gives the system's fixed-width font; a point size of 0 (or less) its default size.
QFont DisplayFont(const char (&szFacename)[kFaceNameSize], int16_t sPointSize);

// Stores `font`: its family as the face name, cut to 59 bytes at a character boundary and
// zero-filled, and its point size rounded to a whole number, at most kMaxPointSize (0 for a font
// sized in pixels).
void StoreDisplayFont(const QFont& font, char (&szFacename)[kFaceNameSize], int16_t& sPointSize);

// Empties (zero-fills) a stored face that names an installed family whose characters are not all
// of one width, such as a locale's fallback face or a hand-edited one: the record then holds the
// system's fixed-width font. An empty face, a fixed-width one and one that is not installed (it
// may be again) stay.
void ReplaceProportionalFace(char (&szFacename)[kFaceNameSize]);

// Sets up `dialog` to choose the display font: fixed-width families only, listed so from the
// start, with `current`'s family shown in its regular style; choosing another family in the
// dialog selects that family's regular style too, not its first style (which may be oblique).
void PrepareDisplayFontDialog(QFontDialog& dialog, const QFont& current);
