#include "merge/composite/BaseDecisions.h"

#include "merge/composite/Conflicts.h"
#include "merge/engine/LineIdentity.h"
#include "merge/engine/MergeEngine.h"
#include "merge/toolkit/Trace.h"

namespace {
// What a line of file A or file B is in the merge: a stable base line, one of the side's lines the
// merge holds, a line inside a conflict (the user decides), or nothing the merge holds.
struct Token {
    enum Kind : uint8_t { None, InConflict, Stable, LineA, LineB } kind = None;
    LineIndex n = 0; // the base line, the side's line or the chunk
};

// A line of the merge outside its conflicts, and the line whose text it has.
struct MergeLine {
    Token token;
    SideLine line;
};

// What to change where the saved composite first differs from the merge: stable lines whose other
// copy may stand in the right place, else chunks to make conflicts.
struct Blame {
    std::vector<LineIndex> stables;
    std::vector<int32_t> chunks;
    bool empty() const { return stables.empty() && chunks.empty(); }
};

// How many times the decisions are changed and checked again before every chunk is a conflict.
constexpr int kMostRechecks = 64;

// The decisions for one composite and plan, with the copy that stands for each stable line: file
// A's, unless the check found that file B's stands where the merge has the line.
class Decider {
  public:
    Decider(MergePlan& plan, const std::vector<CompositeEntry>& composite,
            const SameLineText& sameText)
        : plan_(plan), composite_(composite), sameText_(sameText),
          copyB_(plan.chunksBefore.size(), 0) {}

    std::vector<Decision> decideAll() const {
        std::vector<Decision> decisions(composite_.size());
        for (size_t i = 0; i < composite_.size(); ++i)
            decisions[i] = decide(composite_[i]);
        return decisions;
    }

    // Compares the texts the composite would save with the merge's, conflicts left out.
    Blame firstDisagreement(const std::vector<Decision>& decisions) const;

    // Lets file B's copy stand for the stable lines blamed that have not had it yet; false when
    // there is none.
    bool useOtherCopies(const Blame& blame) {
        bool changedAny = false;
        for (LineIndex k : blame.stables) {
            if (k > 0 && !copyB_[k]) {
                copyB_[k] = 1;
                changedAny = true;
            }
        }
        return changedAny;
    }

    // Makes the chunks given conflicts; false when each of them already was one.
    bool makeConflicts(const std::vector<int32_t>& chunks) {
        bool changedAny = false;
        for (int32_t c : chunks) {
            if (c < 0 || c >= static_cast<int32_t>(plan_.chunks.size()) ||
                plan_.chunks[c].outcome == ChunkOutcome::Conflict)
                continue;
            plan_.chunks[c].outcome = ChunkOutcome::Conflict;
            changedAny = true;
        }
        return changedAny;
    }

    bool makeAllConflicts() {
        std::vector<int32_t> all(plan_.chunks.size());
        for (size_t c = 0; c < all.size(); ++c)
            all[c] = static_cast<int32_t>(c);
        return makeConflicts(all);
    }

