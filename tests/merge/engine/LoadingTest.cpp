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
class LoadingTest : public EngineTest {
  protected:
    static std::string failureText() { return pWriteLine; }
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
    const bool rootReadsAll = ::access(unreadable.c_str(), R_OK) == 0;
    // Holes, not bytes: one past the most a file may hold (2 GB less 2), costing no disk.
    std::string huge = writeFile("huge.txt", "a\n");
    std::filesystem::resize_file(huge, 0x7FFFFFFF);
    const Case cases[] = {
        {"missing", (dir / "missing.txt").string(), 1},
        {"directory", dir.string(), 1},
        {"empty", writeFile("empty.txt", ""), 6},
        {"one Ctrl-Z", writeFile("ctrlz.txt", "\x1A"), 6},
        {"Ctrl-Z first",
         writeFile("ctrlz2.txt", "\x1A"
                                 "a\nb\n"),
         6},
        {"unreadable", unreadable, 1},
        {"larger than 2 GB", huge, 2},
    };
    for (const auto& c : cases) {
        if (c.fileA == unreadable && rootReadsAll)
            continue; // root opens any file
        files[FILE_A] = c.fileA;
        files[FILE_B] = good;
        SetWriteLine("");
        EXPECT_EQ(engine.CreateTables(), 0) << c.name;
        EXPECT_EQ(failureText(), message(c.message, c.fileA)) << c.name;
        EXPECT_NE(failureText().find(c.fileA), std::string::npos) << c.name;
        EXPECT_FALSE(fTablesValid) << c.name;
        engine.ReleaseMemory();
    }
}

TEST_F(LoadingTest, FileBFailureNamesFileB) {
    files[FILE_A] = writeFile("a.txt", "a\n");
    files[FILE_B] = writeFile("b.txt", "");
    EXPECT_EQ(engine.CreateTables(), 0);
    EXPECT_EQ(failureText(), message(6, files[FILE_B]));
}

TEST_F(LoadingTest, AFileThatShrinksToNothingAfterOpeningIsEmpty) {
    std::string name = writeFile("shrinks.txt", "a\nb\n");
    InputFileStream stream;
    uint32_t length = engine.OpenFile(name, stream);
    ASSERT_EQ(length, 4u);
    ::truncate(name.c_str(), 0);
    std::vector<char> buffer(length + 1);
    EXPECT_FALSE(engine.ReadFile(stream, buffer.data(), &length, name));
    EXPECT_EQ(failureText(), message(6, name));
    EXPECT_FALSE(stream.isOpen());
}

TEST_F(LoadingTest, AFileRemovedAfterOpeningIsStillRead) {
    std::string name = writeFile("vanishes.txt", "a\nb");
    InputFileStream stream;
    uint32_t length = engine.OpenFile(name, stream);
    ASSERT_EQ(length, 3u);
    std::filesystem::remove(name);
    std::vector<char> buffer(length + 1);
    ASSERT_TRUE(engine.ReadFile(stream, buffer.data(), &length, name));
    EXPECT_EQ(length, 4u); // a Ctrl-Z was appended
    EXPECT_EQ(std::string(buffer.data(), length), "a\nb\x1A");
}

TEST_F(LoadingTest, TextAfterACtrlZIsNotRead) {
    ASSERT_EQ(build("a\nb\x1A"
                    "c\nd\n",
                    "a\nb\n"),
              1);
    EXPECT_EQ(lNumLines[FILE_A], 2);
    EXPECT_EQ(ltLinePair[1], 3);
    EXPECT_EQ(ltLinePair[2], 0); // "b" without a line feed differs from "b\n"
}

TEST_F(LoadingTest, NulBytesAreOrdinaryText) {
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
