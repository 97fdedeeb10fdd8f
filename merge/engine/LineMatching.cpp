// Pairing lines of file A with lines of file B by their hashes, in three passes: unique pairs,
// their expansion into runs of equal neighbours, then the remaining repeated lines in order.
#include "merge/engine/CountingRules.h"
#include "merge/engine/LineIdentity.h"
#include "merge/engine/MergeEngine.h"
#include "merge/toolkit/Trace.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace {
void pair(LineIndex a, LineIndex b) {
    ltLinePair[a] = b;
    ltLinePair[b] = a;
}

// Links `line`'s chain neighbours to each other and clears its own links.
void removeFromChain(LineIndex line) {
    LineIndex prev = ltLinePrev[line];
    LineIndex next = ltLineNext[line];
    if (prev)
        ltLineNext[prev] = next;
    if (next)
        ltLinePrev[next] = prev;
    ltLinePrev[line] = ltLineNext[line] = 0;
}

// The bucket of hash h among d buckets, without a division: h is first spread over all 32 bits
// by a multiplication with an odd constant (the line hashes are sums of products, weak in their
// low bits), then scaled to [0, d) by its high bits (Lemire, "A fast alternative to the modulo
// reduction").
class BucketOf {
  public:
    explicit BucketOf(uint32_t d) : d_(d) {}
    uint32_t operator()(uint32_t h) const {
        const uint32_t spread = h * 0x9E3779B1u;
        return static_cast<uint32_t>((uint64_t{spread} * d_) >> 32);
    }

  private:
    uint32_t d_;
};

// Lines x and y are the same line: the same bytes, where both spans are known, or as
// IdenticalText finds.
bool sameLine(LineIndex x, LineIndex y) {
    const int64_t span = LineSpan(x);
    return (span > 0 && span == LineSpan(y) && SameSpanBytes(pchLine[x], pchLine[y], span)) ||
           IdenticalText(x, y);
}

void link(LineIndex first, LineIndex second) {
    ltLineNext[first] = second;
    ltLinePrev[second] = first;
}
} // namespace