  private:
    Token tokenOfA(LineIndex a) const {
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

    Token tokenOfB(LineIndex b) const {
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
    Decision decide(const CompositeEntry& entry) const {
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

    std::vector<MergeLine> expectedMerge() const;
    bool skipped(const CompositeEntry& e) const;
    void blame(const Token& token, Blame& blamed) const;
    void blameEntry(const CompositeEntry& e, Blame& blamed) const;

    MergePlan& plan_;
    const std::vector<CompositeEntry>& composite_;
    const SameLineText& sameText_;
    std::vector<uint8_t> copyB_; // by base line: file B's copy stands for the stable line
};

// The merge's lines outside its conflicts, in order: each chunk before the stable line that ends
// it, the stable lines in base order.
std::vector<MergeLine> Decider::expectedMerge() const {
    std::vector<MergeLine> merge;
    size_t next = 0;
    auto chunksUpTo = [&](LineIndex k) {
        for (; next < plan_.chunks.size() && plan_.chunks[next].baseEnd <= k; ++next) {
            const MergeChunk& c = plan_.chunks[next];
            if (c.outcome == ChunkOutcome::TakeA || c.outcome == ChunkOutcome::Same)
                for (LineIndex a = c.aFirst; a < c.aEnd; ++a)
                    merge.push_back({{Token::LineA, a}, {FILE_A, a}});
            else if (c.outcome == ChunkOutcome::TakeB)
                for (LineIndex b = c.bFirst; b < c.bEnd; ++b)
                    merge.push_back({{Token::LineB, b}, {FILE_B, b}});
        }
    };
    for (size_t a = 1; a < plan_.stableOfA.size(); ++a) {
        if (const LineIndex k = plan_.stableOfA[a]; k != 0) {
            chunksUpTo(k);
            merge.push_back({{Token::Stable, k}, {FILE_A, static_cast<LineIndex>(a)}});
        }
    }
    chunksUpTo(INT32_MAX);
    return merge;
}

// True when an included entry is left out of the comparison: an added line, or a matched line
// whose halves are each inside a conflict or replaced, one of them inside a conflict.
bool Decider::skipped(const CompositeEntry& e) const {
    if (e.a == 0 || e.b == 0)
        return e.a == 0 && e.b == 0;
    const Token ta = tokenOfA(e.a);
    const Token tb = tokenOfB(e.b);
    auto live = [](const Token& t) { return t.kind != Token::None && t.kind != Token::InConflict; };
    return !live(ta) && !live(tb) && (ta.kind == Token::InConflict || tb.kind == Token::InConflict);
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

Blame Decider::firstDisagreement(const std::vector<Decision>& decisions) const {
    const std::vector<MergeLine> merge = expectedMerge();
    Blame blamed;
    size_t j = 0;
    for (size_t i = 0; i < composite_.size(); ++i) {
        const CompositeEntry& e = composite_[i];
        if (decisions[i] != Decision::Include || skipped(e))
            continue;
        const SideLine shown = e.a != 0 ? SideLine{FILE_A, e.a} : SideLine{FILE_B, e.b};
        if (j < merge.size() && sameText_(shown, merge[j].line)) {
            ++j;
            continue;
        }
        blameEntry(e, blamed);
        if (j < merge.size())
            blame(merge[j].token, blamed);
        return blamed;
    }
    if (j < merge.size())
        blame(merge[j].token, blamed);
    return blamed;
}
} // namespace

// Where the composite and the merge differ, the cheapest change first: the other copy of a stable
// line (the composite orders the unmatched lines of a gap file A's first, so file B's copy of a
// line both kept may be the one that stands right), else a conflict.
std::vector<Decision> DecideComposite(MergePlan& plan, const std::vector<CompositeEntry>& composite,
                                      const SameLineText& sameText) {
    Decider decider(plan, composite, sameText);
    for (int rechecks = 0; rechecks < kMostRechecks; ++rechecks) {
        std::vector<Decision> decisions = decider.decideAll();
        const Blame blamed = decider.firstDisagreement(decisions);
        if (blamed.empty())
            return decisions;
        if (!decider.useOtherCopies(blamed) && !decider.makeConflicts(blamed.chunks))
            break;
    }
    // Changing single places did not bring the two together: every changed chunk becomes a
    // conflict, and when even that does not, every line that is not matched.
    decider.makeAllConflicts();
    std::vector<Decision> decisions = decider.decideAll();
    if (!decider.firstDisagreement(decisions).empty())
        for (size_t i = 0; i < composite.size(); ++i)
            if ((composite[i].a == 0) != (composite[i].b == 0))
                decisions[i] = Decision::Conflict;
    return decisions;
}

// The composite's lines as the merge sees them: a line of file A stands for itself and, placed as
// matched, for its partner; a moved line of either file only for itself.
void MergeEngine::ApplyBaseDecisions(const BaseAlignment& alignA, const BaseAlignment& alignB) {
    TRACE_FUNCTION("MergeFrame::ApplyBaseDecisions(const BaseAlignment&,const BaseAlignment&)");
    const LineIndex nA = lNumLines[FILE_A];
    auto index = [nA](SideLine line) { return line.side == FILE_A ? line.n : nA + line.n; };
    const SameLineText sameText = [&index](SideLine x, SideLine y) {
        const LineIndex ltX = index(x), ltY = index(y);
        return ltX == ltY || IdenticalText(ltX, ltY);
    };
    MergePlan plan = PlanMerge(alignA, alignB, sameText);

    std::vector<LineIndex> lines;
    std::vector<CompositeEntry> entries;
    for (LineIndex lt = ltLineNext[0]; lt != 0; lt = ltLineNext[lt]) {
        lines.push_back(lt);
        if (lt > nA)
            entries.push_back({0, lt - nA});
        else if (usBackCol[lt] == ROLE_BACK_MATCHED)
            entries.push_back({lt, ltLinePair[lt] - nA});
        else
            entries.push_back({lt, 0});
    }
    const std::vector<Decision> decisions = DecideComposite(plan, entries, sameText);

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
