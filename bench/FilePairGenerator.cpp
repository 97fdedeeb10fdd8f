#include "bench/FilePairGenerator.h"

#include <algorithm>
#include <random>

namespace {
const char* const kTypes[] = {"int", "auto", "bool", "size_t", "std::string", "double"};
const char* const kNames[] = {"count", "index", "result", "buffer", "value", "length",
                              "first", "last",  "total",  "offset", "line",  "name"};
const char* const kCalls[] = {"update", "append", "reset", "compute", "flush", "check"};

std::string pick(std::mt19937& random, const char* const* words, size_t n) {
    return words[std::uniform_int_distribution<size_t>(0, n - 1)(random)];
}

// One line of code at `depth` levels of indentation; may open or close a brace.
std::string codeLine(std::mt19937& random, int& depth) {
    auto roll = std::uniform_int_distribution<int>(0, 99)(random);
    auto number = std::to_string(std::uniform_int_distribution<int>(0, 999)(random));
    std::string name = pick(random, kNames, std::size(kNames));
    std::string indent(static_cast<size_t>(depth) * 4, ' ');
    if (roll < 8)
        return "";
    if (roll < 12 && depth > 0) {
        --depth;
        return std::string(static_cast<size_t>(depth) * 4, ' ') + "}";
    }
    if (roll < 17 && depth < 4) {
        ++depth;
        return indent + "if (" + name + " > " + number + ") {";
    }
    if (roll < 22)
        return indent + "// " + pick(random, kCalls, std::size(kCalls)) + " the " + name +
               " before the next pass";
    if (roll < 55)
        return indent + pick(random, kTypes, std::size(kTypes)) + " " + name + number + " = " +
               pick(random, kNames, std::size(kNames)) + " * " + number + ";";
    if (roll < 80)
        return indent + name + "." + pick(random, kCalls, std::size(kCalls)) + "(" + number + ");";
    return indent + "return " + name + " + " + number + ";";
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + '\n';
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

std::string EditedCopy(const std::string& a, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::string> lines = splitLines(a);
    std::uniform_int_distribution<int> small(1, 5);
    int depth = 1;
    for (size_t at = 20; at + 60 < lines.size();
         at += std::uniform_int_distribution<size_t>(20, 60)(random)) {
        switch (std::uniform_int_distribution<int>(0, 3)(random)) {
        case 0: // insert new lines
            for (int n = small(random); n > 0; --n)
                lines.insert(lines.begin() + static_cast<long>(at), codeLine(random, depth));
            break;
        case 1: // delete lines
            lines.erase(lines.begin() + static_cast<long>(at),
                        lines.begin() + static_cast<long>(at) + small(random));
            break;
        case 2: // change one line
            lines[at] += " // changed";
            break;
        case 3: { // move a block further down
            size_t length = std::uniform_int_distribution<size_t>(10, 40)(random);
            size_t to = std::min(lines.size(), at + length + 200);
            std::rotate(lines.begin() + static_cast<long>(at),
                        lines.begin() + static_cast<long>(at + length),
                        lines.begin() + static_cast<long>(to));
            break;
        }
        }
    }
    return joinLines(lines);
}

int CountLines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

std::vector<FilePair> StandardFilePairs() {
    std::vector<FilePair> pairs;
    for (int total : {2000, 20000, 65000}) {
        std::string a = SourceLikeFile(total / 2, 1000u + static_cast<uint32_t>(total));
        std::string b = EditedCopy(a, 7u + static_cast<uint32_t>(total));
        // Keep the pair within the line limit however the edits fell.
        std::vector<std::string> bLines = splitLines(b);
        if (CountLines(a) + static_cast<int>(bLines.size()) > total) {
            bLines.resize(static_cast<size_t>(total - CountLines(a)));
            b = joinLines(bLines);
        }
        pairs.push_back({"edited-" + std::to_string(total / 1000) + "k", a, b});
    }
    std::string a = SourceLikeFile(32500, 11);
    pairs.push_back({"identical-65k", a, a});
    // No line of this B equals a line of A.
    std::vector<std::string> other = splitLines(SourceLikeFile(32500, 12));
    for (auto& line : other)
        line += " // v2";
    pairs.push_back({"different-65k", a, joinLines(other)});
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
