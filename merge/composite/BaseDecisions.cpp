#include "merge/composite/BaseDecisions.h"

#include "merge/composite/Conflicts.h"
#include "merge/engine/LineIdentity.h"
#include "merge/engine/MergeEngine.h"
#include "merge/toolkit/Trace.h"

#include <algorithm>
#include <cstdint>

namespace {
// What a line of file A or file B is in the merge: a stable base line, one of the side's lines the
// merge holds, a line inside a conflict (the user decides), or nothing the merge holds.
struct Token {
    enum Kind : uint8_t { None, InConflict, Stable, LineA, LineB } kind = None;
    LineIndex n = 0; // the base line, the side's line or the chunk
};

// The merge outside its conflicts is a sequence of items in base order: each chunk (its lines as
// taken, none for a conflict) before the stable line that ends it, and each stable line.
struct MergeItem {
    int32_t chunk;    // index in plan.chunks, -1 for a stable line
    LineIndex stable; // the stable base line, 0 for a chunk
    LineIndex a;      // the stable line's copy in file A
};

// A place in the merge: the next line is line `offset` of item `item`.
struct MergePlace {
    int32_t item = 0;
    int32_t offset = 0;
};

// What to change where the saved composite first differs from the merge: stable lines whose other
// copy may stand in the right place, else chunks to make conflicts.
struct Blame {
    std::vector<LineIndex> stables;
    std::vector<int32_t> chunks;
};

// Steps of the check allowed, per composite line, before every chunk is made a conflict at once.
constexpr size_t kStepsPerLine = 32;

// The decisions for one composite and plan, with the copy that stands for each stable line: file
// A's, unless the check found that file B's stands where the merge has the line.
//
// The check walks the composite and the merge side by side. Where they part, the cheapest change
// is made (the other copy of a stable line, else conflicts) and the walk goes on from the last
// place before anything that change touches: its lines in the composite and in the merge. So a
// change costs the lines walked again, mostly a few, not the whole file.
class Decider {
  public:
    Decider(MergePlan& plan, const std::vector<CompositeEntry>& composite,
            const SameLineText& sameText);

    // Walks until the composite agrees with the merge; false when the step budget ran out first.
    bool check();
    // Every changed chunk a conflict.
    void makeAllConflicts();

    std::vector<Decision> decideAll() const {
        std::vector<Decision> decisions(composite_.size());
        for (size_t i = 0; i < composite_.size(); ++i)
            decisions[i] = decide(composite_[i]);
        return decisions;
    }

  private:
    Token tokenOfA(LineIndex a) const;
    Token tokenOfB(LineIndex b) const;
    Decision decide(const CompositeEntry& entry) const;
    bool skipped(const CompositeEntry& e) const;

    int32_t linesOf(const MergeItem& item) const;
    // Moves `place` over items that have no line left; false at the merge's end.
    bool normalise(MergePlace& place) const;
    SideLine lineAt(const MergePlace& place) const;
    Token tokenAt(const MergePlace& place) const;

    void blame(const Token& token, Blame& blamed) const;
    void blameEntry(const CompositeEntry& e, Blame& blamed) const;
    // Applies the cheapest change for `blamed`; the first composite line whose walk it may have
    // changed, or SIZE_MAX when there was nothing left to change.
    size_t change(const Blame& blamed, size_t stoppedAt);
    size_t firstReaching(int32_t item, size_t stoppedAt) const;

    // A line has its own text: most lines of the walk are the merge's line itself.
    bool sameLine(SideLine x, SideLine y) const {
        return (x.side == y.side && x.n == y.n) || sameText_(x, y);
    }

