#include "merge/engine/InnerDifferences.h"

#include <algorithm>
#include <utility>

namespace {
// A byte above 0x7F of a text drawn as Latin-1 is this plus the byte: it never equals a character
// of a UTF-8 text, whose bytes differ.
constexpr uint32_t kLatin1High = 0x110000;

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// One character of a drawn text.
struct Unit {
    uint32_t value;  // its code point, folded unless the comparison is case-sensitive
    uint32_t offset; // its first byte
    uint32_t length; // its bytes
};

enum class Kind { Blank, Word, Other };

Kind kindOf(uint32_t value) {
    if (value <= 0x20)
        return Kind::Blank;
    const bool letterOrDigit = (value >= '0' && value <= '9') || (value >= 'a' && value <= 'z') ||
                               (value >= 'A' && value <= 'Z');
    return letterOrDigit || value == '_' || value >= 0x80 ? Kind::Word : Kind::Other;
}

std::vector<Unit> decode(DrawnText text, bool fCase) {
    std::vector<Unit> units;
    units.reserve(text.bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.bytes.data());
    const auto size = static_cast<uint32_t>(text.bytes.size());
    for (uint32_t at = 0; at < size;) {
        const unsigned char c = p[at];
        uint32_t length = 1;
        uint32_t value = folded(c, fCase);
        if (c >= 0x80 && !text.utf8) {
            value = kLatin1High + c;
        } else if (c >= 0x80) {
            length = std::min<uint32_t>(c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4, size - at);
            value = c & (0x7Fu >> length);
            for (uint32_t k = 1; k < length; ++k)
                value = value << 6 | (p[at + k] & 0x3Fu);
        }
        units.push_back({value, at, length});
        at += length;
    }
    return units;
}

// A run of compared characters that is compared as one: a word, a run of blanks, or one other
// character. first and count are places in Side::counted.
struct Token {
    uint32_t first;
    uint32_t count;
    uint64_t hash;
};

// One text being compared: its characters, those the options count, their words, and which of
// the counted characters differ.
struct Side {
    Side(DrawnText text, const CountingRules& rules) : units(decode(text, rules.fCase)) {
        std::size_t begin = 0, end = units.size();
        auto blank = [this](std::size_t k) { return units[k].value <= 0x20; };
        if (rules.fLeading)
            while (begin < end && blank(begin))
                ++begin;
        if (rules.fTrailing)
            while (end > begin && blank(end - 1))
                --end;
        counted.reserve(end - begin);
        for (std::size_t k = begin; k < end; ++k)
            if (!(rules.fAll && blank(k)))
                counted.push_back(static_cast<uint32_t>(k));
        marked.assign(counted.size(), false);
        makeTokens();
    }

    uint32_t value(uint32_t place) const { return units[counted[place]].value; }

    void makeTokens() {
        for (uint32_t place = 0; place < counted.size(); ++place) {
            const Kind kind = kindOf(value(place));
            const bool extends = !tokens.empty() && kind != Kind::Other &&
                                 kindOf(value(tokens.back().first)) == kind;
            if (!extends)
                tokens.push_back({place, 0, 14695981039346656037ull});
            Token& token = tokens.back();
            ++token.count;
            token.hash = (token.hash ^ value(place)) * 1099511628211ull;
        }
    }

    // Counted places [begin, end) of tokens [first, last).
    std::pair<uint32_t, uint32_t> places(uint32_t first, uint32_t last) const {
        if (first == last)
            return {0, 0};
        return {tokens[first].first, tokens[last - 1].first + tokens[last - 1].count};
    }

