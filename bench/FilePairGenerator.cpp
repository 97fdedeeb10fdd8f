/*
 * Builds large texts that look like source code, SQL dumps or numbered lists, and from them the
 * pairs and merge triples in which one text is an edited form of another. Text grows from the
 * bottom up: syllables make words, words make identifiers, arguments and calls, and codeLine()
 * puts these into one line at a time. The editing functions split a text into lines, change the
 * list and join it again. One generator, seeded per text, is passed by reference down through the
 * helpers, so adding, removing or reordering a draw changes the text made after it.
 */
#include "bench/FilePairGenerator.h"

#include <algorithm>
#include <deque>
#include <random>

namespace {
// Words are made of syllables: 48 of them give far more words than the vocabulary needs.
const char* const kSyllables[] = {
    "ba",  "ce",  "di",  "fo",  "gu",  "ha",  "je",  "ki",   "lo",  "mu",  "na",  "pe",
    "qui", "ro",  "su",  "ta",  "ve",  "wi",  "xo",  "yu",   "za",  "bel", "cor", "dan",
    "fer", "gil", "hor", "len", "mar", "nor", "par", "ren",  "sel", "tor", "val", "win",
    "ex",  "in",  "on",  "un",  "al",  "er",  "ist", "ment", "ing", "ed",  "or",  "an"};
const char* const kTypes[] = {"int",      "auto",     "bool",        "size_t",  "double",
                              "uint32_t", "int64_t",  "std::string", "char*",   "const char*",
                              "float",    "unsigned", "long",        "QString", "std::size_t"};
const char* const kKeywords[] = {
    "break;", "continue;", "return;",   "default:",     "else {",       "} else {",
    "};",     "});",       "return 0;", "return true;", "return false;"};

// A vocabulary of distinct words, the first ones the commonest when picked with pick().
class Vocabulary {
  public:
    explicit Vocabulary(std::mt19937& random, size_t size) {
        std::uniform_int_distribution<size_t> syllable(0, std::size(kSyllables) - 1);
        std::uniform_int_distribution<int> count(2, 4);
        while (words_.size() < size) {
            std::string word;
            for (int n = count(random); n > 0; --n)
                word += kSyllables[syllable(random)];
            if (std::find(words_.begin(), words_.end(), word) == words_.end())
                words_.push_back(word);
        }
    }
    // A word, skewed towards the start of the list as words are in real text.
    const std::string& pick(std::mt19937& random) const {
        // Cubing u pulls it towards 0: u = 0.5 gives 0.125, word 750 of 6000, so half of the picks
        // come from the first eighth of the list.
        const double u = std::uniform_real_distribution<double>(0, 1)(random);
        return words_[static_cast<size_t>(u * u * u * static_cast<double>(words_.size()))];
    }

