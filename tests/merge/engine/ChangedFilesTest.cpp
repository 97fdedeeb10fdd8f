// Compared files that change after the build: the comparison keeps the bytes it read, and the
// files stay free for other programs to write.
#include "support/EngineFixture.h"
#include "support/TableInvariants.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
class ChangedFilesTest : public EngineTest {
  protected:
    // `lines` lines of 20 bytes or so: several pages of text.
    static std::string text(int lines, const char* word) {
        std::string bytes;
        for (int i = 0; i < lines; ++i)
            bytes += std::string(word) + " line " + std::to_string(i) + "\n";
        return bytes;
    }
    // Every line of file A and file B as the tables hold them.
    static std::vector<std::string> allLines() {
        std::vector<std::string> lines;
        for (LineIndex lt = 1; lt <= lTotalLines; ++lt)
            lines.push_back(lineText(lt));
        return lines;
    }
};

// Another program truncates a file and writes other bytes into it, writes it in place, appends to
// it, or deletes it and makes a new one of the name: the lines, to the last, and the saved
// composite are those read at the build.
TEST_F(ChangedFilesTest, FilesChangedByAnotherProgramKeepTheirComparedText) {
    for (const char* change :
         {"printf 'zz' > '%s'", "printf 'QQQQ' | dd of='%s' conv=notrunc status=none",
          "printf 'more\\n' >> '%s'", "rm '%s' && printf 'new\\n' > '%s'"}) {
        ASSERT_EQ(build(text(4000, "alpha"), text(4000, "beta")), 1);
        const std::vector<std::string> before = allLines();
        const std::string saved = savedBytes();
        for (const std::string& name : {files[FILE_A], files[FILE_B]}) {
            std::string command = change;
            for (std::size_t at; (at = command.find("%s")) != std::string::npos;)
                command.replace(at, 2, name);
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
        EXPECT_EQ(allLines(), before) << change;
        EXPECT_EQ(savedBytes(), saved) << change;
        engine.ReleaseMemory();
    }
}

// Saving in place opens a compared file for writing from this process: the text the composite is
// made of stays as it was.
TEST_F(ChangedFilesTest, AFileThisProcessWritesKeepsItsComparedText) {
    ASSERT_EQ(build(text(4000, "alpha"), "beta\n"), 1);
    const std::vector<std::string> before = allLines();
    const int fd = ::open(files[FILE_A].c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::pwrite(fd, "OWN", 3, 0), 3);
    EXPECT_EQ(::ftruncate(fd, 3), 0);
    ::close(fd);
    EXPECT_EQ(allLines(), before);
}

// A file open for writing elsewhere while it is read is compared as well.
TEST_F(ChangedFilesTest, AFileOpenForWritingIsCompared) {
    const std::string name = writeFile("a.txt", text(3000, "alpha"));
    const int writer = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    files[FILE_A] = name;
    files[FILE_B] = writeFile("b.txt", "alpha line 0\n");
    ASSERT_EQ(engine.CreateTables(), 1);
    ::close(writer);
    EXPECT_EQ(lineText(2999), "alpha line 2998");
    EXPECT_EQ(ltLinePair[1], 3001);
    EXPECT_EQ(CheckTableInvariants(), "");
}

// Once the comparison is built, the compared files are other programs' to write at once: an open
// for writing is neither held up nor, when it does not wait, refused (a lease on a file makes the
// system hold such an open until the holder lets go, and refuse it with O_NONBLOCK), and the
// compared text stays what it was.
TEST_F(ChangedFilesTest, AnotherProgramMayOpenAComparedFileForWritingAtOnce) {
    ASSERT_EQ(build(text(4000, "alpha"), text(4000, "beta")), 1);
    const std::string saved = savedBytes();
    for (const std::string& name : {files[FILE_A], files[FILE_B]}) {
        const int fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_TRUNC | O_CLOEXEC);
        EXPECT_GE(fd, 0) << name << ": " << std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
    }
    EXPECT_EQ(savedBytes(), saved);
}
} // namespace
