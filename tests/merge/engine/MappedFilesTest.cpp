// Files mapped into the text block rather than read: the same tables, and the compared text
// stays what it was when another program truncates or rewrites a file during the comparison.
#include "support/EngineFixture.h"
#include "support/TableInvariants.h"

#include "merge/engine/TextBlock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {
class MappedFilesTest : public EngineTest {
  protected:
    // `lines` lines of 20 bytes or so: several pages, the last one partly used.
    static std::string text(int lines, const char* word) {
        std::string bytes;
        for (int i = 0; i < lines; ++i)
            bytes += std::string(word) + " line " + std::to_string(i) + "\n";
        return bytes;
    }
    // Every line of file A and file B as the test wrote them.
    static std::vector<std::string> allLines() {
        std::vector<std::string> lines;
        for (LineIndex lt = 1; lt <= lTotalLines; ++lt)
            lines.push_back(lineText(lt));
        return lines;
    }
    static void readInstead() {
        InputFileStream::SetReadFunction(
            [](int fd, void* buffer, unsigned long count) { return ::read(fd, buffer, count); });
    }
    void TearDown() override {
        InputFileStream::SetReadFunction({});
        EngineTest::TearDown();
    }
};

// Whole pages mapped, the partial last page read, and a file that fills its last page: the
// tables are those of the same files read into memory.
TEST_F(MappedFilesTest, MappedFilesGiveTheTablesOfReadFiles) {
    const std::string pageFull = std::string(2 * TextPageSize() - 1, 'x') + "\n";
    for (const auto& [a, b] : {std::pair{text(3000, "alpha"), text(2500, "alpha")},
                               std::pair{pageFull, pageFull + "y\n"}}) {
        readInstead();
        ASSERT_EQ(build(a, b), 1);
        EXPECT_TRUE(TextBlockIsPrivate());
        const std::vector<std::string> readLines = allLines();
        const std::vector<LineIndex> readOrder = compositeOrder();
        const std::string readSaved = savedBytes();
        engine.ReleaseMemory();

        InputFileStream::SetReadFunction({});
        ASSERT_EQ(build(a, b), 1);
        EXPECT_FALSE(TextBlockIsPrivate()); // mapped
        EXPECT_EQ(allLines(), readLines);
        EXPECT_EQ(compositeOrder(), readOrder);
        EXPECT_EQ(savedBytes(), readSaved);
        EXPECT_EQ(CheckTableInvariants(), "");
        engine.ReleaseMemory();
    }
}

// Another program truncates file A and writes other bytes into it, and rewrites file B in place:
// the comparison keeps the bytes it compared, and reading them does not fault.
TEST_F(MappedFilesTest, FilesChangedByAnotherProgramKeepTheirComparedText) {
    const std::string a = text(4000, "alpha"), b = text(4000, "beta");
    ASSERT_EQ(build(a, b), 1);
    ASSERT_FALSE(TextBlockIsPrivate());
    const std::vector<std::string> before = allLines();
    const std::string saved = savedBytes();
    // The shell opens file A with O_TRUNC: the length drops to 0 before the new bytes come.
    const std::string command = "printf 'zz' > '" + files[FILE_A] + "' && printf 'QQQQ' | dd of='" +
                                files[FILE_B] + "' conv=notrunc status=none";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(TextBlockIsPrivate());
    EXPECT_EQ(allLines(), before);
    EXPECT_EQ(savedBytes(), saved);
}

// Saving in place opens a compared file for writing from this process: the open waits until the
// pages are copied, and the text the composite is made of stays as it was.
TEST_F(MappedFilesTest, AFileThisProcessWritesKeepsItsComparedText) {
    ASSERT_EQ(build(text(4000, "alpha"), "beta\n"), 1); // file B too short to map
    ASSERT_FALSE(TextBlockIsPrivate());
    const std::vector<std::string> before = allLines();
    const int fd = ::open(files[FILE_A].c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(TextBlockIsPrivate());
    EXPECT_EQ(::pwrite(fd, "OWN", 3, 0), 3);
    EXPECT_EQ(::ftruncate(fd, 3), 0);
    ::close(fd);
    EXPECT_EQ(allLines(), before);
}

// A file open for writing elsewhere cannot be leased: it is read, and compared as well. (File B
// is too short to map.)
TEST_F(MappedFilesTest, AFileOpenForWritingIsRead) {
    const std::string a = text(3000, "alpha");
    const std::string name = writeFile("a.txt", a);
    const int writer = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    files[FILE_A] = name;
    files[FILE_B] = writeFile("b.txt", "alpha line 0\n");
    ASSERT_EQ(engine.CreateTables(), 1);
    ::close(writer);
    EXPECT_TRUE(TextBlockIsPrivate());
    EXPECT_EQ(lineText(2999), "alpha line 2998");
    EXPECT_EQ(ltLinePair[1], 3001);
    EXPECT_EQ(CheckTableInvariants(), "");
}
} // namespace