  private:
    std::vector<std::string> words_;
};

const Vocabulary& vocabulary() {
    // The vocabulary has a generator of its own, so building it on the first call takes no draws
    // from the caller's, and a text does not depend on which function ran first.
    static std::mt19937 random(4242);
    static const Vocabulary words(random, 6000);
    return words;
}

std::string capitalised(std::string word) {
    word[0] = static_cast<char>(word[0] - 'a' + 'A');
    return word;
}

// An identifier of one to three words, camelCase or snake_case.
std::string identifier(std::mt19937& random) {
    const Vocabulary& words = vocabulary();
    const int parts = std::uniform_int_distribution<int>(1, 3)(random);
    const bool snake = std::uniform_int_distribution<int>(0, 3)(random) == 0;
    std::string name = words.pick(random);
    for (int n = 1; n < parts; ++n)
        name += snake ? "_" + words.pick(random) : capitalised(words.pick(random));
    return name;
}

std::string number(std::mt19937& random) {
    // The random shift makes small numbers common, so that they recur: 99999 stays whole with a
    // shift of 0 and becomes 6 with a shift of 14.
    return std::to_string(std::uniform_int_distribution<int>(0, 99999)(random) >>
                          std::uniform_int_distribution<int>(0, 14)(random));
}

std::string words(std::mt19937& random, int from, int to) {
    std::string text;
    for (int n = std::uniform_int_distribution<int>(from, to)(random); n > 0; --n)
        text += (text.empty() ? "" : " ") + vocabulary().pick(random);
    return text;
}

std::string argument(std::mt19937& random) {
    switch (std::uniform_int_distribution<int>(0, 3)(random)) {
    case 0:
        return number(random);
    case 1: {
        std::string quoted(1, '"');
        quoted += words(random, 1, 3);
        return quoted += '"';
    }
    default:
        return identifier(random);
    }
}

std::string call(std::mt19937& random) {
    std::string text = identifier(random) + "(";
    for (int n = std::uniform_int_distribution<int>(0, 3)(random); n > 0; --n)
        text += argument(random) + (n > 1 ? ", " : "");
    return text + ")";
}

// One line of code at `depth` levels of indentation; may open or close a brace. Blank lines,
// braces and a few short statements repeat as they do in real code; the rest rarely does.
std::string codeLine(std::mt19937& random, int& depth) {
    const int roll = std::uniform_int_distribution<int>(0, 99)(random);
    const std::string indent(static_cast<size_t>(depth) * 4, ' ');
    if (roll < 9)
        return "";
    // At depth 0 there is nothing to close, so rolls 9 to 15 go on to the next test and open a
    // block instead.
    if (roll < 16 && depth > 0) {
        --depth;
        return std::string(static_cast<size_t>(depth) * 4, ' ') + "}";
    }
    // At depth 5 rolls 16 to 21 fall through to the short statements. Together the two tests keep
    // a depth that starts between 0 and 5 in that range.
    if (roll < 22 && depth < 5) {
        ++depth;
        switch (roll % 3) {
        case 0:
            return indent + "if (" + identifier(random) + " > " + number(random) + ") {";
        case 1:
            return indent + "for (" + identifier(random) + " : " + call(random) + ") {";
        default:
            return indent + "while (!" + call(random) + ") {";
        }
    }
    if (roll < 25)
        return indent + kKeywords[std::uniform_int_distribution<size_t>(0, std::size(kKeywords) -
                                                                               1)(random)];
    if (roll < 35)
        return indent + "// " + words(random, 2, 9);
    if (roll < 60)
        return indent +
               kTypes[std::uniform_int_distribution<size_t>(0, std::size(kTypes) - 1)(random)] +
               " " + identifier(random) + " = " + argument(random) + ";";
    if (roll < 85)
        return indent + call(random) + ";";
    if (roll < 93)
        return indent + identifier(random) + " = " + identifier(random) + " + " + argument(random) +
               ";";
    return indent + "return " + argument(random) + ";";
}

// A line counts only when a line feed ends it: text after the last line feed is left out, and an
// empty text has no lines. joinLines() keeps to this by ending every line with one.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    size_t size = 0;
    for (const auto& line : lines)
        size += line.size() + 1;
    text.reserve(size);
    for (const auto& line : lines)
        (text += line) += '\n';
    return text;
}
} // namespace

std::string SourceLikeFile(int lines, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(lines));
    int depth = 0;
    while (static_cast<int>(out.size()) < lines)
        out.push_back(codeLine(random, depth));
    return joinLines(out);
}

