#include "merge/engine/LineIdentity.h"

#include "merge/frame/UserOptions.h"

#include <cstring>

namespace {
constexpr int kCountedBytes = 512;

inline bool isBlank(int c) {
    return c >= 0 && c <= 0x20;
}

// The counted bytes of one line, one at a time; -1 after the last.
class CountedBytes {
  public:
    CountedBytes(const char* line, bool fLeading, bool fAll, bool fCase)
        : p_(reinterpret_cast<const unsigned char*>(line)), fAll_(fAll), fCase_(fCase) {
        if (fLeading)
            while (isBlank(*p_) && *p_ != '\n' && *p_ != CTRL_Z)
                ++p_;
    }

    int next() {
        while (!ended_ && counted_ < kCountedBytes) {
            const unsigned char c = *p_;
            if (c == CTRL_Z)
                break;
            ++p_;
            ended_ = c == '\n';
            if (c == '\r' || (fAll_ && isBlank(c)))
                continue;
            ++counted_;
            return !fCase_ && c >= 'A' && c <= 'Z' ? c + 0x20 : c;
        }
        return -1;
    }

    // True when `c` and every byte after it are blanks (or there are none).
    bool restIsBlank(int c) {
        for (; c != -1; c = next())
            if (!isBlank(c))
                return false;
        return true;
    }

  private:
    const unsigned char* p_;
    bool fAll_, fCase_;
    bool ended_ = false;
    int counted_ = 0;
};

// Same raw bytes up to and including the line end: the same line under any options.
bool sameRawLine(const char* x, const char* y) {
    for (;; ++x, ++y) {
        if (*x != *y)
            return false;
        if (*x == '\n' || *x == CTRL_Z)
            return true;
    }
}
} // namespace

bool IdenticalText(LineIndex x, LineIndex y) {
    const int64_t span = LineSpan(x);
    if (span > 0 && span == LineSpan(y)) {
        if (std::memcmp(pchLine[x], pchLine[y], static_cast<size_t>(span)) == 0)
            return true;
    } else if (sameRawLine(pchLine[x], pchLine[y])) {
        return true;
    }
    const bool fLeading = uoUserOptions.fIgnoreLeadingBlanks == 1;
    const bool fTrailing = uoUserOptions.fIgnoreTrailingBlanks != 0;
    const bool fAll = uoUserOptions.fIgnoreAllBlanks != 0;
    const bool fCase = uoUserOptions.fCaseSensitive != 0;
    CountedBytes a(pchLine[x], fLeading, fAll, fCase);
    CountedBytes b(pchLine[y], fLeading, fAll, fCase);
    for (;;) {
        const int ca = a.next();
        const int cb = b.next();
        if (ca != cb) // from here on only trailing blanks may differ
            return fTrailing && !fAll && a.restIsBlank(ca) && b.restIsBlank(cb);
        if (ca == -1)
            return true;
    }
}
