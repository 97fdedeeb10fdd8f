// The text view's font from the options' face name and point size.
#pragma once
#include "merge/engine/UserOptions.h"

#include <QFont>

// A fixed-width font with face `szFacename` at `sPointSize` points. An empty or unknown face
// gives the system's fixed-width font, a point size of 0 (or less) its default size.
QFont DisplayFont(const userOptions& options);
