// Pairing lines of file A with lines of file B by their hashes, in three passes: unique pairs,
// their expansion into runs of equal neighbours, then the remaining repeated lines in order.
#include "merge/engine/BuildParts.h"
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
    const BucketOf bucketOf(buckets);
    // On large files the buckets are split into regions, one for each part of the work: a line
    // belongs to the region its hash's first bucket lies in, and probes there only, wrapping
    // round at the region's end. All lines of a text have one hash, so they belong to the same
    // region, and a text's first line, its bucket and every line the pass links or pairs with it
    // are that region's: the parts touch no line and no bucket in common. Each part takes its
    // lines in ascending order, so each text meets its lines in the order one part meets them,
    // and the texts of one hash meet a probe in the order they came: chains, pairs and texts are
    // the same as with one region. Only the buckets that name the texts differ, and what follows
    // compares those for equality only.
    int parts = BuildParts(N);
    if (crew_ && parts > 1)
        crew_->grow(parts - 1);
    // While the lines are chained, usLineCol holds the region of each line.
    auto regionOf = [buckets, parts](uint32_t bucket) {
        return static_cast<int>(uint64_t{bucket} * static_cast<uint32_t>(parts) / buckets);
    };
    auto regionStart = [buckets](int region, int regions) {
        return static_cast<uint32_t>((uint64_t{buckets} * static_cast<uint32_t>(region) +
                                      static_cast<uint32_t>(regions) - 1) /
                                     static_cast<uint32_t>(regions));
    };
    int32_t inRegion[kMostBuildParts][kMostBuildParts] = {};
    RunParts(crew_, parts, [&](int part) {
        const LineIndex first = partStart(N, part, parts), last = partStart(N, part + 1, parts) - 1;
        const LineIndex lastA = std::min(last, nA), firstB = std::max(first, nA + 1);
        if (lastA >= first)
            std::fill(usBackCol + first, usBackCol + lastA + 1, ROLE_BACK_A);
        if (last >= firstB)
            std::fill(usBackCol + firstB, usBackCol + last + 1, ROLE_BACK_B);
        std::fill(ltLinePrev + first, ltLinePrev + last + 1, 0);
        std::fill(ltLineNext + first, ltLineNext + last + 1, 0);
        std::fill(ltLinePair + first, ltLinePair + last + 1, 0);
        for (LineIndex i = first; i <= last; ++i) {
            // A line of at most 512 bytes has no more to digest. The lines of each file lie one
            // after the other while they are chained, so a line's bytes reach to the next line's.
            const std::ptrdiff_t span = i == nA || i == N ? -1 : pchLine[i + 1] - pchLine[i];
            if (span <= 0 || span > kCountedBytes)
                ulLineHash[i] ^= TailDigest(i);
        }
        if (parts == 1) {
            std::fill(usLineCol + first, usLineCol + last + 1, ROLE_UNMATCHED);
            return;
        }
        int32_t counts[kMostBuildParts] = {};
        for (LineIndex i = first; i <= last; ++i) {
            const int region = regionOf(bucketOf(ulLineHash[i]));
            usLineCol[i] = static_cast<int16_t>(region);
            ++counts[region];
        }
        std::copy_n(counts, kMostBuildParts, inRegion[part]);
    });
    // Texts that crowd one region (hashes alike by design) would fill it, or make its probes
    // long: one region then, unless the region has room enough for all its lines.
    for (int region = 0; region < parts && parts > 1; ++region) {
        int64_t lines = 0;
        for (int part = 0; part < parts; ++part)
            lines += inRegion[part][region];
        const uint32_t size = regionStart(region + 1, parts) - regionStart(region, parts);
        if (lines > int64_t{size} * 7 / 8) {
            std::fill_n(usLineCol + 1, N, ROLE_UNMATCHED);
            parts = 1;
        }
    }

    // A line's place: the bucket of its text, or the first empty one, from its hash's on.
    auto chainLine = [&](LineIndex i, uint32_t first, uint32_t end) __attribute__((always_inline)) {
        const uint32_t h = ulLineHash[i];
        uint32_t bucket = bucketOf(h);
        while (HashTable[bucket] != 0 &&
               !(ulLineHash[HashTable[bucket]] == h && sameLine(HashTable[bucket], i)))
            bucket = bucket + 1 == end ? first : bucket + 1;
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
    };
    // The buckets and lines a probe reads lie anywhere in memory: in tables too large for the
    // caches the bucket of a line a little ahead is asked for early, the hash and text of the line
    // that bucket holds when that line comes nearer, so that they are at hand when the line is
    // probed. Only hints: the probe itself reads the table as it is then.
    constexpr LineIndex kBucketAhead = 64, kLineAhead = 32, kTextAhead = 16;
    auto prefetchLine = [&](LineIndex ahead) {
        const LineIndex line = HashTable[bucketOf(ulLineHash[ahead])];
        __builtin_prefetch(&ulLineHash[line]);
        __builtin_prefetch(&pchLine[line]);
    };
    auto prefetchText = [&](LineIndex ahead) {
        if (const LineIndex line = HashTable[bucketOf(ulLineHash[ahead])]) {
            __builtin_prefetch(pchLine[line]); // the line's first 64 bytes
            __builtin_prefetch(pchLine[line] + 63);
        }
    };
    auto chainAll = [&](auto prefetching) {
        for (LineIndex i = 1; i <= N; ++i) {
            if (i + kBucketAhead <= N)
                __builtin_prefetch(&HashTable[bucketOf(ulLineHash[i + kBucketAhead])]);
            if constexpr (decltype(prefetching)::value) {
                if (i + kLineAhead <= N)
                    prefetchLine(i + kLineAhead);
                if (i + kTextAhead <= N)
                    prefetchText(i + kTextAhead);
            }
            chainLine(i, 0, buckets);
        }
    };
    // One region's lines in ascending order, queued a block at a time without a branch on each
    // line's region, so that those kBucketAhead ahead are known.
    auto chainRegion = [&](int region, auto prefetching) {
        const uint32_t first = regionStart(region, parts), end = regionStart(region + 1, parts);
        std::fill(HashTable + first, HashTable + end, 0);
        constexpr int kQueue = 1024;
        LineIndex queue[kQueue];
        int head = 0, tail = 0;
        LineIndex scanned = 0; // lines 1 to scanned are queued when they are the region's
        for (;;) {
            if (tail - head <= kBucketAhead && scanned < N) {
                std::copy(queue + head, queue + tail, queue);
                tail -= head;
                head = 0;
                const LineIndex stop = std::min<LineIndex>(N, scanned + (kQueue - tail));
                for (LineIndex j = scanned + 1; j <= stop; ++j) {
                    queue[tail] = j;
                    tail += usLineCol[j] == region;
                }
                scanned = stop;
            }
            if (head == tail)
                break;
            if (tail - head > kBucketAhead)
                __builtin_prefetch(&HashTable[bucketOf(ulLineHash[queue[head + kBucketAhead]])]);
            if constexpr (decltype(prefetching)::value) {
                if (tail - head > kLineAhead)
                    prefetchLine(queue[head + kLineAhead]);
                if (tail - head > kTextAhead)
                    prefetchText(queue[head + kTextAhead]);
            }
            chainLine(queue[head++], first, end);
        }
        // Without a branch: an empty bucket writes a slot of its own, not slot 0, which the
        // other regions write as well.
        uint32_t discard = 0;
        for (uint32_t bucket = first; bucket < end; ++bucket) {
            const LineIndex line = HashTable[bucket];
            *(line != 0 ? ulLineHash + line : &discard) = bucket;
        }
    };
    constexpr uint32_t kCachedBuckets = 1u << 18; // 1 MB of them
    const bool prefetching = buckets > kCachedBuckets;
    if (parts == 1) {
        std::fill_n(HashTable, buckets, 0);
        if (prefetching)
            chainAll(std::true_type{});
        else
            chainAll(std::false_type{});
        // Without a branch: an empty bucket writes slot 0, which is no line.
        for (uint32_t bucket = 0; bucket < buckets; ++bucket)
            ulLineHash[HashTable[bucket]] = bucket;
    } else {
        RunParts(crew_, parts, [&](int region) {
            if (prefetching)
                chainRegion(region, std::true_type{});
            else
                chainRegion(region, std::false_type{});
        });
        RunParts(crew_, parts, [&](int part) {
            const LineIndex first = partStart(N, part, parts);
            std::fill(usLineCol + first, usLineCol + partStart(N, part + 1, parts), ROLE_UNMATCHED);
        });
    }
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