// One pass over file A's lines: edits are made as their place is reached, and a moved block is
// held back until the line it moves below has been written.
std::string EditedCopy(const std::string& a, uint32_t seed) {
    std::mt19937 random(seed);
    const std::vector<std::string> lines = splitLines(a);
    std::vector<std::string> out;
    out.reserve(lines.size() + lines.size() / 20);
    struct Held {
        size_t after; // written after line `after` of file A
        std::vector<std::string> block;
    };
    // In order of `after`, since each block starts beyond the end of the one before; looking at
    // the front is enough.
    std::deque<Held> held;
    std::uniform_int_distribution<int> small(1, 5);
    int depth = 1;
    size_t nextEdit = 20;
    for (size_t at = 0; at < lines.size(); ++at) {
        // The margin of 260 lines leaves room for the longest move, 40 lines taken out and 200
        // passed. Once an edit place fails this test `nextEdit` stays behind and no further edit
        // starts; a file of 280 lines or fewer has none at all.
        if (at == nextEdit && at + 260 < lines.size()) {
            nextEdit = at + std::uniform_int_distribution<size_t>(20, 60)(random);
            // Changed lines are the commonest edit, moved blocks the rarest.
            const int kind = std::uniform_int_distribution<int>(0, 19)(random);
            switch (kind < 5 ? 0 : kind < 10 ? 1 : kind < 18 ? 2 : 3) {
            case 0: // insert new lines
                for (int n = small(random); n > 0; --n)
                    out.push_back(codeLine(random, depth));
                // The line at this place is still to be copied after the new ones, hence no
                // `continue`.
                break;
            case 1: { // delete lines
                // One less than the count, as the loop's own ++at passes one more: deleting 3
                // lines at 100 sets `at` to 102 and the loop goes on at 103.
                at += static_cast<size_t>(small(random)) - 1;
                nextEdit = std::max(nextEdit, at + 1);
                continue;
            }
            case 2: // change one line
                out.push_back(lines[at] + " // changed");
                continue;
            case 3: { // move a block of 10-40 lines 200 lines further down
                const size_t length = std::uniform_int_distribution<size_t>(10, 40)(random);
                held.push_back({at + length + 200,
                                {lines.begin() + static_cast<long>(at),
                                 lines.begin() + static_cast<long>(at + length)}});
                at += length - 1;
                // The edit test is an equality, so a place jumped over would end all editing. A
                // 40-line block at 100 with the next edit drawn at 120 leaves `at` at 139 and
                // moves that edit to 140.
                nextEdit = std::max(nextEdit, at + 1);
                continue;
            }
            }
        }
        out.push_back(lines[at]);
        // The test is `<=` and not `==` because deleted, changed and moved lines skip this loop
        // through `continue`; a block due at one of them waits for the next line copied here.
        while (!held.empty() && held.front().after <= at) {
            for (auto& line : held.front().block)
                out.push_back(std::move(line));
            held.pop_front();
        }
    }
    for (auto& h : held)
        for (auto& line : h.block)
            out.push_back(std::move(line));
    return joinLines(out);
}

int CountLines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

std::vector<FilePair> StandardFilePairs(int mostLines) {
    std::vector<FilePair> pairs;
    auto label = [](int total) {
        return total >= 1000000 ? std::to_string(total / 1000000) + "M"
                                : std::to_string(total / 1000) + "k";
    };
    for (int total : {2000, 20000, 65000, 200000, 1000000, 2000000}) {
        if (total > mostLines)
            continue;
        std::string a = SourceLikeFile(total / 2, 1000u + static_cast<uint32_t>(total));
        pairs.push_back(
            {"edited-" + label(total), a, EditedCopy(a, 7u + static_cast<uint32_t>(total))});
    }
    for (int total : {65000, 200000, 1000000}) {
        if (total > mostLines)
            continue;
        std::string a = SourceLikeFile(total / 2, 11u + static_cast<uint32_t>(total));
        pairs.push_back({"identical-" + label(total), a, a});
        // No line of this B equals a line of A.
        std::vector<std::string> other =
            splitLines(SourceLikeFile(total / 2, 12u + static_cast<uint32_t>(total)));
        // Another seed still leaves blank lines and closing braces in common; an ending that
        // codeLine() never writes makes even those differ.
        for (auto& line : other)
            line += " // v2";
        pairs.push_back({"different-" + label(total), a, joinLines(other)});
    }
    return pairs;
}

