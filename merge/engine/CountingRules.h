// Which bytes of a line count when lines are compared, shared by the hash and by the byte-wise
// comparison of lines whose hashes are equal: both must apply exactly the same rules.
#pragma once
#include "merge/engine/LineTables.h"
#include "merge/engine/UserOptions.h"

// Only this many counted bytes of a line take part in its hash; the byte-wise comparison reads
// them all.
constexpr int kCountedBytes = 512;

// A blank is any byte from 0x00 to 0x20: space, tab, CR, LF and the other control bytes.
inline bool isBlank(unsigned char c) {
    return c <= 0x20;
}

// Unless the comparison is case-sensitive, the 26 ASCII capitals count as small letters.
inline unsigned char folded(unsigned char c, bool fCase) {
    return !fCase && c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 0x20) : c;
}

// The comparison options as the rules read them.
struct CountingRules {
    bool fLeading;  // leading blanks are skipped (only when the option is exactly 1)
    bool fTrailing; // trailing blanks do not count
    bool fAll;      // no blank counts
    bool fCase;     // capitals and small letters differ

    static CountingRules FromOptions() {
        return {uoUserOptions.fIgnoreLeadingBlanks == 1, uoUserOptions.fIgnoreTrailingBlanks != 0,
                uoUserOptions.fIgnoreAllBlanks != 0, uoUserOptions.fCaseSensitive != 0};
    }

    // Where the counting of a line starting at pch begins.
    const unsigned char* skipLeadingBlanks(const unsigned char* pch) const {
        if (fLeading)
            while (isBlank(*pch) && *pch != '\n' && *pch != CTRL_Z)
                ++pch;
        return pch;
    }
};