    MergePlan& plan_;
    const std::vector<CompositeEntry>& composite_;
    const SameLineText& sameText_;
    std::vector<uint8_t> copyB_;             // by base line: file B's copy stands for it
    std::vector<MergeItem> items_;           // the merge's items in order
    std::vector<int32_t> itemOfChunk_;       // by chunk: its item
    std::vector<int32_t> itemOfStable_;      // by base line: its item, -1 when not stable
    std::vector<size_t> firstEntryOfChunk_;  // by chunk: the first composite line in it
    std::vector<size_t> firstEntryOfStable_; // by base line: the first copy in the composite
    std::vector<MergePlace> placeBefore_;    // by composite line: the merge's place before it
};

Decider::Decider(MergePlan& plan, const std::vector<CompositeEntry>& composite,
                 const SameLineText& sameText)
    : plan_(plan), composite_(composite), sameText_(sameText), copyB_(plan.chunksBefore.size(), 0),
      itemOfChunk_(plan.chunks.size(), -1), itemOfStable_(plan.chunksBefore.size(), -1),
      firstEntryOfChunk_(plan.chunks.size(), SIZE_MAX),
      firstEntryOfStable_(plan.chunksBefore.size(), SIZE_MAX), placeBefore_(composite.size() + 1) {
    items_.reserve(plan_.chunks.size() + plan_.stableOfA.size());
    size_t next = 0;
    auto chunksUpTo = [&](LineIndex k) {
        for (; next < plan_.chunks.size() && plan_.chunks[next].baseEnd <= k; ++next) {
            itemOfChunk_[next] = static_cast<int32_t>(items_.size());
            items_.push_back({static_cast<int32_t>(next), 0, 0});
        }
    };
    for (size_t a = 1; a < plan_.stableOfA.size(); ++a) {
        if (const LineIndex k = plan_.stableOfA[a]; k != 0) {
            chunksUpTo(k);
            itemOfStable_[k] = static_cast<int32_t>(items_.size());
            items_.push_back({-1, k, static_cast<LineIndex>(a)});
        }
    }
    chunksUpTo(INT32_MAX);

    auto note = [](size_t& first, size_t i) { first = std::min(first, i); };
    for (size_t i = 0; i < composite_.size(); ++i) {
        const CompositeEntry& e = composite_[i];
        if (e.a != 0) {
            if (plan_.chunkOfA[e.a] >= 0)
                note(firstEntryOfChunk_[plan_.chunkOfA[e.a]], i);
            else
                note(firstEntryOfStable_[plan_.stableOfA[e.a]], i);
        }
        if (e.b != 0) {
            if (plan_.chunkOfB[e.b] >= 0)
                note(firstEntryOfChunk_[plan_.chunkOfB[e.b]], i);
            else
                note(firstEntryOfStable_[plan_.stableOfB[e.b]], i);
        }
    }
}

Token Decider::tokenOfA(LineIndex a) const {
    const int32_t c = plan_.chunkOfA[a];
    if (c < 0)
        return {Token::Stable, plan_.stableOfA[a]};
    switch (plan_.chunks[c].outcome) {
    case ChunkOutcome::TakeB:
        return {};
    case ChunkOutcome::Conflict:
        return {Token::InConflict, c};
    default:
        return {Token::LineA, a};
    }
}

Token Decider::tokenOfB(LineIndex b) const {
    const int32_t c = plan_.chunkOfB[b];
    if (c < 0)
        return {Token::Stable, plan_.stableOfB[b]};
    switch (plan_.chunks[c].outcome) {
    case ChunkOutcome::TakeB:
        return {Token::LineB, b};
    case ChunkOutcome::Conflict:
        return {Token::InConflict, c};
    default: // file A's lines stand for the chunk
        return {};
    }
}

// One copy of a stable line stands for it, the other is left out.
Decision Decider::decide(const CompositeEntry& entry) const {
    if ((entry.a != 0) == (entry.b != 0))
        return Decision::Include; // matched, or added
    const Token token = entry.a != 0 ? tokenOfA(entry.a) : tokenOfB(entry.b);
    switch (token.kind) {
    case Token::Stable:
        return (entry.b != 0) == (copyB_[token.n] != 0) ? Decision::Include : Decision::Exclude;
    case Token::InConflict:
        return Decision::Conflict;
    case Token::None:
        return Decision::Exclude;
    default:
        return Decision::Include;
    }
}

// True when an included entry is left out of the check: an added line, or a matched line whose
// halves are each inside a conflict or replaced, one of them inside a conflict.
bool Decider::skipped(const CompositeEntry& e) const {
    if (e.a == 0 || e.b == 0)
        return e.a == 0 && e.b == 0;
    const Token ta = tokenOfA(e.a);
    const Token tb = tokenOfB(e.b);
    auto live = [](const Token& t) { return t.kind != Token::None && t.kind != Token::InConflict; };
    return !live(ta) && !live(tb) && (ta.kind == Token::InConflict || tb.kind == Token::InConflict);
}

int32_t Decider::linesOf(const MergeItem& item) const {
    if (item.chunk < 0)
        return 1;
    const MergeChunk& c = plan_.chunks[item.chunk];
    switch (c.outcome) {
    case ChunkOutcome::TakeB:
        return c.bEnd - c.bFirst;
    case ChunkOutcome::Conflict:
        return 0;
    default:
        return c.aEnd - c.aFirst;
    }
}

bool Decider::normalise(MergePlace& place) const {
    while (place.item < static_cast<int32_t>(items_.size()) &&
           place.offset >= linesOf(items_[place.item])) {
        ++place.item;
        place.offset = 0;
    }
    return place.item < static_cast<int32_t>(items_.size());
}

SideLine Decider::lineAt(const MergePlace& place) const {
    const MergeItem& item = items_[place.item];
    if (item.chunk < 0)
        return {FILE_A, item.a};
    const MergeChunk& c = plan_.chunks[item.chunk];
    return c.outcome == ChunkOutcome::TakeB ? SideLine{FILE_B, c.bFirst + place.offset}
                                            : SideLine{FILE_A, c.aFirst + place.offset};
}

Token Decider::tokenAt(const MergePlace& place) const {
    const MergeItem& item = items_[place.item];
    if (item.chunk < 0)
        return {Token::Stable, item.stable};
    const SideLine line = lineAt(place);
    return {line.side == FILE_B ? Token::LineB : Token::LineA, line.n};
}

// A line standing where it should not: its chunk, or a stable line and the chunks on either side.
void Decider::blame(const Token& token, Blame& blamed) const {
    switch (token.kind) {
    case Token::LineA:
        blamed.chunks.push_back(plan_.chunkOfA[token.n]);
        break;
    case Token::LineB:
        blamed.chunks.push_back(plan_.chunkOfB[token.n]);
        break;
    case Token::Stable:
        blamed.stables.push_back(token.n);
        blamed.chunks.push_back(plan_.chunksBefore[token.n] - 1);
        blamed.chunks.push_back(plan_.chunksBefore[token.n]);
        break;
    default:
        break;
    }
}

void Decider::blameEntry(const CompositeEntry& e, Blame& blamed) const {
    if (e.a != 0)
        blame(plan_.chunkOfA[e.a] >= 0 ? Token{Token::LineA, e.a}
                                       : Token{Token::Stable, plan_.stableOfA[e.a]},
              blamed);
    if (e.b != 0)
        blame(plan_.chunkOfB[e.b] >= 0 ? Token{Token::LineB, e.b}
                                       : Token{Token::Stable, plan_.stableOfB[e.b]},
              blamed);
}

// The first composite line before which the walk had reached item `item` (or gone past it); the
// line it stopped at when it had not reached the item yet (the composite may end before the
// merge does).
size_t Decider::firstReaching(int32_t item, size_t stoppedAt) const {
    const auto end = placeBefore_.begin() + static_cast<std::ptrdiff_t>(stoppedAt) + 1;
    const auto reached = std::partition_point(
        placeBefore_.begin(), end, [item](const MergePlace& p) { return p.item < item; });
    return std::min(static_cast<size_t>(reached - placeBefore_.begin()), stoppedAt);
}

size_t Decider::change(const Blame& blamed, size_t stoppedAt) {
    size_t restart = SIZE_MAX;
    auto touched = [&](size_t firstEntry, int32_t item) {
        restart = std::min({restart, firstEntry, firstReaching(item, stoppedAt)});
    };
    for (LineIndex k : blamed.stables) {
        if (k > 0 && !copyB_[k]) {
            copyB_[k] = 1;
            touched(firstEntryOfStable_[k], itemOfStable_[k]);
        }
    }
    if (restart != SIZE_MAX)
        return restart;
    for (int32_t c : blamed.chunks) {
        if (c < 0 || c >= static_cast<int32_t>(plan_.chunks.size()) ||
            plan_.chunks[c].outcome == ChunkOutcome::Conflict)
            continue;
        plan_.chunks[c].outcome = ChunkOutcome::Conflict;
        touched(firstEntryOfChunk_[c], itemOfChunk_[c]);
    }
    return restart;
}

bool Decider::check() {
    size_t budget = kStepsPerLine * (composite_.size() + 64);
    size_t i = 0;
    MergePlace place;
    for (;;) {
        // Walk from composite line i and merge place `place` to where the two part.
        Blame blamed;
        for (; i < composite_.size(); ++i) {
            if (budget-- == 0)
                return false;
            normalise(place);
            placeBefore_[i] = place;
            const CompositeEntry& e = composite_[i];
            if (decide(e) != Decision::Include || skipped(e))
                continue;
            const SideLine shown = e.a != 0 ? SideLine{FILE_A, e.a} : SideLine{FILE_B, e.b};
            if (place.item < static_cast<int32_t>(items_.size()) &&
                sameLine(shown, lineAt(place))) {
                ++place.offset;
                continue;
            }
            blameEntry(e, blamed);
            break;
        }
        const bool mergeLeft = normalise(place);
        if (i == composite_.size()) {
            placeBefore_[i] = place;
            if (!mergeLeft)
                return true;
        }
        if (mergeLeft)
            blame(tokenAt(place), blamed);
        const size_t restart = change(blamed, i);
        if (restart == SIZE_MAX)
            return false;
        i = restart;
        place = placeBefore_[i];
    }
}

void Decider::makeAllConflicts() {
    for (MergeChunk& chunk : plan_.chunks)
        chunk.outcome = ChunkOutcome::Conflict;
}

// DecideComposite in two steps: the plan's outcomes first, as soon as it is built, and the
// decisions only when asked for. Where changing single places does not bring the composite and
// the merge together, every changed chunk is a conflict: the outcomes are final then, and only the
// decisions are yet to be checked against the merge.
class PlanDecisions {
  public:
    PlanDecisions(MergePlan& plan, const std::vector<CompositeEntry>& composite,
                  const SameLineText& sameText)
        : composite_(composite), decider_(plan, composite, sameText), agrees_(decider_.check()) {
        if (!agrees_)
            decider_.makeAllConflicts();
    }

