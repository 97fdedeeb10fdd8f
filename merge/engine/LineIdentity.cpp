#include "merge/engine/LineIdentity.h"

#include "merge/engine/CountingRules.h"

#include <cstring>

namespace {
// The bytes of the line at pch up to and including its line feed, or up to the Ctrl-Z that ends
// the text, when there are at most kCountedBytes of them; -1 for a longer line. Every text ends in
// a Ctrl-Z, so the search stays inside it.
int64_t shortLineLength(const char* pch) {
    for (int64_t n = 0; n <= kCountedBytes; ++n) {
        if (pch[n] == '\n')
            return n + 1;
        if (pch[n] == CTRL_Z)
            return n;
    }
    return -1;
}

// The counted bytes of one line, one at a time; -1 after the last.
class CountedBytes {
  public:
    CountedBytes(const char* line, const CountingRules& rules)
        : p_(rules.skipLeadingBlanks(reinterpret_cast<const unsigned char*>(line))),
          fAll_(rules.fAll), fCase_(rules.fCase) {}

    int next() {
        while (!ended_) {
            const unsigned char c = *p_;
            if (c == CTRL_Z)
                break;
            ++p_;
            ended_ = c == '\n';
            if (c == '\r' || (fAll_ && isBlank(c)))
                continue;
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

bool IdenticalBytes(LineIndex x, LineIndex y) {
    return sameRawLine(pchLine[x], pchLine[y]);
}

uint32_t TailDigest(LineIndex lt) {
    // A line of at most 512 bytes has no more counted ones. Outside the text block (a base file's
    // lines) and for the last line of a file, whose span is not known, its end is looked for, no
    // further than that.
    int64_t span = LineSpan(lt);
    if (span < 0)
        span = shortLineLength(pchLine[lt]);
    if (span >= 0 && span <= kCountedBytes)
        return 0;
    const CountingRules rules = CountingRules::FromOptions();
    const bool trailingCount = !rules.fTrailing || rules.fAll;
    CountedBytes bytes(pchLine[lt], rules);
    int counted = 0;
    while (counted < kCountedBytes && bytes.next() != -1)
        ++counted;
    // FNV-1a over the rest; under "ignore trailing blanks" the value after the last non-blank.
    uint32_t digest = 0x811C9DC5u, kept = 0;
    for (int c; (c = bytes.next()) != -1;) {
        digest = (digest ^ static_cast<uint32_t>(c)) * 0x01000193u;
        if (trailingCount || !isBlank(static_cast<unsigned char>(c)))
            kept = digest;
    }
    return kept;
}
