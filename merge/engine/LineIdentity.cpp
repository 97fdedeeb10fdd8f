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
        if (SameSpanBytes(pchLine[x], pchLine[y], span))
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
namespace {
// A digest of a sequence of bytes, eight at a time, the words dealt in turn to four digests that
// do not wait for each other: the same value however the sequence is handed in, whole runs or one
// byte at a time; 0 for no bytes.
class WordDigest {
  public:
    void add(unsigned char c) {
        word_ |= uint64_t{c} << (8 * (count_ % 8));
        if (++count_ % 8 == 0) {
            mix(word_, (count_ / 8 - 1) % kLanes);
            word_ = 0;
        }
    }
    void add(const unsigned char* p, size_t n) {
        for (; (count_ % (8 * kLanes)) != 0 && n != 0; --n)
            add(*p++);
        for (; n >= 8 * kLanes; p += 8 * kLanes, n -= 8 * kLanes, count_ += 8 * kLanes)
            for (int lane = 0; lane < kLanes; ++lane)
                mix(load(p + 8 * lane), lane);
        for (; n != 0; --n)
            add(*p++);
    }
    uint32_t value() const {
        if (count_ == 0)
            return 0;
        uint64_t d = digest_[0];
        for (int lane = 1; lane < kLanes; ++lane)
            d = mixed(d, digest_[lane]);
        d = mixed(mixed(d, word_), count_);
        return static_cast<uint32_t>(d ^ (d >> 32));
    }

  private:
    static constexpr int kLanes = 4;
    static uint64_t load(const unsigned char* p) {
        uint64_t word = 0;
        for (int k = 0; k < 8; ++k) // one load where the processor is little-endian
            word |= uint64_t{p[k]} << (8 * k);
        return word;
    }
    static uint64_t mixed(uint64_t d, uint64_t word) {
        d = (d ^ word) * 0x9E3779B97F4A7C15u;
        return d ^ (d >> 32);
    }
    void mix(uint64_t word, uint64_t lane) { digest_[lane] = mixed(digest_[lane], word); }

    uint64_t digest_[kLanes] = {0x243F6A8885A308D3u, 0x13198A2E03707344u, 0xA4093822299F31D0u,
                                0x082EFA98EC4E6C89u};
    uint64_t word_ = 0; // the bytes after the last whole word
    uint64_t count_ = 0;
};

// The bytes of the line at pch when it is plain for the rules: it lies in a known span that ends
// in its line feed, holds no other line feed, no Ctrl-Z and no carriage return, and no blank is
// ignored but leading ones. Then its counted bytes are its bytes from `first` on, as they stand;
// null otherwise.
const char* plainLineEnd(const char* pch, int64_t span, const CountingRules& rules,
                         const char** first) {
    if (span <= 0 || rules.fAll || pch[span - 1] != '\n')
        return nullptr;
    const auto n = static_cast<size_t>(span);
    if (std::memchr(pch, '\n', n - 1) || std::memchr(pch, CTRL_Z, n) || std::memchr(pch, '\r', n))
        return nullptr;
    *first = reinterpret_cast<const char*>(
        rules.skipLeadingBlanks(reinterpret_cast<const unsigned char*>(pch)));
    return pch + span;
}
} // namespace

namespace {
// A digest of the counted bytes of line lt after the first `skip` of them; `span` is the line's
// bytes where known (LineSpan, or shortLineLength for a line of at most 512 bytes), else -1.
uint32_t countedDigest(LineIndex lt, int64_t span, int skip) {
    const CountingRules rules = CountingRules::FromOptions();
    const bool trailingCount = !rules.fTrailing || rules.fAll;
    WordDigest digest;
    const char* first = nullptr;
    if (const char* end = plainLineEnd(pchLine[lt], span, rules, &first)) {
        // The usual line: the bytes after its first `skip` counted ones, under "ignore trailing
        // blanks" those up to the last non-blank, folded unless case counts.
        const auto* rest = reinterpret_cast<const unsigned char*>(first) + skip;
        const auto* stop = reinterpret_cast<const unsigned char*>(end);
        if (stop <= rest)
            return 0;
        if (!trailingCount)
            while (stop > rest && isBlank(stop[-1]))
                --stop;
        if (rules.fCase) {
            digest.add(rest, static_cast<size_t>(stop - rest));
        } else {
            for (const unsigned char* p = rest; p != stop; ++p)
                digest.add(folded(*p, false));
        }
        return digest.value();
    }
    // Any other: its counted bytes one at a time, those after the first `skip`, under "ignore
    // trailing blanks" up to the last non-blank.
    auto skipCounted = [&](CountedBytes& bytes) {
        for (int counted = 0; counted < skip && bytes.next() != -1;)
            ++counted;
    };
    int64_t keep = 0;
    {
        CountedBytes bytes(pchLine[lt], rules);
        skipCounted(bytes);
        int64_t n = 0;
        for (int c; (c = bytes.next()) != -1;) {
            ++n;
            if (trailingCount || !isBlank(static_cast<unsigned char>(c)))
                keep = n;
        }
    }
    CountedBytes bytes(pchLine[lt], rules);
    skipCounted(bytes);
    for (int64_t n = 0; n < keep; ++n)
        digest.add(static_cast<unsigned char>(bytes.next()));
    return digest.value();
}
} // namespace

uint32_t TailDigest(LineIndex lt) {
    // A line of at most 512 bytes has no more counted ones. Outside the text block (a base file's
    // lines) and for the last line of a file, whose span is not known, its end is looked for, no
    // further than that.
    int64_t span = LineSpan(lt);
    if (span < 0)
        span = shortLineLength(pchLine[lt]);
    if (span >= 0 && span <= kCountedBytes)
        return 0;
    return countedDigest(lt, span, kCountedBytes);
}

uint32_t TextDigest(LineIndex lt) {
    int64_t span = LineSpan(lt);
    if (span < 0)
        span = shortLineLength(pchLine[lt]);
    return countedDigest(lt, span, 0);
}
