/*
 * Tests the fixed texts found by id and the filling of their %s and %d places with inserts, taken
 * from left to right. FormatString starts from an id, FillPlaces from the text itself.
 */
#include "merge/toolkit/StringTable.h"

#include <gtest/gtest.h>

namespace {
struct Entry {
    int id;
    const char* text;
};

class StringTableEntry : public testing::TestWithParam<Entry> {};

TEST_P(StringTableEntry, HoldsTheExactText) {
    EXPECT_STREQ(LoadString(GetParam().id), GetParam().text);
}

// The id becomes the test's name, so ids here must be unique and not negative: a minus sign is not
// allowed in a test name.
INSTANTIATE_TEST_SUITE_P(
    ById, StringTableEntry,
    testing::Values(Entry{16, "matched foreground #1"}, Entry{47, "Pale Gray"},
                    Entry{49, "Composite (EDITED)"},
                    Entry{70, "Line %d in file B was moved from line %d in file A."},
                    Entry{94, "Help is not available.\n\n%s could not be loaded."},
                    Entry{95, "Cannot compare a file to itself.  Please specify file names "
                              "that are not identical."},
                    Entry{121, "&OK"}, Entry{135, "Sample    "}, Entry{145, "one tab character"}),
    [](const testing::TestParamInfo<Entry>& param) { return std::to_string(param.param.id); });

// Unknown ids, including a gap such as 92, give an empty string rather than a null pointer, which
// EXPECT_STREQ would tell apart.
TEST(StringTable, UnknownIdGivesEmptyText) {
    EXPECT_STREQ(LoadString(0), "");
    EXPECT_STREQ(LoadString(92), "");
    EXPECT_STREQ(LoadString(-1), "");
}

TEST(StringTable, FormatFillsPlacesInOrder) {
    EXPECT_EQ(FormatString(80, std::string("-out")), "'-out' requires a parameter.");
    EXPECT_EQ(FormatString(65, std::vector<std::string>{"12", "7"}),
              "Line 12 in file A matches line 7 in file B.");
    EXPECT_EQ(FormatString(117, std::vector<std::string>{"a.c", "b.c"}), "Varnix Merge a.c b.c");
}

// A %d place takes text just as %s does. A % that starts no place stays as it is, and surplus
// inserts are dropped.
TEST(StringTable, FillPlacesNeverRescansInsertsAndEmptiesMissingOnes) {
    EXPECT_EQ(FillPlaces("%s and %s", {"%s", "x"}), "%s and x");
    EXPECT_EQ(FillPlaces("%d of %d", {"3"}), "3 of ");
    EXPECT_EQ(FillPlaces("100% sure%", {"unused"}), "100% sure%");
}
} // namespace
