#include "merge/toolkit/LineColumns.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char CTRL_Z = 0x1A;

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// End of the text at pch: its first CR, LF or Ctrl-Z. Inside a known span the line ends in its
// last byte, an LF (a CR before it is part of the line end), so only CR and Ctrl-Z are looked for,
// with memchr; without a span byte by byte.
const char* textEnd(const char* pch, int64_t span) {
    if (span <= 0) {
        while (*pch != CR && *pch != LF && *pch != CTRL_Z)
            ++pch;
        return pch;
    }
    const char* end = pch + span;
    if (end[-1] == LF)
        --end;
    for (char stop : {CR, CTRL_Z, LF})
        if (const void* found = std::memchr(pch, stop, static_cast<size_t>(end - pch)))
            end = static_cast<const char*>(found);
    return end;
}
} // namespace

// Second bytes allowed after the lead bytes that restrict them: E0 (no overlong form), ED (no
// surrogate), F0 (no overlong form) and F4 (nothing above U+10FFFF).
bool IsValidUtf8(const char* first, const char* last) {
    const auto* p = reinterpret_cast<const unsigned char*>(first);
    const auto* end = reinterpret_cast<const unsigned char*>(last);
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int length;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (end - p < length || p[1] < low || p[1] > high)
            return false;
        for (int k = 2; k < length; ++k)
            if (!isContinuation(p[k]))
                return false;
        p += length;
    }
    return true;
}

int64_t PlainColumns(const char* pch, int64_t span, int64_t tab) {
    if (span <= 0 || pch[span - 1] != LF)
        return -1;
    const int64_t length = span - 1;
    int64_t tabs = 0;
    int64_t k = 0;
#ifdef __SSE2__
    // Sixteen bytes at a time while that many of the line are left: the loads stay inside the line,
    // whose text may end its buffer.
    const __m128i cr = _mm_set1_epi8(CR), lf = _mm_set1_epi8(LF), ctrlZ = _mm_set1_epi8(CTRL_Z);
    const __m128i tabByte = _mm_set1_epi8('\t');
    for (; length - k >= 16; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pch + k));
        const __m128i stops = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, ctrlZ));
        // The sign bit of each byte marks a byte above 0x7F.
        if (_mm_movemask_epi8(_mm_or_si128(stops, v)) != 0)
            return -1;
        tabs += __builtin_popcount(
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, tabByte))));
    }
#endif
    for (; k < length; ++k) {
        const auto c = static_cast<unsigned char>(pch[k]);
        if (c >= 0x80 || c == CR || c == LF || c == CTRL_Z)
            return -1;
        tabs += c == '\t';
    }
    return length - tabs + tabs * std::max<int64_t>(tab, 0);
}

// One pass that the compiler vectorises finds whether the text is plain ASCII and counts its tabs;
// only text with other bytes is checked as UTF-8 and counted character by character.
LineColumns::LineColumns(const char* pch, int64_t span, int64_t tab)
    : first_(pch), last_(textEnd(pch, span)), tab_(std::max<int64_t>(tab, 0)) {
    const auto* p = reinterpret_cast<const unsigned char*>(first_);
    const size_t length = static_cast<size_t>(last_ - first_);
    unsigned char high = 0;
    size_t tabs = 0;
    for (size_t k = 0; k < length; ++k) {
        high |= p[k];
        tabs += p[k] == '\t';
    }
    fUtf8_ = high < 0x80 || IsValidUtf8(first_, last_);
    if (fUtf8_ && length >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        first_ += 3;
    fOneByte_ = high < 0x80 || !fUtf8_;
    fTabs_ = tabs != 0;
    int64_t characters = last_ - first_;
    if (fUtf8_ && high >= 0x80)
        characters = std::count_if(
            first_, last_, [](char c) { return !isContinuation(static_cast<unsigned char>(c)); });
    columns_ = characters - static_cast<int64_t>(tabs) + static_cast<int64_t>(tabs) * tab_;
}

int LineColumns::lengthOf(const char* pch) const {
    if (!fUtf8_)
        return 1;
    const auto c = static_cast<unsigned char>(*pch);
    return c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
}

// Text of one byte per character is crossed from tab to tab: a paint asks for the columns at the
// end of a long line on every row, and costs the tabs before them rather than the bytes.
LineColumns::Position LineColumns::at(int64_t column) const {
    column = std::max<int64_t>(column, 1);
    if (column > columns_)
        return {last_, columns_ + 1};
    if (fOneByte_ && !fTabs_)
        return {first_ + (column - 1), column};
    if (fOneByte_) {
        const char* pch = first_;
        int64_t start = 1;
        for (;;) {
            const void* tab = std::memchr(pch, '\t', static_cast<size_t>(last_ - pch));
            const char* run = tab ? static_cast<const char*>(tab) : last_;
            if (column < start + (run - pch))
                return {pch + (column - start), column};
            start += run - pch;
            if (column < start + tab_)
                return {run, start};
            start += tab_;
            pch = run + 1;
        }
    }
    const char* pch = first_;
    int64_t start = 1;
    for (;;) {
        const int64_t width = columnsOf(pch);
        if (column < start + width)
            return {pch, start};
        start += width;
        pch += lengthOf(pch);
    }
}
