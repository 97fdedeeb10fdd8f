// The options in the user's profile, under "VXMERGE2": "Options", the 96-byte image of the
// record, and beside it "InnerDifferences", "1" or "0" as text (fShowInnerDifferences).
#pragma once

// Reads "Options" under "VXMERGE2" over uoUserOptions and brings hand-edited values within
// range (NormaliseStoredOptions); a stored value that is not exactly 96 bytes long is ignored and
// the current values stay. A stored face without fixed-width characters is replaced by the
// system's fixed-width font (ReplaceProportionalFace). Traces every field. Then reads
// "InnerDifferences": "0" turns differences inside lines off, any other value on; without the key
// the setting stays as it is.
void ReadUserOptions();
// Adds or replaces "Options" under "VXMERGE2" with the image of uoUserOptions, and
// "InnerDifferences" with the setting.
void WriteUserOptions();