    std::vector<Decision> decisions() {
        if (agrees_)
            return decider_.decideAll();
        // Should even that not bring the two together, every line that is not matched.
        const bool agrees = decider_.check();
        std::vector<Decision> decisions = decider_.decideAll();
        if (!agrees)
            for (size_t i = 0; i < composite_.size(); ++i)
                if ((composite_[i].a == 0) != (composite_[i].b == 0))
                    decisions[i] = Decision::Conflict;
        return decisions;
    }

  private:
    const std::vector<CompositeEntry>& composite_;
    Decider decider_;
    bool agrees_;
};
} // namespace

// Where the composite and the merge differ, the cheapest change first: the other copy of a stable
// line (the composite orders the unmatched lines of a gap file A's first, so file B's copy of a
// line both kept may be the one that stands right), else a conflict.
std::vector<Decision> DecideComposite(MergePlan& plan, const std::vector<CompositeEntry>& composite,
                                      const SameLineText& sameText) {
    return PlanDecisions(plan, composite, sameText).decisions();
}

namespace {
// The base lines that a line of the merge's item spans: a chunk's base lines (none for a chunk
// that only adds lines: then last < first), or the stable line.
struct BaseSpan {
    LineIndex first, last;
};

BaseSpan spanOf(const MergePlan& plan, int32_t chunk, LineIndex stable) {
    if (chunk >= 0)
        return {plan.chunks[chunk].baseFirst, plan.chunks[chunk].baseEnd - 1};
    return {stable, stable};
}

bool isConflict(const MergePlan& plan, int32_t chunk) {
    return chunk >= 0 && plan.chunks[chunk].outcome == ChunkOutcome::Conflict;
}

void unkeep(BaseAlignment& align, LineIndex k) {
    if (const LineIndex s = align.sideOfBase[k]; s != 0) {
        align.baseOfSide[s] = 0;
        align.sideOfBase[k] = 0;
    }
}
} // namespace

