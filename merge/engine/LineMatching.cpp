// Pairing lines of file A with lines of file B by their hashes, in three passes: unique pairs,
// their expansion into runs of equal neighbours, then the remaining repeated lines in order.
#include "merge/engine/BuildParts.h"
#include "merge/engine/CountingRules.h"
#include "merge/engine/LineIdentity.h"
#include "merge/engine/MergeEngine.h"
#include "merge/toolkit/Trace.h"

#include <algorithm>
#include <cstring>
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

namespace {
// The last eight bytes of the line [start, start + span) (all of a shorter one), folded unless
// case counts, mixed with its length. Where every byte of a line but a carriage return counts and
// the texts hold none, two lines of one text have the same bytes but for the case of letters
// where case does not count: the same key.
uint32_t lineEndKey(const char* start, int64_t span, bool fCase) {
    const auto* end = reinterpret_cast<const unsigned char*>(start) + span;
    uint64_t key = static_cast<uint64_t>(span) * 0x9E3779B97F4A7C15u;
    for (int64_t k = 1; k <= std::min<int64_t>(span, 8); ++k)
        key ^= uint64_t{folded(end[-k], fCase)} << (8 * (k - 1));
    key *= 0xBF58476D1CE4E5B9u;
    key ^= key >> 31;
    return static_cast<uint32_t>(key ^ (key >> 32));
}

// Lines first to last in no chain and no pair.
void clearLinks(LineIndex first, LineIndex last) {
    std::fill(ltLinePrev + first, ltLinePrev + last + 1, 0);
    std::fill(ltLineNext + first, ltLineNext + last + 1, 0);
    std::fill(ltLinePair + first, ltLinePair + last + 1, 0);
}

// The tables of one text's lines, in ascending order: a pair when they are one line of each file,
// else a chain; in ulLineHash the text's bucket.
void writeText(const LineIndex* lines, size_t count, uint32_t bucket, LineIndex nA) {
    const bool paired = count == 2 && lines[0] <= nA && lines[1] > nA;
    for (size_t k = 0; k < count; ++k) {
        const LineIndex i = lines[k];
        ulLineHash[i] = bucket;
        ltLinePair[i] = paired ? lines[1 - k] : 0;
        ltLinePrev[i] = !paired && k > 0 ? lines[k - 1] : 0;
        ltLineNext[i] = !paired && k + 1 < count ? lines[k + 1] : 0;
    }
}

// The buckets split into regions: region r's are [start[r], start[r + 1]).
struct RegionBounds {
    int regions;
    uint32_t start[kMostBuildParts + 1];
};

// The lines of all regions, each region's in slots of its own in ascending order. Slot s holds a
// line, its hash, the slots (+ 1; 0 for none) of the lines before and after it in its group (the
// region's lines of its hash), and the group's bucket.
class RegionSlots {
  public:
    uint32_t* line = nullptr;
    uint32_t* hash = nullptr;
    uint32_t* prev = nullptr;
    uint32_t* next = nullptr;
    uint32_t* bucket = nullptr;

    explicit RegionSlots(std::size_t slots)
        : block_(static_cast<uint32_t*>(
              std::malloc(5 * std::max<std::size_t>(slots, 1) * sizeof(uint32_t)))) {
        if (!block_)
            return;
        // Touched first by the parts side by side, which take their pages faster than one
        // thread asking for all of them.
        AdviseHugePages(block_, 5 * slots * sizeof(uint32_t));
        line = block_;
        hash = line + slots;
        prev = hash + slots;
        next = prev + slots;
        bucket = next + slots;
    }
    ~RegionSlots() { std::free(block_); }
    RegionSlots(const RegionSlots&) = delete;
    RegionSlots& operator=(const RegionSlots&) = delete;
    bool allocated() const { return block_ != nullptr; }

