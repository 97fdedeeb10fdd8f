// The text view's font from the stored face name and point size, and back.
#pragma once
#include <QFont>

#include <cstdint>

constexpr int kFaceNameSize = 60; // bytes of a stored face name, its terminating zero included

// A fixed-width font with face `szFacename` (need not be terminated) at `sPointSize` points. An
// empty or unknown face gives the system's fixed-width font, a point size of 0 (or less) its
// default size.
QFont DisplayFont(const char (&szFacename)[kFaceNameSize], int16_t sPointSize);

// Stores `font`: its family as the face name, cut to 59 bytes at a character boundary and
// zero-filled, and its point size rounded to a whole number (0 for a font sized in pixels).
void StoreDisplayFont(const QFont& font, char (&szFacename)[kFaceNameSize], int16_t& sPointSize);