std::vector<Decision> DecideWithBase(BaseAlignment& alignA, BaseAlignment& alignB,
                                     const std::vector<CompositeEntry>& composite,
                                     const SameLineText& sameText) {
    constexpr int kRounds = 8;
    const auto nBase = static_cast<LineIndex>(alignA.sideOfBase.size()) - 1;
    for (int round = 0;; ++round) {
        MergePlan plan = PlanMerge(alignA, alignB, sameText);
        // The decisions are needed only from the round that plans the merge for the last time.
        PlanDecisions planned(plan, composite, sameText);
        // By base line: +1 where a span to join starts, -1 after it ends.
        std::vector<int32_t> spanEdges;
        std::vector<size_t> across; // the matched lines that stand for two places
        for (size_t i = 0; i < composite.size(); ++i) {
            const CompositeEntry& e = composite[i];
            if (e.a == 0 || e.b == 0)
                continue;
            const int32_t ca = plan.chunkOfA[e.a], cb = plan.chunkOfB[e.b];
            if ((ca >= 0 && ca == cb) || (!isConflict(plan, ca) && !isConflict(plan, cb)))
                continue;
            const BaseSpan x = spanOf(plan, ca, plan.stableOfA[e.a]);
            const BaseSpan y = spanOf(plan, cb, plan.stableOfB[e.b]);
            const LineIndex first = std::min(x.first, y.first), last = std::max(x.last, y.last);
            if (last < first)
                continue;
            if (spanEdges.empty())
                spanEdges.assign(static_cast<size_t>(nBase) + 2, 0);
            ++spanEdges[first];
            --spanEdges[last + 1];
            across.push_back(i);
        }
        if (across.empty())
            return planned.decisions();
        if (round == kRounds) {
            std::vector<Decision> decisions = planned.decisions();
            for (size_t i : across)
                decisions[i] = Decision::Conflict;
            return decisions;
        }
        int32_t open = 0;
        for (LineIndex k = 1; k <= nBase; ++k) {
            open += spanEdges[k];
            if (open > 0) {
                unkeep(alignA, k);
                unkeep(alignB, k);
            }
        }
    }
}

