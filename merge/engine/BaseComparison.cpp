// Comparing file A and file B each with the base, by the same passes as the comparison of file A
// with file B, on tables of their own: the base takes the place of file A and the side that of
// file B. The line starts and hashes of the sides and of the base come from the program-wide
// tables, where the table build stores the base's after file B's.
#include "merge/engine/CountingRules.h"
#include "merge/engine/LineIdentity.h"
#include "merge/engine/MergeEngine.h"
#include "merge/toolkit/MessageCatalog.h"
#include "merge/toolkit/StringTable.h"
#include "merge/toolkit/Trace.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace {
constexpr int MSG_CANNOT_OPEN = 1;
constexpr int MSG_CANNOT_READ = 2;
constexpr int STR_NO_MEMORY = 91;
constexpr int64_t kMaxFileLength = 0x7FFFFFFE;

// The per-line arrays and counters of one comparison, owned here.
struct OwnTables {
    std::vector<char*> pchLine;
    std::vector<uint32_t> ulLineHash;
    std::vector<LineIndex> ltLinePair, ltLineNext, ltLinePrev, HashTable;
    std::vector<int16_t> usLineCol, usBackCol;

    explicit OwnTables(size_t entries)
        : pchLine(entries), ulLineHash(entries), ltLinePair(entries), ltLineNext(entries),
          ltLinePrev(entries), HashTable(MergeEngine::HashBuckets(static_cast<int64_t>(entries))),
          usLineCol(entries), usBackCol(entries) {}
};

// Puts `own` in the place of the program-wide tables for as long as it lives, and the program's
// own back afterwards, so that the engine's passes work on it unchanged.
class InstalledTables {
  public:
    explicit InstalledTables(OwnTables& own)
        : pchLine_(own.pchLine.data()), ulLineHash_(own.ulLineHash.data()),
          ltLinePair_(own.ltLinePair.data()), ltLineNext_(own.ltLineNext.data()),
          ltLinePrev_(own.ltLinePrev.data()), HashTable_(own.HashTable.data()),
          usLineCol_(own.usLineCol.data()), usBackCol_(own.usBackCol.data()) {
        swapAll();
    }
    ~InstalledTables() { swapAll(); }
    InstalledTables(const InstalledTables&) = delete;
    InstalledTables& operator=(const InstalledTables&) = delete;

  private:
    void swapAll() {
        std::swap(pchLine, pchLine_);
        std::swap(ulLineHash, ulLineHash_);
        std::swap(ltLinePair, ltLinePair_);
        std::swap(ltLineNext, ltLineNext_);
        std::swap(ltLinePrev, ltLinePrev_);
        std::swap(HashTable, HashTable_);
        std::swap(usLineCol, usLineCol_);
        std::swap(usBackCol, usBackCol_);
        std::swap(fFlag, fFlag_);
        for (int f = 0; f < 3; ++f)
            std::swap(lNumLines[f], lNumLines_[f]);
        std::swap(lTotalLines, lTotalLines_);
    }

    char** pchLine_;
    uint32_t* ulLineHash_;
    LineIndex* ltLinePair_;
    LineIndex* ltLineNext_;
    LineIndex* ltLinePrev_;
    LineIndex* HashTable_;
    int16_t* usLineCol_;
    int16_t* usBackCol_;
    uint8_t* fFlag_ = nullptr;
    int32_t lNumLines_[3] = {0, 0, 0};
    int32_t lTotalLines_ = 0;
};

// True when lines x and y have the same bytes, line ends included. Tables just built hold every
// line but the last of a file at the start of its span, a line that ends in its line feed with no
// other line feed and no Ctrl-Z before it: two such lines are the same when their spans are.
bool sameBytes(LineIndex x, LineIndex y) {
    const int64_t span = LineSpan(x);
    const int64_t spanY = LineSpan(y);
    if (span > 0 && spanY > 0)
        return span == spanY && SameSpanBytes(pchLine[x], pchLine[y], span);
    return IdenticalBytes(x, y);
}

// True when the bytes from `first` up to `end` hold a carriage return.
bool holdsReturn(const char* first, const char* end) {
    return end > first && std::memchr(first, '\r', static_cast<size_t>(end - first)) != nullptr;
}

// Lets the base's lines have spans (LineSpan) for as long as it lives.
class KnownBase {
  public:
    explicit KnownBase(const MergeEngine::BaseText& base) {
        pchBaseText = base.begin();
        ulBaseLength = base.size;
    }
    ~KnownBase() {
        pchBaseText = nullptr;
        ulBaseLength = 0;
    }
    KnownBase(const KnownBase&) = delete;
    KnownBase& operator=(const KnownBase&) = delete;
};