// After this pass a hash that occurs exactly once in each file is a pair; every other repeated
// hash is one chain of all its lines in ascending order.
//
// A line's hash covers its first 512 counted bytes only. Lines that share those and differ after
// them would all probe the same run of buckets, each compared byte by byte with every one before
// it, so the hash of a longer line first takes in the digest of the rest (TailDigest): from here
// on the hash tells such lines apart as well, and equal texts still have equal values.
//
// HashTable has HashBuckets(N) buckets, one for each distinct text: with N of them at most half
// are taken, so a probe ends after about two steps even when no two lines are alike (with N
// buckets such files filled them all, and probes grew with the files).
//
// A text keeps the bucket its first line took: a later line of the same text probes the same
// buckets and stops there, and a bucket never changes its text. So the bucket names the text, and
// once chained every line has it in ulLineHash in place of its hash: a line as soon as a later
// line of its text takes its place in the bucket (no probe reads its hash again), the last line of
// each text at the end. From then on two lines are the same line exactly when their ulLineHash
// values are equal, with no text compared again.
void MergeEngine::ChainIdenticalLines() {
    TRACE_FUNCTION("MergeFrame::ChainIdenticalLines()");
    const LineIndex nA = lNumLines[FILE_A];
    const LineIndex N = lTotalLines;
    const auto buckets = static_cast<uint32_t>(HashBuckets(N));
    std::fill_n(HashTable, buckets, 0);
    const BucketOf bucketOf(buckets);
    std::fill_n(usBackCol + 1, nA, ROLE_BACK_A);
    std::fill_n(usBackCol + 1 + nA, N - nA, ROLE_BACK_B);
    std::fill_n(usLineCol + 1, N, ROLE_UNMATCHED);
    std::fill_n(ltLinePrev + 1, N, 0);
    std::fill_n(ltLineNext + 1, N, 0);
    std::fill_n(ltLinePair + 1, N, 0);
    for (LineIndex i = 1; i <= N; ++i) {
        // A line of at most 512 bytes has no more to digest. The lines of each file lie one
        // after the other while they are chained, so a line's bytes reach to the next line's.
        const std::ptrdiff_t span = i == nA || i == N ? -1 : pchLine[i + 1] - pchLine[i];
        if (span <= 0 || span > kCountedBytes)
            ulLineHash[i] ^= TailDigest(i);
    }
    // The buckets and lines a probe reads lie anywhere in memory: in tables too large for the
    // caches the bucket of a line a little ahead is asked for early, the hash and text of the line
    // that bucket holds when that line comes nearer, so that they are at hand when the line is
    // probed. Only hints: the probe itself reads the table as it is then.
    auto chainAll = [&](auto prefetching) {
        constexpr LineIndex kBucketAhead = 64, kLineAhead = 32, kTextAhead = 16;
        for (LineIndex i = 1; i <= N; ++i) {
            if (i + kBucketAhead <= N)
                __builtin_prefetch(&HashTable[bucketOf(ulLineHash[i + kBucketAhead])]);
            if constexpr (decltype(prefetching)::value) {
                if (i + kLineAhead <= N) {
                    const LineIndex ahead = HashTable[bucketOf(ulLineHash[i + kLineAhead])];
                    __builtin_prefetch(&ulLineHash[ahead]);
                    __builtin_prefetch(&pchLine[ahead]);
                }
                if (i + kTextAhead <= N)
                    if (const LineIndex ahead = HashTable[bucketOf(ulLineHash[i + kTextAhead])]) {
                        __builtin_prefetch(pchLine[ahead]); // the line's first 64 bytes
                        __builtin_prefetch(pchLine[ahead] + 63);
                    }
            }
            const uint32_t h = ulLineHash[i];
            uint32_t bucket = bucketOf(h);
            while (HashTable[bucket] != 0 &&
                   !(ulLineHash[HashTable[bucket]] == h && sameLine(HashTable[bucket], i)))
                bucket = bucket + 1 == buckets ? 0 : bucket + 1;
            const LineIndex p = HashTable[bucket];

            if (p != 0) {
                if (ltLinePair[p] != 0) {
                    // p (in B) and q (in A) were a unique pair; a second B line breaks it.
                    const LineIndex q = ltLinePair[p];
                    ltLinePair[p] = ltLinePair[q] = 0;
                    link(q, p);
                    link(p, i);
                } else if (i <= nA || ltLinePrev[p] != 0 || p > nA) {
                    link(p, i);
                } else {
                    pair(p, i);
                }
                ulLineHash[p] = bucket;
            }
            HashTable[bucket] = i;
        }
    };
    constexpr uint32_t kCachedBuckets = 1u << 18; // 1 MB of them
    if (buckets > kCachedBuckets)
        chainAll(std::true_type{});
    else
        chainAll(std::false_type{});
    // Without a branch: an empty bucket writes slot 0, which is no line.
    for (uint32_t bucket = 0; bucket < buckets; ++bucket)
        ulLineHash[HashTable[bucket]] = bucket;
    ulLineHash[0] = 0;
}