    std::vector<Unit> units;
    std::vector<uint32_t> counted; // indexes into units
    std::vector<Token> tokens;
    std::vector<bool> marked; // by counted place
};

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

// The pairs (i, j) of a longest common subsequence of two sequences of n and m elements, where
// equal(i, j) says whether element i of the first equals element j of the second, ascending;
// false when that takes more than kMaxEdits insertions and deletions. Myers' greedy algorithm:
// for d = 0, 1, ... the furthest point that d edits reach on each diagonal k = x - y, kept for
// every d so that the path can be walked back from the end. A move right deletes element x, a
// move down inserts element y, a diagonal step pairs them.
template <typename Equal> bool commonPairs(int32_t n, int32_t m, Equal equal, Pairs& pairs) {
    constexpr int32_t kNone = -1;
    // furthest[d * d + d + k] is the x reached on diagonal k (-d <= k <= d) with d edits.
    std::vector<int32_t> furthest;
    auto row = [&furthest](int32_t d) { return furthest.data() + d * d + d; };
    // The x from which d edits start on diagonal k, and whether they came down from k + 1.
    auto start = [&row, n, m](int32_t d, int32_t k) -> std::pair<int32_t, bool> {
        if (d == 0)
            return {0, false};
        const int32_t* previous = row(d - 1);
        int32_t x = kNone;
        bool down = false;
        if (k + 1 <= d - 1 && previous[k + 1] != kNone && previous[k + 1] - k <= m) {
            x = previous[k + 1];
            down = true;
        }
        if (k - 1 >= -(d - 1) && previous[k - 1] != kNone && previous[k - 1] + 1 <= n &&
            previous[k - 1] + 1 > x) {
            x = previous[k - 1] + 1;
            down = false;
        }
        return {x, down};
    };
    const int32_t most = std::min(kMaxEdits, n + m);
    int32_t edits = kNone;
    for (int32_t d = 0; d <= most && edits == kNone; ++d) {
        furthest.resize(static_cast<std::size_t>(d + 1) * (d + 1), kNone);
        int32_t* current = row(d);
        for (int32_t k = -d; k <= d; k += 2) {
            int32_t x = start(d, k).first;
            if (x == kNone)
                continue;
            while (x < n && x - k < m && equal(x, x - k))
                ++x;
            current[k] = x;
            if (x == n && x - k == m) {
                edits = d;
                break;
            }
        }
    }
    if (edits == kNone)
        return false;
    pairs.clear();
    int32_t x = n, y = m;
    for (int32_t d = edits; d >= 0; --d) {
        const int32_t k = x - y;
        const auto [from, down] = start(d, k);
        for (; x > from; --x, --y)
            pairs.emplace_back(x - 1, y - 1);
        if (d > 0) {
            x = down ? from : from - 1;
            y = down ? from - k - 1 : from - k;
        }
    }
    std::reverse(pairs.begin(), pairs.end());
    return true;
}

// A stretch of changed tokens: [firstA, lastA) of a against [firstB, lastB) of b. Its characters
// are compared one by one; where at least two thirds of them are common, the others are marked,
// else the whole stretch.
void compareStretch(Side& a, uint32_t firstA, uint32_t lastA, Side& b, uint32_t firstB,
                    uint32_t lastB) {
    // Plain names rather than structured bindings: clang before 16 cannot capture those.
    const uint32_t beginA = a.places(firstA, lastA).first, endA = a.places(firstA, lastA).second;
    const uint32_t beginB = b.places(firstB, lastB).first, endB = b.places(firstB, lastB).second;
    const auto n = static_cast<int32_t>(endA - beginA);
    const auto m = static_cast<int32_t>(endB - beginB);
    Pairs pairs;
    const bool compared =
        n != 0 && m != 0 &&
        commonPairs(
            n, m, [&](int32_t i, int32_t j) { return a.value(beginA + i) == b.value(beginB + j); },
            pairs);
    const bool byCharacter = compared && 3 * static_cast<int64_t>(pairs.size()) >= n + m;
    for (uint32_t place = beginA; place < endA; ++place)
        a.marked[place] = true;
    for (uint32_t place = beginB; place < endB; ++place)
        b.marked[place] = true;
    if (!byCharacter)
        return;
    for (const auto& [i, j] : pairs) {
        a.marked[beginA + i] = false;
        b.marked[beginB + j] = false;
    }
}

// The word-by-word comparison: common words are left, each stretch between them compared.
void compareTokens(Side& a, Side& b) {
    auto equal = [&a, &b](int32_t i, int32_t j) {
        const Token& x = a.tokens[i];
        const Token& y = b.tokens[j];
        if (x.hash != y.hash || x.count != y.count)
            return false;
        for (uint32_t k = 0; k < x.count; ++k)
            if (a.value(x.first + k) != b.value(y.first + k))
                return false;
        return true;
    };
    const auto n = static_cast<int32_t>(a.tokens.size());
    const auto m = static_cast<int32_t>(b.tokens.size());
    // A common start and end cost nothing to find and keep the search small.
    int32_t head = 0;
    while (head < n && head < m && equal(head, head))
        ++head;
    int32_t tail = 0;
    while (tail < n - head && tail < m - head && equal(n - 1 - tail, m - 1 - tail))
        ++tail;
    Pairs pairs;
    if (!commonPairs(
            n - head - tail, m - head - tail,
            [&](int32_t i, int32_t j) { return equal(head + i, head + j); }, pairs))
        pairs.clear();
    // Every gap between paired tokens (and before the first, after the last) is a stretch.
    auto at = static_cast<uint32_t>(head);
    auto atB = static_cast<uint32_t>(head);
    pairs.emplace_back(n - head - tail, m - head - tail);
    for (const auto& [i, j] : pairs) {
        const auto nextA = static_cast<uint32_t>(head + i);
        const auto nextB = static_cast<uint32_t>(head + j);
        if (nextA != at || nextB != atB)
            compareStretch(a, at, nextA, b, atB, nextB);
        at = nextA + 1;
        atB = nextB + 1;
    }
}

std::vector<ByteRun> markedRuns(const Side& side) {
    std::vector<ByteRun> runs;
    for (uint32_t place = 0; place < side.counted.size(); ++place) {
        if (!side.marked[place])
            continue;
        const Unit& unit = side.units[side.counted[place]];
        if (!runs.empty() && runs.back().end == unit.offset)
            runs.back().end = unit.offset + unit.length;
        else
            runs.push_back({unit.offset, unit.offset + unit.length});
    }
    return runs;
}

// Texts too long to compare character by character: their common start and end, in bytes, cut
// back to whole characters, and everything between marked as one stretch.
InnerDifferences compareEnds(DrawnText a, DrawnText b) {
    const std::string_view x = a.bytes, y = b.bytes;
    const std::size_t shorter = std::min(x.size(), y.size());
    std::size_t head = static_cast<std::size_t>(
        std::mismatch(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(shorter), y.begin())
            .first -
        x.begin());
    std::size_t tail = 0;
    while (tail < shorter - head && x[x.size() - 1 - tail] == y[y.size() - 1 - tail])
        ++tail;
    // True when byte i of x or byte j of y is inside a character.
    auto inside = [&](std::size_t i, std::size_t j) {
        return (a.utf8 && i < x.size() && isContinuation(static_cast<unsigned char>(x[i]))) ||
               (b.utf8 && j < y.size() && isContinuation(static_cast<unsigned char>(y[j])));
    };
    while (head > 0 && inside(head, head))
        --head;
    while (tail > 0 && inside(x.size() - tail, y.size() - tail))
        --tail;
    InnerDifferences result;
    result.alike = 4 * (head + tail) >= x.size() + y.size();
    if (head < x.size() - tail)
        result.runs[0].push_back(
            {static_cast<uint32_t>(head), static_cast<uint32_t>(x.size() - tail)});
    if (head < y.size() - tail)
        result.runs[1].push_back(
            {static_cast<uint32_t>(head), static_cast<uint32_t>(y.size() - tail)});
    return result;
}
} // namespace

InnerDifferences CompareTexts(DrawnText a, DrawnText b, const CountingRules& rules) {
    if (a.bytes.size() > kMaxComparedBytes || b.bytes.size() > kMaxComparedBytes)
        return compareEnds(a, b);
    Side sideA(a, rules), sideB(b, rules);
    compareTokens(sideA, sideB);
    const auto markedA = std::count(sideA.marked.begin(), sideA.marked.end(), true);
    const auto common = static_cast<int64_t>(sideA.counted.size()) - markedA;
    InnerDifferences result;
    result.alike = 4 * common >= static_cast<int64_t>(sideA.counted.size() + sideB.counted.size());
    result.runs[0] = markedRuns(sideA);
    result.runs[1] = markedRuns(sideB);
    return result;
}
