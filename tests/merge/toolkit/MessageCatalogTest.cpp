/*
 * Tests looking up numbered messages, whose text comes from a catalog file with %1, %2 and so on
 * filled from inserts, or from the string table's paired strings when the file or the message is
 * absent. The catalog path is state shared by the whole process, so a test that needs its own text
 * writes a file, points the catalog at it, then compares GetMessage results. The fixture restores
 * the path after each test.
 */
#include "merge/toolkit/MessageCatalog.h"
#include "merge/toolkit/StringTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {
using Inserts = std::vector<std::string>;

struct Case {
    int number;
    Inserts inserts;
    std::string text;
};

// Points the catalog at a file the test writes, and back at the shipped one afterwards.
class MessageCatalogTest : public testing::Test {
  protected:
    // Runs after tests that wrote no file too: remove() merely returns false when the file does
    // not exist.
    void TearDown() override {
        SetCatalogPath("");
        std::filesystem::remove(path);
    }
    // Binary mode keeps \r\n and control bytes as given. The temporary stream closes at the end of
    // the statement, so the content is on disk before the next lookup. The catalog is not told of
    // the change, which ReadOnceUntilThePathIsSetAgain depends on.
    void writeCatalog(const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }
    void useCatalog(const std::string& content) {
        writeCatalog(content);
        SetCatalogPath(path);
    }
    void expectMessages(const std::vector<Case>& cases) {
        for (const Case& c : cases)
            EXPECT_EQ(GetMessage(c.number, c.inserts), c.text) << "message " << c.number;
    }
    // ctest runs each test in its own process, many at once: every process needs its own file.
    std::string path =
        testing::TempDir() + "vxmerge_catalog_test_" + std::to_string(getpid()) + ".msg";
};

// The inserts each message is used with: a file name, the title's three parts, two line numbers,
// a file name and the name of a copy.
Inserts typicalInserts(int number) {
    if (number <= 7)
        return {"work/a.txt"};
    // The shipped message 8 prints its first insert, while the paired string already holds the
    // program's name and ignores that insert. Passing string 50 as the name lets both give the
    // same title.
    if (number == 8)
        return {LoadString(50), "old.c", "new.c"};
    if (number == 16 || number == 17)
        return {"work/a.txt", "/tmp/vxmerge-backup-1"};
    return {"12", "7"};
}

TEST_F(MessageCatalogTest, ShippedCatalogFillsInserts) {
    // Message 8 shows that the file was read: the paired string would give "Varnix Merge old.c
    // new.c" instead.
    expectMessages({
        {1, {"a.txt"}, "Unable to open a.txt."},
        {7, {"out.c"}, "File out.c already exists.  Do you want to replace it?"},
        {8, {"Merge", "old.c", "new.c"}, "Merge old.c new.c"},
        {9, {}, "This line was pasted into the composite."},
        {14, {"3", "5"}, "Line 3 in file A was moved from line 5 in file B."},
    });
}

TEST_F(MessageCatalogTest, ShippedCatalogSaysWhatThePairedStringsSay) {
    // Both sources answer through GetMessage, so the shipped texts must be collected before the
    // path changes. Counting from 0 makes the index equal the message number.
    std::vector<std::string> shipped;
    for (int number = 0; number <= 24; ++number)
        shipped.push_back(GetMessage(number, typicalInserts(number)));
    SetCatalogPath(path); // no such file: the paired strings answer
    for (int number = 0; number <= 24; ++number)
        EXPECT_EQ(shipped[number], GetMessage(number, typicalInserts(number)))
            << "message " << number;
}

