// The options record in the user's profile: "Options" under "VXMERGE2", the 96-byte image.
#pragma once

// Reads "Options" under "VXMERGE2" over uoUserOptions and brings hand-edited values within
// range (NormaliseStoredOptions); a stored value that is not exactly 96 bytes long is ignored and
// the current values stay. A stored face without fixed-width characters is replaced by the
// system's fixed-width font (ReplaceProportionalFace). Traces every field.
void ReadUserOptions();
// Adds or replaces "Options" under "VXMERGE2" with the image of uoUserOptions.
void WriteUserOptions();