// A block that the side moved past a stretch of base lines no longer than itself may as well be
// seen as that stretch moved the other way: a comparison that keeps the most lines in place (as
// git's does) can see it so, and the two blocks swapped places either way. So the stretch counts
// as changed by the side too, and a change of the other side inside it is in conflict with the
// move, whichever way the move is seen. A block moved past more lines than it holds is not
// ambiguous: the stretch stays kept.
//
// Example: base X Y Z p q r, the side p q r X Y Z. The comparison keeps X Y Z and sees p q r moved
// up past them; X Y Z, three lines, are no more than the three moved: they count as changed, so an
// insertion between X and Y by the other side is a conflict, as it is where p q r is kept and X Y
// Z seen moved down.
void keepNoSwappedLines(BaseAlignment& align, LineIndex nBase, LineIndex nSide) {
    auto moved = [nBase](LineIndex s) {
        const LineIndex lt = nBase + s;
        return ltLinePair[lt] != 0 && usBackCol[lt] != ROLE_BACK_MATCHED;
    };
    LineIndex kBefore = 0; // the base line the last kept side line keeps
    for (LineIndex s = 1; s <= nSide;) {
        if (align.baseOfSide[s] != 0) {
            kBefore = align.baseOfSide[s++];
            continue;
        }
        // Side lines [s, e) keep nothing; those moved came from base lines kMin to kMax.
        LineIndex e = s, kMin = INT32_MAX, kMax = 0;
        for (; e <= nSide && align.baseOfSide[e] == 0; ++e) {
            if (moved(e)) {
                kMin = std::min(kMin, ltLinePair[nBase + e]);
                kMax = std::max(kMax, ltLinePair[nBase + e]);
            }
        }
        const LineIndex kAfter = e <= nSide ? align.baseOfSide[e] : nBase + 1;
        LineIndex first = 1, last = 0; // the stretch moved past
        if (kMax != 0 && kMax < kBefore) {
            first = kMax + 1; // moved down past base lines kMax + 1 ... kBefore
            last = kBefore;
        } else if (kMax != 0 && kMin > kAfter) {
            first = kAfter; // moved up past base lines kAfter ... kMin - 1
            last = kMin - 1;
        }
        if (last >= first && last - first + 1 <= e - s) {
            for (LineIndex k = first; k <= last; ++k) {
                align.baseOfSide[align.sideOfBase[k]] = 0;
                align.sideOfBase[k] = 0;
            }
        }
        s = e;
    }
}

// Side line s keeps the base line it is paired with when the comparison placed the two where each
// file has them (a matched line), not when the pair was moved. A side that changed only bytes the
// comparison does not count (a carriage return, blanks it is told to ignore) changed the line all
// the same: the merge takes that change as any other, rather than lose it. A moved line whose
// text is once in the base and once in the side (`unique`, by base line) is noted as such: a
// repeated line (a blank line, a brace) that the pairing in order placed elsewhere may have been
// moved by no one.
//
// Paired lines have the same text for the comparison. With `textIsBytes` that text is all their
// bytes for every line but the last of each file (each of those ends in its line feed), and a
// matched pair of them is kept without its bytes read again.
BaseAlignment keptLines(LineIndex nBase, LineIndex nSide, const std::vector<uint8_t>& unique,
                        bool textIsBytes) {
    BaseAlignment align;
    align.baseOfSide.assign(static_cast<size_t>(nSide) + 1, 0);
    align.sideOfBase.assign(static_cast<size_t>(nBase) + 1, 0);
    for (LineIndex s = 1; s <= nSide; ++s) {
        const LineIndex lt = nBase + s;
        const LineIndex k = ltLinePair[lt];
        if (usBackCol[lt] == ROLE_BACK_MATCHED) {
            if ((textIsBytes && k < nBase && s < nSide) || sameBytes(lt, k)) {
                align.baseOfSide[s] = k;
                align.sideOfBase[k] = s;
            }
        } else if (k != 0) {
            if (align.movedFrom.empty()) {
                align.movedFrom.assign(static_cast<size_t>(nSide) + 1, 0);
                align.movedUnique.assign(static_cast<size_t>(nSide) + 1, 0);
            }
            align.movedFrom[s] = k;
            align.movedUnique[s] = unique[k];
        }
    }
    keepNoSwappedLines(align, nBase, nSide);
    return align;
}
} // namespace

void MergeEngine::UnpairUncountedChanges(const BaseAlignment& alignB) {
    TRACE_FUNCTION("MergeFrame::UnpairUncountedChanges(const BaseAlignment&)");
    const LineIndex nA = lNumLines[FILE_A];
    for (LineIndex a = 1; a <= nA; ++a) {
        const LineIndex lt = ltLinePair[a];
        if (lt != 0 && alignB.baseOfSide[lt - nA] == 0 && !sameBytes(a, lt))
            ltLinePair[a] = ltLinePair[lt] = 0;
    }
}

