// File names between bytes and text: valid UTF-8 shows as its characters, every other byte comes
// back unchanged.
#include "merge/toolkit/NameText.h"

#include <gtest/gtest.h>

namespace {
TEST(NameText, EveryNameComesBackByteForByte) {
    struct Case {
        const char* what;
        std::string name;
        qsizetype shownLength; // UTF-16 units of the text shown
    } cases[] = {
        {"ASCII", "a.c", 3},
        {"UTF-8 of two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 4},
        {"Latin-1", "n\xE9\xFF.txt", 7},
        {"overlong slash", "\xC0\xAF", 2},
        {"encoded surrogate", "\xED\xA0\x80", 3},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 4},
        {"cut short at the end", "x\xE2\x82", 3},
        {"lead byte before ASCII", "\xE2(", 2},
        {"NUL inside", std::string("a\0b", 3), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = NameToText(c.name);
        EXPECT_EQ(text.size(), c.shownLength);
        EXPECT_EQ(TextToName(text), c.name);
    }
}

TEST(NameText, ValidUtf8ShowsAsItsCharacters) {
    EXPECT_EQ(NameToText("caf\xC3\xA9"), QString::fromUtf8("caf\xC3\xA9"));
    EXPECT_EQ(TextToName(QString::fromUtf8("\xF0\x9F\x98\x80")), "\xF0\x9F\x98\x80");
    // A lone surrogate that no name gives is written as U+FFFD.
    EXPECT_EQ(TextToName(QString(QChar(0xD800))), "\xEF\xBF\xBD");
}
} // namespace
