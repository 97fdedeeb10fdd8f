/*
 * Checks the code page setup, the lead-byte test and the backwards character search that depend on
 * it. mcinitCodePage fills state shared by the whole process (singleByteCP, SBCSmode and
 * DbcsCodeRange), and isdbcs1 and mcstrrchr are then called without naming a code page. That state
 * outlives a test, so the lead-byte and search tests select their own code page first, and the
 * uninitialised state can only be seen before any of them has run.
 */
#include "common/mbcs/mbcs.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {
using Ranges = std::array<unsigned char, 20>;

// First in the file: nothing has initialised the library yet.
TEST(Mbcs, BeforeInitNothingIsALeadByte) {
    // -1 stands apart from the 0 and 1 that setup stores, and 0x81, a lead byte on every
    // double-byte code page tested below, is not one yet.
    EXPECT_EQ(singleByteCP, -1);
    EXPECT_FALSE(isdbcs1(0x81));
}

// The ranges are pairs of first and last lead byte, both inclusive. Entries left out of an
// initialiser are zero, so a zero first byte means no ranges at all.
struct CodePageCase {
    uint32_t codePage;
    Ranges ranges;
};

class MbcsCodePage : public testing::TestWithParam<CodePageCase> {};

TEST_P(MbcsCodePage, SetsRangesAndMode) {
    mcinitCodePage(932); // ranges of an earlier code page must not survive
    const CodePageCase& c = GetParam();
    bool single = c.ranges[0] == 0;
    EXPECT_EQ(mcinitCodePage(c.codePage), single ? 1 : 0);
    EXPECT_EQ(singleByteCP, single ? 1 : 0);
    EXPECT_EQ(SBCSmode, single ? 1 : 0);
    // The unused tail is compared too: after 932, code page 934 must give 81 BF followed by zeros,
    // and a leftover E0 FC would fail here.
    EXPECT_EQ(0, std::memcmp(DbcsCodeRange, c.ranges.data(), sizeof DbcsCodeRange));
}

const Ranges kJapanese = {0x81, 0x9F, 0xE0, 0xFC};
const Ranges kKorean = {0x81, 0xBF};
const Ranges kChinese = {0x81, 0xFC};
const Ranges kNone = {};

// 949 and 950 are expected to have no ranges, so they count as single-byte just like 1252 and 0.
INSTANTIATE_TEST_SUITE_P(ByCodePage, MbcsCodePage,
                         testing::Values(CodePageCase{932, kJapanese}, CodePageCase{942, kJapanese},
                                         CodePageCase{934, kKorean}, CodePageCase{944, kKorean},
                                         CodePageCase{936, kChinese}, CodePageCase{938, kChinese},
                                         CodePageCase{948, kChinese}, CodePageCase{949, kNone},
                                         CodePageCase{950, kNone}, CodePageCase{1252, kNone},
                                         CodePageCase{0, kNone}),
                         [](const testing::TestParamInfo<CodePageCase>& param) {
                             return "cp" + std::to_string(param.param.codePage);
                         });

// Probes both ends of the two ranges and the bytes just outside them: 0x80 and 0xA0, 0xDF and
// 0xFD.
TEST(Mbcs, LeadBytesAreTheInclusiveRanges) {
    mcinitCodePage(932);
    for (unsigned char c : {0x81, 0x9F, 0xE0, 0xFC})
        EXPECT_TRUE(isdbcs1(c)) << int(c);
    for (unsigned char c : {0x00, 0x5C, 0x80, 0xA0, 0xDF, 0xFD, 0xFF})
        EXPECT_FALSE(isdbcs1(c)) << int(c);
}

// A value of c above 0xFF is a double-byte character with its lead byte in the high half: 0x955C
// is the bytes 95 5C. Offsets count bytes, not characters.
struct SearchCase {
    const char* name;
    std::string text;
    uint16_t c;
    std::optional<size_t> offset; // none: not found
};