  private:
    uint32_t* block_;
};

// Room for the lines of a group being split: its lines, the digest and place of each, the text
// of each, the first line of each text, and the lines by text.
struct SplitRoom {
    std::vector<LineIndex> lines;
    std::vector<std::pair<uint32_t, uint32_t>> digests;
    std::vector<uint32_t> text;
    std::vector<LineIndex> firsts;
    std::vector<uint32_t> starts;
    std::vector<LineIndex> byText;
};

// Splits the group in `bucket`, whose lines are not all one text (texts whose hashes are alike),
// into its texts: the first keeps the bucket, each other takes a free bucket of its region, the
// buckets [first, end). Lines of one text have one digest of their counted bytes (TextDigest), so
// each line is compared only with the texts of its digest, usually one, however many texts
// share the hash.
void splitGroup(const RegionSlots& slots, uint32_t first, uint32_t end, uint32_t bucket,
                SplitRoom& room) {
    const LineIndex nA = lNumLines[FILE_A];
    std::vector<LineIndex>& lines = room.lines;
    lines.clear();
    for (auto s = static_cast<uint32_t>(HashTable[bucket]); s != 0; s = slots.prev[s - 1])
        lines.push_back(static_cast<LineIndex>(slots.line[s - 1]));
    std::reverse(lines.begin(), lines.end());
    room.digests.resize(lines.size());
    for (size_t k = 0; k < lines.size(); ++k)
        room.digests[k] = {TextDigest(lines[k]), static_cast<uint32_t>(k)};
    std::sort(room.digests.begin(), room.digests.end());
    // Each line's text: of the lines of one digest, in ascending order, that of the first text of
    // the digest whose first line it matches, else a new one.
    room.text.resize(lines.size());
    room.firsts.clear();
    for (size_t run = 0; run < room.digests.size();) {
        const size_t texts = room.firsts.size();
        size_t next = run;
        for (; next < room.digests.size() && room.digests[next].first == room.digests[run].first;
             ++next) {
            const uint32_t k = room.digests[next].second;
            size_t t = texts;
            while (t < room.firsts.size() && !sameLine(room.firsts[t], lines[k]))
                ++t;
            if (t == room.firsts.size())
                room.firsts.push_back(lines[k]);
            room.text[k] = static_cast<uint32_t>(t);
        }
        run = next;
    }
    // The lines by text, each text's in ascending order.
    room.starts.assign(room.firsts.size() + 1, 0);
    for (const uint32_t t : room.text)
        ++room.starts[t + 1];
    for (size_t t = 1; t < room.starts.size(); ++t)
        room.starts[t] += room.starts[t - 1];
    room.byText.resize(lines.size());
    for (size_t k = 0; k < lines.size(); ++k)
        room.byText[room.starts[room.text[k]]++] = lines[k];
    uint32_t free = bucket;
    size_t from = 0;
    for (uint32_t t = 0; t < room.firsts.size(); ++t) {
        if (t > 0) {
            // A region holds fewer lines than buckets (ChainIdenticalLines), so one is free.
            do
                free = free + 1 == end ? first : free + 1;
            while (HashTable[free] != 0);
            HashTable[free] = -1;
        }
        // room.starts[t] is now where text t + 1 starts.
        writeText(room.byText.data() + from, room.starts[t] - from, free, nA);
        from = room.starts[t];
    }
}

// The tables of lines 1 to N from their hashes, the buckets split into regions and the lines into
// as many parts (see ChainIdenticalLines). False when the slots cannot be had.
bool chainInRegions(BuildCrew* crew, const RegionBounds& bounds, const BucketOf& bucketOf,
                    const int32_t (&inRegion)[kMostBuildParts][kMostBuildParts]) {
    const LineIndex nA = lNumLines[FILE_A];
    const LineIndex N = lTotalLines;
    const int parts = bounds.regions;
    RegionSlots slots(static_cast<std::size_t>(N));
    if (!slots.allocated())
        return false;
    // Region r's slots start at regionSlot[r], those of part p's lines of region r at
    // partSlot[p][r].
    uint32_t regionSlot[kMostBuildParts + 1];
    uint32_t partSlot[kMostBuildParts][kMostBuildParts];
    uint32_t slot = 0;
    for (int region = 0; region < parts; ++region) {
        regionSlot[region] = slot;
        for (int part = 0; part < parts; ++part) {
            partSlot[part][region] = slot;
            slot += static_cast<uint32_t>(inRegion[part][region]);
        }
    }
    regionSlot[parts] = slot;
    // Calls line(i, s) for each line i of the part, in order, and its slot s.
    auto forEachLine = [&](int part, auto line) {
        uint32_t cursor[kMostBuildParts];
        std::copy_n(partSlot[part], parts, cursor);
        const LineIndex end = partStart(N, part + 1, parts);
        for (LineIndex i = partStart(N, part, parts); i < end; ++i)
            line(i, cursor[usLineCol[i]]++);
    };

    // 1. Each part's lines into their regions' slots.
    RunParts(crew, parts, [&](int part) {
        forEachLine(part, [&](LineIndex i, uint32_t s) {
            slots.line[s] = static_cast<uint32_t>(i);
            slots.hash[s] = ulLineHash[i];
        });
    });
    // 2. Each region's lines grouped by hash, in ascending order: a group keeps the bucket its
    // first line took.
    RunParts(crew, parts, [&](int region) {
        const uint32_t first = bounds.start[region], end = bounds.start[region + 1];
        std::fill(HashTable + first, HashTable + end, 0);
        const uint32_t from = regionSlot[region], to = regionSlot[region + 1];
        constexpr uint32_t kBucketAhead = 32;
        for (uint32_t s = from; s < to; ++s) {
            if (to - s > kBucketAhead)
                __builtin_prefetch(&HashTable[bucketOf(slots.hash[s + kBucketAhead])]);
            const uint32_t h = slots.hash[s];
            uint32_t bucket = bucketOf(h);
            uint32_t last;
            while ((last = static_cast<uint32_t>(HashTable[bucket])) != 0 &&
                   slots.hash[last - 1] != h)
                bucket = bucket + 1 == end ? first : bucket + 1;
            slots.prev[s] = last;
            slots.next[s] = 0;
            if (last != 0)
                slots.next[last - 1] = s + 1;
            HashTable[bucket] = static_cast<LineIndex>(s + 1);
            slots.bucket[s] = bucket;
        }
    });
    // 3. Part by part, in line order: each line compared with the line before it in its group,
    // and its tables written. A group whose lines all match the line before them is one text.
    // Buckets of groups of more than one text, by part and region (usLineCol holds a line's
    // region until the line is written).
    std::vector<uint32_t> mixed[kMostBuildParts][kMostBuildParts];
    RunParts(crew, parts, [&](int part) {
        // The line before a line in its group lies anywhere in the tables and the text: for the
        // lines a few places ahead, each distance with cursors of its own, its slot, then its
        // start, then its text are asked for early. Only hints.
        constexpr LineIndex kSlotAhead = 48, kStartAhead = 24, kTextAhead = 12;
        const LineIndex end = partStart(N, part + 1, parts);
        uint32_t cursors[3][kMostBuildParts];
        for (auto& cursor : cursors)
            std::copy_n(partSlot[part], parts, cursor);
        auto askAhead = [&](LineIndex j, int distance) {
            if (j >= end)
                return;
            const uint32_t earlier = slots.prev[cursors[distance][usLineCol[j]]++];
            if (earlier == 0)
                return;
            if (distance == 0)
                __builtin_prefetch(&slots.line[earlier - 1]);
            else if (distance == 1)
                __builtin_prefetch(&pchLine[slots.line[earlier - 1]]);
            else
                __builtin_prefetch(pchLine[slots.line[earlier - 1]]);
        };
        const LineIndex first = partStart(N, part, parts);
        const LineIndex ahead[3] = {kSlotAhead, kStartAhead, kTextAhead};
        for (int distance = 0; distance < 3; ++distance)
            for (LineIndex j = first; j < first + ahead[distance]; ++j)
                askAhead(j, distance);
        forEachLine(part, [&](LineIndex i, uint32_t s) {
            for (int distance = 0; distance < 3; ++distance)
                askAhead(i + ahead[distance], distance);
            const uint32_t before = slots.prev[s], after = slots.next[s];
            const auto p = static_cast<LineIndex>(before ? slots.line[before - 1] : 0);
            const auto n = static_cast<LineIndex>(after ? slots.line[after - 1] : 0);
            if (p != 0 && !sameLine(p, i))
                mixed[part][usLineCol[i]].push_back(slots.bucket[s]);
            // A group of two lines, one of each file, is a pair.
            LineIndex partner = 0;
            if (p != 0 && n == 0 && slots.prev[before - 1] == 0 && p <= nA && i > nA)
                partner = p;
            else if (n != 0 && p == 0 && slots.next[after - 1] == 0 && i <= nA && n > nA)
                partner = n;
            ltLinePair[i] = partner;
            ltLinePrev[i] = partner ? 0 : p;
            ltLineNext[i] = partner ? 0 : n;
            ulLineHash[i] = slots.bucket[s];
            usLineCol[i] = ROLE_UNMATCHED;
        });
    });
    // 4. The groups of more than one text, split, each region's by a part of its own: a group's
    // lines and the buckets its texts take are its region's. Texts of alike hashes are not rare
    // (numbered lines have many), so this is not left to one thread.
    RunParts(crew, parts, [&](int region) {
        std::vector<uint32_t> split;
        for (int part = 0; part < parts; ++part)
            split.insert(split.end(), mixed[part][region].begin(), mixed[part][region].end());
        std::sort(split.begin(), split.end());
        split.erase(std::unique(split.begin(), split.end()), split.end());
        SplitRoom room;
        for (const uint32_t bucket : split)
            splitGroup(slots, bounds.start[region], bounds.start[region + 1], bucket, room);
    });
    return true;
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
    // On large files the buckets are split into regions, one for each part of the work: a line
    // belongs to the region its hash's first bucket lies in, and probes there only, wrapping
    // round at the region's end. All lines of a text have one hash, so they belong to the same
    // region. The lines of a region interleave with the others' in the tables, so each region's
    // lines are first copied to slots of its own with their hashes (chainInRegions), where its
    // part groups them by hash alone, reading no text and writing nothing another part reads.
    // Then each part takes a stretch of the lines: it compares each line with the line before it
    // in its group, the text of both read where they lie, and writes the line's links, pair and
    // bucket. A group whose lines all match the line before them is one text: its lines are in
    // ascending order, a pair when they are one line of each file and a chain otherwise, as with
    // one region. A group of more than one text (hashes alike) is split afterwards, region by
    // region, each further text with a free bucket of its own. Only the buckets that name the texts
    // differ from one region's, and what follows compares those for equality only.
    int parts = BuildParts(N);
    // One thread chains the lines in order, so the chains of the first file's lines alone are a
    // state it passes through: kept, the next comparison of the same first file starts there.
    KeptChains* const kept = parts == 1 ? keptChains_ : nullptr;
    const auto buckets = static_cast<uint32_t>(kept ? kept->buckets : HashBuckets(N));
    const BucketOf bucketOf(buckets);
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
    // Texts of alike hashes are common (numbers in lines: "t339937" and "t339496" hash alike),
    // and the regions' passes find a text's lines by hash alone, then split the groups of hashes
    // with more than one text, a second pass over their lines. Where the rules count every byte
    // but a carriage return and neither text holds one, the line's last bytes and length are
    // mixed into its hash first, which equal texts share, so that far fewer texts group alike.
    const CountingRules rules = CountingRules::FromOptions();
    const bool endKeys =
        parts > 1 && textsWithoutReturns_ && !rules.fLeading && !rules.fTrailing && !rules.fAll;
    RunParts(crew_, parts, [&](int part) {
        const LineIndex first = partStart(N, part, parts), last = partStart(N, part + 1, parts) - 1;
        const LineIndex lastA = std::min(last, nA), firstB = std::max(first, nA + 1);
        if (lastA >= first)
            std::fill(usBackCol + first, usBackCol + lastA + 1, ROLE_BACK_A);
        if (last >= firstB)
            std::fill(usBackCol + firstB, usBackCol + last + 1, ROLE_BACK_B);
        if (parts == 1)
            clearLinks(first, last);
        for (LineIndex i = first; i <= last; ++i) {
            // A line of at most 512 bytes has no more to digest. The lines of each file lie one
            // after the other while they are chained, so a line's bytes reach to the next line's.
            std::ptrdiff_t span = i == nA || i == N ? -1 : pchLine[i + 1] - pchLine[i];
            if (span <= 0 || span > kCountedBytes)
                ulLineHash[i] ^= TailDigest(i);
            if (endKeys) {
                // A file's last line ends at the Ctrl-Z that ends its text.
                if (span < 0)
                    span = static_cast<const char*>(rawmemchr(pchLine[i], CTRL_Z)) - pchLine[i];
                ulLineHash[i] ^= lineEndKey(pchLine[i], span, rules.fCase);
            }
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
    const bool regioned = parts > 1;
    for (int region = 0; region < parts && parts > 1; ++region) {
        int64_t lines = 0;
        for (int part = 0; part < parts; ++part)
            lines += inRegion[part][region];
        const uint32_t size = regionStart(region + 1, parts) - regionStart(region, parts);
        if (lines > int64_t{size} * 7 / 8)
            parts = 1;
    }
    if (parts > 1) {
        RegionBounds bounds{parts, {}};
        for (int region = 0; region <= parts; ++region)
            bounds.start[region] = regionStart(region, parts);
        if (chainInRegions(crew_, bounds, bucketOf, inRegion)) {
            ulLineHash[0] = 0;
            return;
        }
    }
    if (regioned) { // the lines were given regions, and their links were left as they were
        std::fill_n(usLineCol + 1, N, ROLE_UNMATCHED);
        clearLinks(1, N);
    }

    // The buckets and lines a probe reads lie anywhere in memory: in tables too large for the
    // caches the bucket of a line a little ahead is asked for early, the hash and text of the line
    // that bucket holds when that line comes nearer, so that they are at hand when the line is
    // probed. Only hints: the probe itself reads the table as it is then.
    auto chainAll = [&](LineIndex from, LineIndex to, auto prefetching) {
        constexpr LineIndex kBucketAhead = 64, kLineAhead = 32, kTextAhead = 16;
        for (LineIndex i = from; i <= to; ++i) {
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
    auto chainLines = [&](LineIndex from, LineIndex to) {
        if (buckets > kCachedBuckets)
            chainAll(from, to, std::true_type{});
        else
            chainAll(from, to, std::false_type{});
    };
    if (kept && kept->lines == nA && !kept->table.empty()) {
        std::copy(kept->table.begin(), kept->table.end(), HashTable);
        std::copy(kept->hash.begin(), kept->hash.end(), ulLineHash + 1);
        std::copy(kept->prev.begin(), kept->prev.end(), ltLinePrev + 1);
        std::copy(kept->next.begin(), kept->next.end(), ltLineNext + 1);
    } else {
        std::fill_n(HashTable, buckets, 0);
        chainLines(1, nA);
        if (kept) {
            kept->lines = nA;
            kept->table.assign(HashTable, HashTable + buckets);
            kept->hash.assign(ulLineHash + 1, ulLineHash + nA + 1);
            kept->prev.assign(ltLinePrev + 1, ltLinePrev + nA + 1);
            kept->next.assign(ltLineNext + 1, ltLineNext + nA + 1);
        }
    }
    chainLines(nA + 1, N);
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
