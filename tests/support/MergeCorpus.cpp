/*
 * Generates three-way merge inputs: a base text that resembles source code and two edited versions
 * of it, with the expected kind of outcome. MergeCorpus divides the base into stretches and gives
 * each an owner, so the outcome is known beforehand. RandomEditCorpus edits anywhere and leaves
 * the outcome open. All choices come from generators with fixed seeds, so a case name stands for
 * the same texts on each run of a build. Adding, removing or reordering random draws changes the
 * texts generated after that point.
 */
#include "support/MergeCorpus.h"

#include <algorithm>
#include <random>

namespace {
// The length of each word list enters the random choice, so adding a word also changes the
// generated texts.
const char* const kTypes[] = {"int", "auto", "bool", "size_t", "std::string", "double"};
const char* const kNames[] = {"count", "index", "result", "buffer", "value", "length",
                              "first", "last",  "total",  "offset", "line",  "name"};
const char* const kCalls[] = {"update", "append", "reset", "compute", "flush", "check"};

// N is deduced from the array, and the distribution includes both ends, hence N - 1.
template <size_t N> std::string pick(std::mt19937& random, const char* const (&words)[N]) {
    return words[std::uniform_int_distribution<size_t>(0, N - 1)(random)];
}

int roll(std::mt19937& random, int first, int last) {
    return std::uniform_int_distribution<int>(first, last)(random);
}

// Returns one line without its line end. `depth` carries the brace nesting from call to call, so a
// caller that wants consistent indentation passes the same variable each time.
std::string codeLine(std::mt19937& random, int& depth) {
    // One roll from 0 to 99 picks the kind by thresholds: below 8 is a blank line, 23 to 54 a
    // declaration, 55 to 79 a call, and 80 upwards a return.
    const int kind = roll(random, 0, 99);
    const std::string number = std::to_string(roll(random, 0, 999));
    const std::string name = pick(random, kNames);
    const std::string indent(static_cast<size_t>(depth) * 4, ' ');
    if (kind < 8)
        return "";
    // At depth 0 there is nothing to close, so a roll of 8 to 12 falls through and opens a block
    // instead. The depth drops before indenting, which lines the brace up with its "if".
    if (kind < 13 && depth > 0) {
        --depth;
        return std::string(static_cast<size_t>(depth) * 4, ' ') + "}";
    }
    // Nesting stops at 4; at that depth a roll of 13 to 17 falls through to the comment line.
    if (kind < 18 && depth < 4) {
        ++depth;
        return indent + "if (" + name + " > " + number + ") {";
    }
    if (kind < 23)
        return indent + "// " + pick(random, kCalls) + " the " + name + " before the next pass";
    if (kind < 55)
        return indent + pick(random, kTypes) + " " + name + number + " = " + pick(random, kNames) +
               " * " + number + ";";
    if (kind < 80)
        return indent + name + "." + pick(random, kCalls) + "(" + number + ");";
    return indent + "return " + name + " + " + number + ";";
}

using Lines = std::vector<std::string>;

std::string join(const Lines& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + '\n';
    return text;
}

// The inverse of join for text that ends in a newline: "a\nb\n" gives {"a", "b"}. Anything after
// the last newline is dropped.
Lines split(const std::string& text) {
    Lines lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// One edit of base lines [at, at + removed): they are replaced by `added`.
struct Edit {
    // Counts lines of the unedited base, not of a text that already has other edits in it.
    size_t at;
    // 0 makes the edit a pure insertion before line `at`.
    size_t removed;
    Lines added;
};

// A random edit inside base lines [from, to) of `base`: new lines inserted, lines deleted, a line
// changed, or a block moved further down (deleted here, inserted below, as one edit).
Edit randomEdit(std::mt19937& random, const Lines& base, size_t from, size_t to) {
    int depth = 1;
    const size_t at = from + static_cast<size_t>(roll(random, 0, static_cast<int>(to - from) / 2));
    switch (roll(random, 0, 3)) {
    case 0: {
        Lines added;
        // The numbered tail keeps an inserted line from being empty even when codeLine returns a
        // blank one.
        for (int n = roll(random, 1, 4); n > 0; --n)
            added.push_back(codeLine(random, depth) + " // new " +
                            std::to_string(roll(random, 0, 99999)));
        return {at, 0, added};
    }
    case 1:
        return {at, static_cast<size_t>(roll(random, 1, 3)), {}};
    case 2:
        return {at, 1, {base[at] + " // changed " + std::to_string(roll(random, 0, 99999))}};
    default: {
        // Lines [at, at + length) go after line `after`, all within [from, to).
        const size_t length = static_cast<size_t>(roll(random, 2, 4));
        // With at = 12 and length = 4, up to 5 more lines would reach 21, so the end is capped at
        // `to`, here 20. At least two lines still follow the block, so the move does change the
        // order of positions.
        const size_t after = std::min(to, at + length + static_cast<size_t>(roll(random, 2, 5)));
        Lines moved(base.begin() + static_cast<long>(at + length),
                    base.begin() + static_cast<long>(after));
        moved.insert(moved.end(), base.begin() + static_cast<long>(at),
                     base.begin() + static_cast<long>(at + length));
        return {at, after - at, moved};
    }
    }
}

// The base with `edits` applied (they do not overlap).
std::string apply(const Lines& base, std::vector<Edit> edits) {
    // Works from the bottom up, because an edit shifts the lines below it. Applying the edit at 28
    // before the one at 4 keeps both base positions valid.
    std::sort(edits.begin(), edits.end(), [](const Edit& x, const Edit& y) { return x.at > y.at; });
    Lines lines = base;
    for (const Edit& e : edits) {
        lines.erase(lines.begin() + static_cast<long>(e.at),
                    lines.begin() + static_cast<long>(e.at + e.removed));
        lines.insert(lines.begin() + static_cast<long>(e.at), e.added.begin(), e.added.end());
    }
    return join(lines);
}

// Who edits a stretch of the base.
enum class Owner { Nobody, Ours, Theirs, Both, SameEdit };

MergeCase makeCase(const std::string& name, uint32_t seed, const std::vector<Owner>& owners) {
    std::mt19937 random(seed);
    constexpr size_t kStretch = 24; // base lines per stretch; 4 at each end are never edited
    // codeLine never returns a newline, so the split gives exactly kStretch lines per owner.
    const Lines base = split(SourceLike(static_cast<int>(owners.size() * kStretch), seed));
    std::vector<Edit> ours, theirs;
    bool conflicting = false;
    for (size_t s = 0; s < owners.size(); ++s) {
        const size_t from = s * kStretch + 4, to = (s + 1) * kStretch - 4;
        switch (owners[s]) {
        case Owner::Nobody:
            break;
        case Owner::Ours:
            ours.push_back(randomEdit(random, base, from, to));
            break;
        case Owner::Theirs:
            theirs.push_back(randomEdit(random, base, from, to));
            break;
        case Owner::Both: {
            // The same line changed into two different lines.
            const size_t at = from + static_cast<size_t>(roll(random, 0, 5));
            ours.push_back({at, 1, {base[at] + " // ours"}});
            theirs.push_back({at, 1, {base[at] + " // theirs"}});
            conflicting = true;
            break;
        }
        case Owner::SameEdit: {
            // Drawn once and given to both sides. Two separate draws would produce different
            // edits, and the case could no longer count as Clean.
            const Edit edit = randomEdit(random, base, from, to);
            ours.push_back(edit);
            theirs.push_back(edit);
            break;
        }
        }
    }
    // A single stretch owned by Both makes the whole case Conflicting, whatever the other
    // stretches hold.
    return {name, join(base), apply(base, ours), apply(base, theirs),
            conflicting ? MergeCase::Conflicting : MergeCase::Clean};
}
} // namespace

std::string SourceLike(int lines, uint32_t seed) {
    std::mt19937 random(seed);
    Lines out;
    int depth = 0;
    // Blank lines count as well, so the result has exactly `lines` lines. The text may end with
    // blocks still open.
    while (static_cast<int>(out.size()) < lines)
        out.push_back(codeLine(random, depth));
    return join(out);
}

// `edits` random edits anywhere in `base`, one after another.
std::string randomlyEdited(const std::string& base, std::mt19937& random, int edits,
                           const std::string& tag) {
    Lines lines = split(base);
    // Deletions can use up all the lines, and the roll below needs at least one. Positions refer
    // to the text as edited so far, so a later edit may hit or undo an earlier one.
    for (int e = 0; e < edits && !lines.empty(); ++e) {
        const size_t at = static_cast<size_t>(roll(random, 0, static_cast<int>(lines.size()) - 1));
        const auto where = lines.begin() + static_cast<long>(at);
        switch (roll(random, 0, 4)) {
        case 0:
            lines.insert(where, "    added " + tag + std::to_string(roll(random, 0, 999)) + ";");
            break;
        case 1:
            lines.erase(where);
            break;
        case 2:
            lines[at] += " // " + tag;
            break;
        case 3:
            lines.insert(where, "");
            break;
        default: {
            // Moves up to three lines down past 1 to 30 others. Near the end both limits apply: at
            // = 198 of 200 lines gives length 2 and to = 200, and the rotation changes nothing.
            const size_t length = std::min<size_t>(3, lines.size() - at);
            const size_t to =
                std::min(lines.size(), at + length + static_cast<size_t>(roll(random, 1, 30)));
            std::rotate(where, where + static_cast<long>(length),
                        lines.begin() + static_cast<long>(to));
            break;
        }
        }
    }
    return join(lines);
}

std::vector<MergeCase> RandomEditCorpus(int count) {
    std::vector<MergeCase> corpus;
    for (int i = 0; i < count; ++i) {
        // The edits and the base have separate seeds, so case 1 uses 8 for its edits and 6 for its
        // base.
        std::mt19937 random(static_cast<uint32_t>(7 * i + 1));
        const std::string base = SourceLike(200, static_cast<uint32_t>(i + 5));
        const int oursEdits = roll(random, 1, 6), theirsEdits = roll(random, 1, 6);
        std::string ours = randomlyEdited(base, random, oursEdits, "ours");
        std::string theirs = randomlyEdited(base, random, theirsEdits, "theirs");
        // Both sides edit the same base without regard to each other, so their changes may or may
        // not collide; hence Either.
        corpus.push_back({"Random" + std::to_string(i), base, ours, theirs, MergeCase::Either});
    }
    return corpus;
}

std::vector<MergeCase> MergeCorpus(int perKind) {
    using O = Owner;
    // The stretches of each kind in order, one base block per entry: "Ours" has seven, which makes
    // 168 base lines with four edits. The two kinds that contain Both come out Conflicting, the
    // others Clean.
    const struct {
        const char* name;
        std::vector<Owner> owners;
    } kinds[] = {
        {"Ours", {O::Nobody, O::Ours, O::Nobody, O::Ours, O::Ours, O::Nobody, O::Ours}},
        {"Theirs", {O::Theirs, O::Nobody, O::Theirs, O::Theirs, O::Nobody, O::Theirs}},
        {"BothApart", {O::Ours, O::Theirs, O::Nobody, O::Theirs, O::Ours, O::Ours, O::Theirs}},
        {"SameEdit", {O::Ours, O::SameEdit, O::Theirs, O::SameEdit, O::Nobody}},
        {"SamePlace", {O::Ours, O::Both, O::Theirs, O::Nobody}},
        {"SamePlaceTwice", {O::Both, O::Theirs, O::Ours, O::Both, O::Ours}},
    };
    std::vector<MergeCase> corpus;
    // The seed uses the number of cases so far: with perKind = 2 the seeds run 1, 1002, 2001,
    // 3002. They stay distinct for perKind up to 1000, but changing perKind gives the later kinds
    // other texts under the same names.
    for (const auto& kind : kinds)
        for (int i = 0; i < perKind; ++i)
            corpus.push_back(makeCase(std::string(kind.name) + std::to_string(i),
                                      static_cast<uint32_t>(1000 * corpus.size() + i + 1),
                                      kind.owners));
    return corpus;
}
