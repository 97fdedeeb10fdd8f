// Whether two lines are the same for the comparison.
//
// A line's hash sums its first 512 counted bytes times fixed multipliers, and that sum is easy to
// make collide: the multipliers obey ulRandom[k + 1] = 5 * ulRandom[k] + ulRandom[0], so
// "x = 11 + 60" and "x = 60 + 11", or "a line 11" and "b line 60", hash alike, and so do any two
// lines that differ only after their first 512 counted bytes. Pairing such lines would put one
// file's text in the composite in place of the other's. So lines of equal hash are also compared
// byte by byte, to their ends, under the same rules that decide which bytes count for the hash.
#pragma once
#include "merge/engine/LineTables.h"

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// True when lines x and y have the same counted bytes under the current options: carriage
// returns never count, leading blanks are skipped under "ignore leading blanks", blanks do not
// count under "ignore all blanks", trailing blanks do not count under "ignore trailing blanks",
// letters fold to lower case unless the comparison is case-sensitive. Every counted byte of both
// lines takes part. Reads pchLine only.
bool IdenticalText(LineIndex x, LineIndex y);

// True when lines x and y have the same bytes, up to and including their line ends: the same
// line under any options. (A last line without a line end differs from the line with one.)
bool IdenticalBytes(LineIndex x, LineIndex y);

// A digest of the counted bytes of line lt that follow its first 512 (those its hash leaves out),
// under the same rules: two lines that IdenticalText finds the same have the same digest, and a
// line with no more than 512 counted bytes has 0. Lines that share their first 512 counted bytes
// and differ after them thus still fall apart when looked up by hash and digest. Reads pchLine
// only; looks at the bytes of a line only when it may be longer than 512 bytes.
uint32_t TailDigest(LineIndex lt);

// A digest of all the counted bytes of line lt under the same rules: two lines that IdenticalText
// finds the same have the same digest. Reads the whole line.
uint32_t TextDigest(LineIndex lt);

// True when the `span` bytes at x and y, each inside the text block or the base, are the same: up
// to 64 bytes that lie at least 64 bytes before the end of their buffer are compared 16 at a time,
// the bytes after the span left out; others by memcmp.
inline bool SameSpanBytes(const char* x, const char* y, int64_t span) {
#ifdef __SSE2__
    if (span <= 64 && ReadableBytes(x) >= 64 && ReadableBytes(y) >= 64) {
        uint64_t equal = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + 16 * k));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + 16 * k));
            equal |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)))}
                     << (16 * k);
        }
        const uint64_t inSpan = span == 64 ? ~uint64_t{0} : (uint64_t{1} << span) - 1;
        return (~equal & inSpan) == 0;
    }
#endif
    return std::memcmp(x, y, static_cast<size_t>(span)) == 0;
}