TEST_F(MessageCatalogTest, MissingFileFallsBackToPairedStrings) {
    SetCatalogPath(path);
    // An insert that is not given leaves its place empty, so message 8 without inserts keeps two
    // trailing blanks. Numbers without a paired string, here 25 and -1, give empty text.
    expectMessages({
        {0, {"x.c"}, "Unable to find x.c."},
        {6, {"x.c"}, "x.c is empty."},
        {7, {"x.c"}, "File x.c already exists.  Do you want to replace it?"},
        {8, {"Ignored", "A", "B"}, "Varnix Merge A B"},
        {8, {}, "Varnix Merge  "},
        {15, {"4", "9"}, "Line 4 in file B was moved from line 9 in file A."},
        {17,
         {"x.c", "/tmp/copy"},
         "Unable to write x.c.  Its earlier contents could not be put back; they are kept in "
         "/tmp/copy."},
        {18, {"12", "14"}, "Line 12 in file A is unique; it is changed from line 14 in file B."},
        {23, {"4"}, "Line 4 in file B is unique: file A has no lines."},
        {25, {"x.c"}, ""},
        {-1, {}, ""},
    });
}

TEST_F(MessageCatalogTest, MissingMessageFallsBackWhileOthersComeFromTheFile) {
    useCatalog("0001 Cannot open %1 now.\n");
    expectMessages({
        {1, {"a"}, "Cannot open a now."},
        {2, {"a"}, "Unable to read a."},
    });
}

TEST_F(MessageCatalogTest, InsertsAreNeverExpandedAgain) {
    // The inserts carry the place marks of both sources, %1 and %s. A second pass over the filled
    // text would replace the %2 that came in with the first insert.
    useCatalog("0001 <%1> <%2>\n");
    expectMessages({
        {1, {"%2%s", "%1%%"}, "<%2%s> <%1%%>"},
        {2, {"%s%1"}, "Unable to read %s%1."},
    });
}

TEST_F(MessageCatalogTest, TextFormat) {
    // Covers a comment line, a number without leading zeros, a tab as separator, and a repeated
    // number, where the first definition wins. In message 2, "100% %9%x" becomes "100% %x": the %
    // before a blank and %x stay, and %9 has no insert.
    useCatalog("# comment 0003 x\n"
               "\n"
               "1 One %1%%%ntwo %3.\r\n"
               "0002\t100% %9%x\n"
               "0002 second definition\n"
               "0010 %2 before %1, no newline at the end");
    expectMessages({
        {1, {"a"}, "One a%\ntwo ."},
        {2, {}, "100% %x"},
        {3, {"f"}, "Unable to write f."},
        {10, {"1", "2"}, "2 before 1, no newline at the end"},
    });
}

TEST_F(MessageCatalogTest, ReadOnceUntilThePathIsSetAgain) {
    useCatalog("0001 first %1\n");
    EXPECT_EQ(GetMessage(1, {"a"}), "first a");
    // Rewriting the file alone changes nothing; setting the path again, even to the same value,
    // makes the catalog read it anew.
    writeCatalog("0001 second %1\n");
    EXPECT_EQ(GetMessage(1, {"a"}), "first a");
    SetCatalogPath(path);
    EXPECT_EQ(GetMessage(1, {"a"}), "second a");
}

TEST_F(MessageCatalogTest, MalformedLinesAreSkipped) {
    // The explicit length keeps the leading NUL, at which a plain C string would end, and drops
    // only the terminator.
    const char bytes[] = "\x00\xff\x1a 0004 x\n";
    std::string binary(bytes, sizeof bytes - 1);
    useCatalog(binary +
               "x0001 letters first\n"
               "0002x no blank\n"
               "0003\n"
               "0004 \r\n"
               "-6 negative\n"
               "99999999999999999999 too large\n"
               " 0007 leading blank\n"
               "%1 %2\n"
               "0009 " +
               std::string(100000, 'y') + "\n0010 still read %1\n");
    // Numbers whose lines are malformed or have no text get their paired strings. Messages 9 and
    // 10 show that a very long line is kept whole and that reading goes on after it.
    expectMessages({
        {1, {"a"}, "Unable to open a."},
        {2, {"a"}, "Unable to read a."},
        {3, {"a"}, "Unable to write a."},
        {4, {"a"}, "Unable to close a."},
        {6, {"a"}, "a is empty."},
        {7, {"a"}, "File a already exists.  Do you want to replace it?"},
        {9, {}, std::string(100000, 'y')},
        {10, {"x"}, "still read x"},
    });
}
} // namespace
