#include "merge/engine/LineIdentity.h"

#include "merge/engine/CountingRules.h"

#include <cstring>

namespace {
// The counted bytes of one line, one at a time; -1 after the last.
class CountedBytes {
  public:
    CountedBytes(const char* line, const CountingRules& rules)
        : p_(rules.skipLeadingBlanks(reinterpret_cast<const unsigned char*>(line))),
          fAll_(rules.fAll), fCase_(rules.fCase) {}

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
            return folded(c, fCase_);
        }
        return -1;
    }

    // True when `c` and every byte after it are blanks (or there are none).
    bool restIsBlank(int c) {
        for (; c != -1; c = next())
            if (!isBlank(static_cast<unsigned char>(c)))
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
    const CountingRules rules = CountingRules::FromOptions();
    CountedBytes a(pchLine[x], rules);
    CountedBytes b(pchLine[y], rules);
    for (;;) {
        const int ca = a.next();
        const int cb = b.next();
        if (ca != cb) // from here on only trailing blanks may differ
            return rules.fTrailing && !rules.fAll && a.restIsBlank(ca) && b.restIsBlank(cb);
        if (ca == -1)
            return true;
    }
}