MergeEngine::BaseText MergeEngine::BaseText::From(InputFileStream& stream, int64_t length) {
    BaseText text;
    if (length < 0) {
        text.failure = CannotOpen;
        return text;
    }
    bool failed = length > kMaxFileLength;
    const size_t room = static_cast<size_t>(failed ? 0 : length) + 1;
    text.bytes.reset(new (std::nothrow) char[room]);
    if (!text.bytes) {
        text.failure = NoMemory;
        return text;
    }
    PrefaultBlock(text.bytes.get(), room);
    text.bytesRead = failed ? 0 : stream.read(text.bytes.get(), length, failed);
    if (failed) {
        text.failure = CannotRead;
        return text;
    }
    text.size = text.bytesRead + 1;
    text.bytes[text.bytesRead] = CTRL_Z;
    return text;
}

bool MergeEngine::BaseText::failed(const std::string& fileName) const {
    switch (failure) {
    case None:
        return false;
    case CannotOpen:
        TRACE_TEXT("Open failed.");
        SetWriteLine(GetMessage(MSG_CANNOT_OPEN, {fileName}));
        break;
    case CannotRead:
        TRACE_TEXT("Read failed, number of bytes read is " + std::to_string(bytesRead));
        SetWriteLine(GetMessage(MSG_CANNOT_READ, {fileName}));
        break;
    case NoMemory:
        SetWriteLine(LoadString(STR_NO_MEMORY));
        break;
    }
    return true;
}

void MergeEngine::CompareSidesWithBase(const BaseText& base, LineIndex baseFirst, LineIndex nBase,
                                       BaseAlignment& alignA, BaseAlignment& alignB) {
    TRACE_FUNCTION("MergeFrame::CompareSidesWithBase(BaseAlignment&,BaseAlignment&)");
    const LineIndex nA = lNumLines[FILE_A];
    const LineIndex nB = lNumLines[FILE_B];
    char** sidePchLine = pchLine;
    const uint32_t* sideHash = ulLineHash;

    OwnTables own(static_cast<size_t>(nBase) + static_cast<size_t>(std::max(nA, nB)) + 1);
    std::copy_n(pchLine + baseFirst, nBase, own.pchLine.begin() + 1);
    // Chaining changes the hashes it reads (ChainIdenticalLines): each comparison starts from the
    // base's hashes as they were made.
    const std::vector<uint32_t> baseHash(ulLineHash + baseFirst, ulLineHash + baseFirst + nBase);
    InstalledTables installed(own);
    const KnownBase knownBase(base);
    // Each side after the base, with the line starts and hashes it already has.
    std::vector<uint8_t> unique(static_cast<size_t>(nBase) + 1);
    // Lines of the same text under these rules and without carriage returns have the same bytes
    // (keptLines); the texts are looked at up to the start of their last line.
    const CountingRules rules = CountingRules::FromOptions();
    const bool exactRules = !rules.fLeading && !rules.fTrailing && !rules.fAll && rules.fCase;
    const bool baseHasReturn = exactRules && (nBase > 1 && holdsReturn(pchLine[1], pchLine[nBase]));
    // The base's lines are chained once, for both comparisons, in buckets enough for either.
    KeptChains baseChains;
    baseChains.buckets = static_cast<uint32_t>(HashBuckets(int64_t{nBase} + std::max(nA, nB)));
    keptChains_ = fShortcuts ? &baseChains : nullptr;
    struct Forget {
        KeptChains*& chains;
        ~Forget() { chains = nullptr; }
    } forget{keptChains_};
    auto compare = [&](LineIndex first, LineIndex nSide) {
        std::copy(baseHash.begin(), baseHash.end(), ulLineHash + 1);
        std::copy_n(sidePchLine + first, nSide, pchLine + nBase + 1);
        std::copy_n(sideHash + first, nSide, ulLineHash + nBase + 1);
        lNumLines[FILE_A] = nBase;
        lNumLines[FILE_B] = nSide;
        lTotalLines = nBase + nSide;
        ltLinePair[0] = ltLinePrev[0] = ltLineNext[0] = 0;
        usLineCol[0] = usBackCol[0] = 0;
        ChainIdenticalLines();
        // Pairs so far are of lines whose text is once in each file.
        for (LineIndex k = 1; k <= nBase; ++k)
            unique[k] = ltLinePair[k] != 0;
        ExpandUniquePairs();
        MatchDuplicates();
        // Only which pairs the composite places as matched counts here, not its order nor the
        // colours: the composite's matched blocks are runs of consecutive pairs of one colour, and
        // the colours only ever part runs that are not consecutive in both files, so all lines
        // left in the one role chaining gave them make the same blocks.
        lNumLines[COMPOSITE] = 0;
        Composite(1, nBase, nBase + 1, lTotalLines, 0, 0, false);
        return keptLines(nBase, nSide, unique,
                         exactRules && !baseHasReturn &&
                             !(nSide > 1 && holdsReturn(pchLine[nBase + 1], pchLine[lTotalLines])));
    };
    alignA = compare(1, nA);
    alignB = compare(nA + 1, nB);
    SeparateCrossedMoves(alignA, alignB);
}