// The composite's lines as the merge sees them: a line of file A stands for itself and, placed as
// matched, for its partner; a moved line of either file only for itself.
void MergeEngine::ApplyBaseDecisions(BaseAlignment& alignA, BaseAlignment& alignB) {
    TRACE_FUNCTION("MergeFrame::ApplyBaseDecisions(BaseAlignment&,BaseAlignment&)");
    const LineIndex nA = lNumLines[FILE_A];
    auto index = [nA](SideLine line) { return line.side == FILE_A ? line.n : nA + line.n; };
    // The merge is of bytes: lines the comparison counts as the same (a carriage return, blanks it
    // ignores) are different lines to it, so that neither side's version is lost.
    const SameLineText sameText = [&index](SideLine x, SideLine y) {
        const LineIndex ltX = index(x), ltY = index(y);
        return ltX == ltY || IdenticalBytes(ltX, ltY);
    };
    std::vector<LineIndex> lines;
    std::vector<CompositeEntry> entries;
    lines.reserve(static_cast<size_t>(lNumLines[COMPOSITE]));
    entries.reserve(static_cast<size_t>(lNumLines[COMPOSITE]));
    for (LineIndex lt = ltLineNext[0]; lt != 0; lt = ltLineNext[lt]) {
        lines.push_back(lt);
        if (lt > nA)
            entries.push_back({0, lt - nA});
        else if (usBackCol[lt] == ROLE_BACK_MATCHED)
            entries.push_back({lt, ltLinePair[lt] - nA});
        else
            entries.push_back({lt, 0});
    }
    const std::vector<Decision> decisions = DecideWithBase(alignA, alignB, entries, sameText);

    // Conflict lines next to each other make one conflict; a line left out does not part them.
    conflicts.start(lTotalLines);
    bool inConflict = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        switch (decisions[i]) {
        case Decision::Exclude:
            fFlag[lines[i]] |= FLAG_EXCLUDED;
            ++lExcluded;
            break;
        case Decision::Conflict:
            conflicts.add(lines[i], inConflict);
            inConflict = true;
            break;
        case Decision::Include:
            inConflict = false;
            break;
        }
    }
    TRACE_TEXT("Conflicts: " + std::to_string(conflicts.count()) +
               ", lines excluded: " + std::to_string(lExcluded));
    titles[COMPOSITE] = TitleWithConflicts(compositeTitle, conflicts.left());
}