FilePair SqlInsertPair(int lines) {
    std::string columns = "INSERT INTO orders (";
    for (int c = 1; columns.size() < 600; ++c)
        columns += "column_" + std::to_string(c) + ", ";
    columns += "last_column) VALUES (";
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> value(0, 999999);
    std::vector<std::string> out;
    for (int i = 0; i < lines / 2; ++i) {
        std::string line = columns + std::to_string(i);
        while (line.size() < 800)
            line += ", " + std::to_string(value(random));
        out.push_back(line + ");");
    }
    std::string a = joinLines(out);
    return {"sql-" + std::to_string(lines / 1000) + "k", a, EditedCopy(a, 99)};
}

FilePair NumberedPair(int lines) {
    std::mt19937 random(77);
    // There are half as many draws as numbers to draw from, so a number can repeat and many never
    // appear. `lines` must be at least 1 for the range to be valid.
    std::uniform_int_distribution<int> number(0, lines - 1);
    std::vector<std::string> out;
    for (int i = 0; i < lines / 2; ++i)
        out.push_back("item " + std::to_string(number(random)));
    std::string a = joinLines(out);
    const std::string total = lines >= 1000000 ? std::to_string(lines / 1000000) + "M"
                                               : std::to_string(lines / 1000) + "k";
    return {"numbered-" + total, a, EditedCopy(a, 78)};
}

FilePair ChangedLinesPair(int lines, int changes, bool growing) {
    const std::string a = SourceLikeFile(lines / 2, 31u + static_cast<uint32_t>(lines));
    std::vector<std::string> b = splitLines(a);
    const double n = static_cast<double>(b.size());
    // The k-th changed line (k from 1) follows the k-th block; the blocks take what the changed
    // lines leave, either in equal parts or in parts proportional to k.
    const double blocks = n - changes;
    // For growing blocks this is the sum 1 + 2 + ... + changes, computed in double because the
    // product can exceed an int. With no changes it is 0, but then the loop that divides by it
    // does not run.
    const double weights = growing ? double(changes) * (changes + 1) / 2 : changes;
    double at = 0;
    for (int k = 1; k <= changes; ++k) {
        // With 100 lines and 4 changes, 96 lines are left for the blocks. Equal blocks of 24 put
        // the changes at indexes 24, 49, 74 and 99; growing ones of 9.6, 19.2 and 28.8 put the
        // first three at 9, 29 and 59.
        at += blocks * (growing ? k : 1) / weights;
        // `at` counts unchanged lines only, so the k - 1 changed lines before this one are added.
        // Keeping the fraction in `at` stops rounding from piling up.
        const auto line = static_cast<size_t>(at) + static_cast<size_t>(k) - 1;
        if (line < b.size())
            b[line] += " // changed";
    }
    const std::string total = lines >= 1000000 ? std::to_string(lines / 1000000) + "M"
                                               : std::to_string(lines / 1000) + "k";
    return {(growing ? "growing-changes-" : "even-changes-") + total, a, joinLines(b)};
}

std::vector<FileSet> ThreeWayFileSets() {
    std::vector<FileSet> sets;
    for (int total : {2000, 20000, 65000}) {
        FileSet set;
        set.name = "merge-" + std::to_string(total / 1000) + "k";
        set.base = SourceLikeFile(total / 2, 2000u + static_cast<uint32_t>(total));
        set.a = EditedCopy(set.base, 17u + static_cast<uint32_t>(total));
        set.b = EditedCopy(set.base, 29u + static_cast<uint32_t>(total));
        std::vector<std::string> bLines = splitLines(set.b);
        // Insertions can make a side longer than its half. With a total of 2000 and 1010 lines in
        // `a`, a `b` of 1005 lines is cut to 990, and a merge sees its lost tail as deleted lines.
        if (CountLines(set.a) + static_cast<int>(bLines.size()) > total) {
            bLines.resize(static_cast<size_t>(total - CountLines(set.a)));
            set.b = joinLines(bLines);
        }
        sets.push_back(set);
    }
    return sets;
}
