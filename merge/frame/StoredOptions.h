// The options in the user's profile, under "VXMERGE2": "Options", the 96-byte image of the
// record, and beside it "InnerDifferences", "1" or "0" as text (fShowInnerDifferences), and
// "ConflictColour", the colour code of conflicts as decimal text.
#pragma once
#include "merge/engine/UserOptions.h"

// Reads "Options" under "VXMERGE2" over uoUserOptions and brings hand-edited values within
// range (NormaliseStoredOptions); a stored value that is not exactly 96 bytes long is ignored and
// the current values stay. A stored face without fixed-width characters is replaced by the
// system's fixed-width font (ReplaceProportionalFace). Traces every field. Then reads
// "InnerDifferences": "0" turns differences inside lines off, any other value on; without the key
// the setting stays as it is. "ConflictColour" gives the conflict colour by its low four bits; a
// value that is no number is ignored.
void ReadUserOptions();
// `options` with "Options" read over them as ReadUserOptions reads it (brought within range, a
// value of another length ignored), without the check of the face and without a trace or any
// other effect: the comparison options as the program will have them, before Qt has started.
userOptions StoredUserOptions(userOptions options);
// Adds or replaces "Options" under "VXMERGE2" with the image of uoUserOptions, and
// "InnerDifferences" and "ConflictColour" with theirs.
void WriteUserOptions();
