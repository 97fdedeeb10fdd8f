// Loading both files: the failure text each bad input leaves, and inputs that must work.
#include "support/EngineFixture.h"
#include "support/TableInvariants.h"

#include "merge/toolkit/MessageCatalog.h"
#include "merge/toolkit/StringTable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {
// Puts small, odd or unusable inputs on disk and checks what loading makes of them. Some tests run
// a whole build and then look at the result code (1 for tables made, 0 for failure), the message
// in pWriteLine and the line tables. Others call OpenFile and ReadText::From themselves, so that
// the file can change between being measured and being read. Lines are numbered on from file A
// into file B, so after two lines in A the first line of B is 3. The tables are shared state,
// which is why the loops release them before the next case.
class LoadingTest : public EngineTest {
  protected:
    static std::string failureText() { return pWriteLine; }
    // Takes the expected text from the message catalog, so the tests fix the message number and
    // file name, not the wording.
    static std::string message(int number, const std::string& fileName) {
        return GetMessage(number, {fileName});
    }
};

TEST_F(LoadingTest, FailureTextsNameTheFile) {
    std::string good = writeFile("good.txt", "a\n");
    struct Case {
        const char* name;
        std::string fileA;
        int message;
    };
    std::string unreadable = writeFile("unreadable.txt", "a\n");
    ::chmod(unreadable.c_str(), 0);
    // Root passes permission checks even with mode 0, so the unreadable case would not fail to
    // load there.
    const bool rootReadsAll = ::access(unreadable.c_str(), R_OK) == 0;
    // Holes, not bytes: one past the most a file may hold (2 GB less 2), costing no disk.
    std::string huge = writeFile("huge.txt", "a\n");
    std::filesystem::resize_file(huge, 0x7FFFFFFF);
    const std::string zeroLink = (dir / "zero.txt").string();
    std::filesystem::create_symlink("/dev/zero", zeroLink);
    const Case cases[] = {
        {"missing", (dir / "missing.txt").string(), 1},
        {"directory", dir.string(), 1},
        {"a device other than /dev/null", "/dev/zero", 1},
        {"a link to another device", zeroLink, 1},
        {"unreadable", unreadable, 1},
        {"larger than 2 GB", huge, 2},
    };
    for (const auto& c : cases) {
        if (c.fileA == unreadable && rootReadsAll)
            continue; // root opens any file
        files[FILE_A] = c.fileA;
        files[FILE_B] = good;
        // Clears the shared message, so text left by an earlier case cannot satisfy the checks
        // below.
        SetWriteLine("");
        EXPECT_EQ(engine.CreateTables(), 0) << c.name;
        EXPECT_EQ(failureText(), message(c.message, c.fileA)) << c.name;
        // The comparison above would also hold for a catalog text that left out the file name;
        // this check rules that out.
        EXPECT_NE(failureText().find(c.fileA), std::string::npos) << c.name;
        EXPECT_FALSE(fTablesValid) << c.name;
        engine.ReleaseMemory();
    }
}

TEST_F(LoadingTest, FileBFailureNamesFileB) {
    // File A must load, so that the failure can come from file B alone.
    files[FILE_A] = writeFile("a.txt", "a\n");
    files[FILE_B] = (dir / "missing.txt").string();
    EXPECT_EQ(engine.CreateTables(), 0);
    EXPECT_EQ(failureText(), message(1, files[FILE_B]));
}