// Grows every pair, and both files' beginnings and ends, into the longest runs of equal,
// unpaired neighbours (equal texts: equal buckets, as chaining left them in ulLineHash). The
// anchors 0 and nA + 1 stand for virtual lines before the first and after the last line of each
// file.
void MergeEngine::ExpandUniquePairs() {
    TRACE_FUNCTION("MergeFrame::ExpandUniquePairs()");
    const LineIndex nA = lNumLines[FILE_A];
    const LineIndex N = lTotalLines;
    auto pairAndUnchain = [](LineIndex a, LineIndex b) {
        pair(a, b);
        removeFromChain(a);
        removeFromChain(b);
    };
    for (LineIndex i = 0; i <= nA + 1; ++i) {
        LineIndex a0, b0;
        if (i == 0) {
            a0 = 0;
            b0 = nA;
        } else if (i == nA + 1) {
            a0 = nA + 1;
            b0 = N + 1;
        } else if (ltLinePair[i] != 0) {
            a0 = i;
            b0 = ltLinePair[i];
        } else {
            continue;
        }
        for (LineIndex a = a0 + 1, b = b0 + 1; b <= N && a <= nA && !ltLinePair[a] &&
                                               !ltLinePair[b] && ulLineHash[a] == ulLineHash[b];
             ++a, ++b)
            pairAndUnchain(a, b);
        for (LineIndex a = a0 - 1, b = b0 - 1;
             b > nA && a > 0 && !ltLinePair[a] && !ltLinePair[b] && ulLineHash[a] == ulLineHash[b];
             --a, --b)
            pairAndUnchain(a, b);
    }
}

// Pairs the remaining repeated lines in order: within one hash, the first remaining line of A
// with the first remaining line of B, and so on.
//
// Chains are ascending, so all A lines of a chain precede its B lines, and the first B line is
// the same for every A line of the chain until it is taken. Each A line passes that knowledge
// (firstB) on to the next A line of its chain, so the chain is walked once, not once per A line.
void MergeEngine::MatchDuplicates() {
    TRACE_FUNCTION("MergeFrame::MatchDuplicates()");
    const LineIndex nA = lNumLines[FILE_A];
    const LineIndex N = lTotalLines;
    constexpr LineIndex kUnknown = -1;
    std::vector<LineIndex> firstB;
    firstB.reserve(static_cast<std::size_t>(nA) + 1);
    PrefaultBlock(firstB.data(), firstB.capacity() * sizeof(LineIndex));
    firstB.assign(static_cast<std::size_t>(nA) + 1, kUnknown);
    for (LineIndex i = 1; i <= N; ++i) {
        const LineIndex s = ltLineNext[i];
        if (ltLinePair[i] != 0 || s == 0)
            continue;
        ltLineNext[i] = 0;
        ltLinePrev[s] = 0;
        if (i > nA)
            continue;
        LineIndex b = firstB[i];
        if (b == kUnknown) {
            b = s;
            while (b != 0 && b <= nA)
                b = ltLineNext[b];
        }
        LineIndex following = 0; // the chain's first B line once b is taken
        if (b != 0) {
            following = ltLineNext[b];
            pair(i, b);
            removeFromChain(b);
        }
        if (s <= nA)
            firstB[s] = following;
    }
}

// Why pairing in place is exact: every text occurs at the same places in both files. A text that
// occurs once in each is a unique pair of two lines in the same place; every other line is
// reached by the expansion that starts before the first lines and goes on from each pair, which
// pairs neighbours in place until it meets a line already paired (again in place). So all lines
// are paired in place, no chain link is left, and the roles are those the first pass gives.
bool MergeEngine::LinesAlikeInPlace() {
    const LineIndex nA = lNumLines[FILE_A];
    if (lNumLines[FILE_B] != nA)
        return false;
    for (LineIndex i = 1; i <= nA; ++i)
        if (ulLineHash[i] != ulLineHash[nA + i])
            return false;
    for (LineIndex i = 1; i <= nA; ++i)
        if (!IdenticalText(i, nA + i))
            return false;
    return true;
}

void MergeEngine::PairInPlace() {
    TRACE_FUNCTION("MergeFrame::PairInPlace()");
    const LineIndex nA = lNumLines[FILE_A];
    for (LineIndex i = 1; i <= nA; ++i) {
        ltLinePrev[i] = ltLineNext[i] = ltLinePrev[nA + i] = ltLineNext[nA + i] = 0;
        usLineCol[i] = usLineCol[nA + i] = ROLE_UNMATCHED;
        usBackCol[i] = ROLE_BACK_A;
        usBackCol[nA + i] = ROLE_BACK_B;
        pair(i, nA + i);
    }
}
