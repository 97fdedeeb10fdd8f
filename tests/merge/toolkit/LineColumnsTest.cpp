// The columns a line of text takes on the screen, and the UTF-8 test that decides how it is drawn.
#include "merge/toolkit/LineColumns.h"

#include <gtest/gtest.h>

#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <random>

#include <string>
#include <vector>

namespace {
bool QtDecodes(const std::string& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text =
        utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !utf8.hasError() && !text.isNull();
}

// A line drawn as UTF-8 must decode without a replacement character, and a line Qt decodes must
// be drawn as UTF-8: every one- and two-byte sequence, every lead byte with every second byte and
// with the third and fourth bytes that matter, and sequences cut short.
TEST(LineColumnsTest, Utf8TestAgreesWithQtsDecoder) {
    std::vector<std::string> samples;
    for (int a = 0; a < 256; ++a) {
        samples.push_back(std::string(1, char(a)));
        for (int b = 0; b < 256; ++b) {
            samples.push_back({char(a), char(b)});
            if (a < 0xE0)
                continue;
            for (int c : {0x00, 0x7F, 0x80, 0x8F, 0x90, 0xBE, 0xBF, 0xC0, 0xFF}) {
                samples.push_back({char(a), char(b), char(c)});
                if (a >= 0xF0)
                    for (int d : {0x41, 0x80, 0xBF, 0xC0})
                        samples.push_back({char(a), char(b), char(c), char(d)});
            }
        }
    }
    for (const char* text : {"\xEF\xBF\xBE", "\xEF\xBF\xBF", "\xF4\x8F\xBF\xBF", "\xED\x9F\xBF",
                             "\xEF\xBB\xBF"
                             "x",
                             "x\xEF\xBB\xBF", "ok \xC3\xA9 ok"})
        samples.push_back(text);
    int mismatches = 0;
    for (const std::string& s : samples)
        if (IsValidUtf8(s.data(), s.data() + s.size()) != QtDecodes(s) && ++mismatches <= 10)
            ADD_FAILURE() << "bytes " << QByteArray::fromStdString(s).toHex(' ').toStdString();
    EXPECT_EQ(mismatches, 0);
}

// Columns of whole lines and where a column lies. Positions are byte offsets from the line start.
TEST(LineColumnsTest, ColumnsAndTheirPlaces) {
    struct Place {
        int64_t column;
        int64_t offset; // of the character or tab that takes it
        int64_t start;  // column that character or tab starts at
    };
    struct Case {
        const char* name;
        std::string line; // ends in its line end
        int64_t tab;
        bool utf8;
        int64_t count;
        std::vector<Place> places;
    } cases[] = {
        {"a tab is a fixed count of blanks",
         "a\tb\n",
         4,
         true,
         6,
         {{3, 1, 2}, {6, 2, 6}, {7, 3, 7}}},
        {"UTF-8: a column per character",
         "\xC3\xA9\t\xC3\xBC\n",
         2,
         true,
         4,
         {{1, 0, 1}, {2, 2, 2}, {3, 2, 2}, {4, 3, 4}}},
        {"Latin-1: a column per byte", "\xE9\t\xFCx\xC3\n", 2, false, 6, {{4, 2, 4}, {6, 4, 6}}},
        {"a byte order mark takes no column",
         "\xEF\xBB\xBF"
         "ab\n",
         4,
         true,
         2,
         {{1, 3, 1}, {2, 4, 2}}},
        {"a lone CR ends the text", "ab\rcd\n", 4, true, 2, {{3, 2, 3}}},
        {"CR LF", "ab\r\n", 4, true, 2, {}},
        {"Ctrl-Z ends the text",
         "ab\x1A"
         "cd\n",
         4,
         true,
         2,
         {}},
        {"tab width 0", "\t\tx\n", 0, true, 1, {{1, 2, 1}}},
        {"negative tab width counts as 0", "\tx\n", -3, true, 1, {{1, 1, 1}}},
        {"a long plain line",
         std::string(3000, 'p') + "\n",
         4,
         true,
         3000,
         {{1500, 1499, 1500}, {3000, 2999, 3000}, {3001, 3000, 3001}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int64_t span : {static_cast<int64_t>(c.line.size()), int64_t{-1}}) {
            SCOPED_TRACE(span);
            const LineColumns columns(c.line.data(), span, c.tab);
            EXPECT_EQ(columns.utf8(), c.utf8);
            EXPECT_EQ(columns.count(), c.count);
            for (const Place& place : c.places) {
                const LineColumns::Position at = columns.at(place.column);
                EXPECT_EQ(at.pch - c.line.data(), place.offset) << "column " << place.column;
                EXPECT_EQ(at.column, place.start) << "column " << place.column;
            }
        }
    }
}
// The one-pass measure of plain lines gives LineColumns' count for every plain line and declines
// every other, at every place of the line in its blocks of sixteen bytes: random lines of ASCII,
// tabs and now and then a CR, LF, Ctrl-Z, high byte or missing line end, each at the very end of
// a buffer of its own (the last line of the text block may end it), so that a read past the line
// is a fault the sanitizer reports.
TEST(LineColumnsTest, PlainColumnsAgreesWithLineColumns) {
    std::mt19937 random(4096);
    std::uniform_int_distribution<int> length(0, 70), roll(0, 99);
    int plain = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string line;
        for (int n = length(random); n > 0; --n) {
            const int r = roll(random);
            line += r < 10   ? '\t'
                    : r < 80 ? char('a' + r % 26)
                    : r < 95 ? ' '
                             : "\r\n\x1A\xC3\xA9\xFF"[r % 6];
        }
        if (roll(random) < 95)
            line += '\n';
        const size_t at = static_cast<size_t>(round % 16);
        std::vector<char> buffer(at + line.size(), '\n');
        std::memcpy(buffer.data() + at, line.data(), line.size());
        const auto span = static_cast<int64_t>(line.size());
        const int64_t tab = round % 3 == 0 ? 8 : round % 3 == 1 ? 1 : 0;
        const int64_t fast = PlainColumns(buffer.data() + at, span, tab);
        const bool isPlain = !line.empty() && line.back() == '\n' &&
                             std::none_of(line.begin(), line.end() - 1, [](char c) {
                                 return c == '\r' || c == '\n' || c == '\x1A' ||
                                        static_cast<unsigned char>(c) >= 0x80;
                             });
        ASSERT_EQ(fast >= 0, isPlain) << round;
        if (isPlain) {
            ++plain;
            ASSERT_EQ(fast, LineColumns(buffer.data() + at, span, tab).count()) << round;
        }
    }
    EXPECT_GT(plain, 1000);
}
} // namespace