// An empty file, /dev/null (git's side of an added or deleted file) and a text that starts with a
// Ctrl-Z have no lines: every line of the other file is unique and the composite holds them all.
TEST_F(LoadingTest, FilesWithNoLinesAreCompared) {
    const std::string text = "a\nb\r\nc";
    const std::string link = (dir / "null.txt").string();
    std::filesystem::create_symlink("/dev/null", link);
    struct Case {
        const char* name;
        std::string path;
        bool ctrlZ; // the file holds a Ctrl-Z, so the saved composite ends with one
    };
    const Case noLines[] = {
        {"empty", writeFile("empty.txt", ""), false},
        {"/dev/null", "/dev/null", false},
        {"a link to /dev/null", link, false},
        {"one Ctrl-Z", writeFile("ctrlz.txt", "\x1A"), true},
        {"Ctrl-Z first", writeFile("ctrlz-text.txt", "\x1A" + text), true},
    };
    const std::string other = writeFile("other.txt", text);
    const std::string empty2 = writeFile("empty2.txt", "");
    for (const Case& c : noLines) {
        for (const FileNumber side : {FILE_A, FILE_B}) {
            for (const bool bothEmpty : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (side == FILE_A ? " as A" : " as B") +
                             (bothEmpty ? ", other empty" : ""));
                files[side] = c.path;
                files[side == FILE_A ? FILE_B : FILE_A] = bothEmpty ? empty2 : other;
                ASSERT_EQ(engine.CreateTables(), 1) << failureText();
                // The text "a\nb\r\nc" has three lines, the last one without a line feed.
                const int32_t otherLines = bothEmpty ? 0 : 3;
                EXPECT_EQ(lNumLines[side], 0);
                EXPECT_EQ(lNumLines[side == FILE_A ? FILE_B : FILE_A], otherLines);
                EXPECT_EQ(lNumLines[COMPOSITE], otherLines);
                EXPECT_EQ(CheckTableInvariants(), "");
                EXPECT_EQ(CheckFreshBuild(), "");
                for (LineIndex lt = 1; lt <= lTotalLines; ++lt)
                    EXPECT_EQ(ltLinePair[lt], 0) << lt;
                // The first call, given no buffer, returns the size; the second fills a string of
                // exactly that size.
                const uint64_t size = MergeEngine::FormatComposite(nullptr);
                std::string saved(size, '\0');
                MergeEngine::FormatComposite(saved.data());
                // The other file's bytes must come back unchanged, CR LF and the missing last line
                // feed included, with one Ctrl-Z at the end if the file without lines held one.
                EXPECT_EQ(saved, (bothEmpty ? "" : text) + (c.ctrlZ ? "\x1A" : ""));
                engine.ReleaseMemory();
            }
        }
    }
}

TEST_F(LoadingTest, AFileThatShrinksToNothingAfterOpeningHasNoLines) {
    std::string name = writeFile("shrinks.txt", "a\nb\n");
    InputFileStream stream;
    ASSERT_EQ(engine.OpenFile(name, stream), 4);
    ::truncate(name.c_str(), 0);
    // Four measured bytes and one more for the closing Ctrl-Z.
    std::vector<char> buffer(5);
    // Still asks for the 4 bytes measured at opening, though the file now holds none.
    const MergeEngine::ReadText read = MergeEngine::ReadText::From(stream, buffer.data(), 4);
    ASSERT_FALSE(read.failed);
    const uint32_t length = read.length;
    EXPECT_EQ(length, 1u); // only the Ctrl-Z that ends the text
    EXPECT_EQ(buffer[0], '\x1A');
    EXPECT_FALSE(stream.isOpen());
    // A text of nothing but its Ctrl-Z counts as no lines.
    EXPECT_EQ(engine.MakeHashValues(buffer.data(), 1), 0);
}

TEST_F(LoadingTest, AFileRemovedAfterOpeningIsStillRead) {
    std::string name = writeFile("vanishes.txt", "a\nb");
    InputFileStream stream;
    ASSERT_EQ(engine.OpenFile(name, stream), 3);
    // Removing the name leaves the open descriptor readable, so the three bytes can still be read.
    std::filesystem::remove(name);
    std::vector<char> buffer(4);
    const MergeEngine::ReadText read = MergeEngine::ReadText::From(stream, buffer.data(), 3);
    ASSERT_FALSE(read.failed);
    const uint32_t length = read.length;
    EXPECT_EQ(length, 4u); // a Ctrl-Z was appended
    EXPECT_EQ(std::string(buffer.data(), length), "a\nb\x1A");
}

TEST_F(LoadingTest, TextAfterACtrlZIsNotRead) {
    // The literal is split because a hex escape takes every hex digit after it: "\x1Ac" would be
    // read as one escape.
    ASSERT_EQ(build("a\nb\x1A"
                    "c\nd\n",
                    "a\nb\n"),
              1);
    EXPECT_EQ(lNumLines[FILE_A], 2);
    EXPECT_EQ(ltLinePair[1], 3);
    EXPECT_EQ(ltLinePair[2], 0); // "b" without a line feed differs from "b\n"
}

TEST_F(LoadingTest, NulBytesAreOrdinaryText) {
    // The length is given because a string made from a plain literal would stop at the NUL, after
    // "x".
    std::string withNul("x\0y\nz\n", 6);
    ASSERT_EQ(build(withNul, withNul), 1);
    EXPECT_EQ(lNumLines[FILE_A], 2);
    EXPECT_EQ(ltLinePair[1], 3);
    EXPECT_EQ(ltLinePair[2], 4);
}

TEST_F(LoadingTest, AHundredMegabyteLineWorks) {
    std::string huge(100u << 20, 'h');
    huge += "\nend\n";
    ASSERT_EQ(build(huge, "other\n" + huge), 1);
    EXPECT_EQ(lNumLines[FILE_A], 2);
    EXPECT_EQ(ltLinePair[1], 4);
    EXPECT_EQ(lMaxLength, (100 << 20) + 7);
}
} // namespace