// Searches a heap copy of exactly the string's size, so that reading past its terminating zero
// is caught by the address sanitizer.
void expectSearch(const SearchCase& c) {
    auto copy = std::make_unique<char[]>(c.text.size() + 1);
    std::memcpy(copy.get(), c.text.c_str(), c.text.size() + 1);
    const char* found = mcstrrchr(static_cast<const char*>(copy.get()), c.c);
    if (c.offset)
        EXPECT_EQ(found, copy.get() + *c.offset) << c.name;
    else
        EXPECT_EQ(found, nullptr) << c.name;
}

TEST(Mbcs, SearchOnCodePage932StepsOverWholeCharacters) {
    mcinitCodePage(932);
    // In 81 95 5C 7A the first two bytes form one character, so the 95 5C inside is no match. A
    // lead byte right before the terminating zero does not swallow it: in "a\x81" the zero is
    // still found at 2.
    const SearchCase cases[] = {
        {"second byte equal to the backslash", "\x95\x5C\\x", '\\', 2},
        {"only a second byte matches", "\x95\x5C", '\\', std::nullopt},
        {"last of several", "a\\\x95\x5C\\b\\c", '\\', 6},
        {"lone lead byte at the end", "\\\x81", '\\', 0},
        {"lone lead byte, searched byte after it", "\x81", 0x81, std::nullopt},
        {"double-byte character", "\x95\x5C\x95\x5C", 0x955C, 2},
        {"double-byte bytes across two characters", "\x81\x95\x5Cz", 0x955C, std::nullopt},
        {"0xA0 is single, 0x9F a lead byte", "\xA0\\\x9F\\", '\\', 1},
        {"terminating zero", "\x95\x5C", 0, 2},
        {"terminating zero after a lone lead byte", "a\x81", 0, 2},
    };
    for (const SearchCase& c : cases)
        expectSearch(c);
}

TEST(Mbcs, SearchOnSingleByteCodePageIsBytewise) {
    mcinitCodePage(1252);
    // The bytes 95 5C, which hide the backslash on 932, give a match at 1 here.
    const SearchCase cases[] = {
        {"path", "C:\\a\\b.txt", '\\', 4},
        {"high byte before the backslash", "\x95\\", '\\', 1},
        {"second byte of a would-be character", "\x95\x5C", 0x5C, 1},
        {"double-byte characters are never found", "\x95\x5C", 0x955C, std::nullopt},
        {"absent", "abc", 'x', std::nullopt},
        {"empty string, terminating zero", "", 0, 0},
    };
    for (const SearchCase& c : cases)
        expectSearch(c);
}

TEST(Mbcs, CodesetNamesMapToCodePages) {
    // 0 means no double-byte code page, even for multibyte codesets such as UTF-8 and EUC-JP. The
    // Big5 names map to 938, which has ranges in the table above, while 950 has none.
    const std::pair<const char*, uint32_t> cases[] = {
        {"SHIFT_JIS", 932},    {"sjis", 932},  {"CP932", 932},
        {"WINDOWS-31J", 932},  {"GBK", 936},   {"gb18030", 936},
        {"GB2312", 936},       {"CP936", 936}, {"BIG5", 938},
        {"Big5-HKSCS", 938},   {"UTF-8", 0},   {"EUC-JP", 0},
        {"ANSI_X3.4-1968", 0}, {"", 0},
    };
    for (const auto& [codeset, codePage] : cases)
        EXPECT_EQ(CodePageOfCodeset(codeset), codePage) << codeset;
}

TEST(Mbcs, InitFromTheLocale) {
    // Copied into a string because setenv may invalidate the pointer getenv returned.
    std::string saved = std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "";
    setenv("LC_ALL", "C.UTF-8", 1);
    // Starts from a double-byte state, so the checks below pass only if mcinit replaces it.
    mcinitCodePage(932);
    EXPECT_EQ(mcinit(), 1);
    EXPECT_EQ(singleByteCP, 1);
    EXPECT_FALSE(isdbcs1(0x81));
    if (saved.empty())
        unsetenv("LC_ALL");
    else
        setenv("LC_ALL", saved.c_str(), 1);
}
} // namespace
