// Saving the composite: the bytes of the file, the replace question, and a target that stays as it
// was whenever the save fails.
#include "support/EngineFixture.h"
#include "support/TableInvariants.h"

#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class SavingTest : public EngineTest {
  protected:
    void excludeText(const std::string& text) {
        for (LineIndex lt : compositeOrder())
            if (lineText(lt) == text && !(fFlag[lt] & FLAG_EXCLUDED)) {
                fFlag[lt] |= FLAG_EXCLUDED;
                ++lExcluded;
            }
    }
    // Names in the test's directory other than the two input files and `keep`.
    std::vector<std::string> strayFiles(const fs::path& in, const std::string& keep) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(in))
            if (entry.path().filename() != keep && entry.path().filename() != "a.txt" &&
                entry.path().filename() != "b.txt")
                names.push_back(entry.path().filename().string());
        return names;
    }
};

struct FormatCase {
    const char* name;
    std::string a, b;
    std::vector<std::string> excluded;
    std::string saved;
};

TEST_F(SavingTest, TheFileHoldsTheIncludedLinesWithTheirLineEnds) {
    const FormatCase cases[] = {
        {"all excluded: an empty file", "x\n", "y\n", {"x", "y"}, ""},
        {"CR LF and LF kept as read", "m\r\na\n", "m\r\nb\r\n", {}, "m\r\na\nb\r\n"},
        {"a run of CRs written as one", "a\rb\r\r\n", "z\n", {}, "a\rb\r\nz\n"},
        {"excluded lines are not written", "m\nx\n", "m\ny\n", {"x"}, "m\ny\n"},
        {"a line without an end gets the last line end before the next line",
         "m\r\nlast",
         "m\r\nb\r\n",
         {},
         "m\r\nlast\r\nb\r\n"},
        {"LF when no earlier line had an end", "x", "y", {}, "x\ny"},
        {"an excluded line in between does not count",
         "m\nx\r\nlast",
         "m\nb\n",
         {"x"},
         "m\nlast\nb\n"},
        {"the last line keeps no end", "m\n", "m\nend", {}, "m\nend"},
        // A Ctrl-Z where a file's text ends is kept at the end of the composite, and only then.
        {"file A ends with a Ctrl-Z", "m\nx\n\x1A", "m\ny\n", {}, "m\nx\ny\n\x1A"},
        {"file B's text ends at a Ctrl-Z in its middle",
         "m\n",
         "m\ny\x1A"
         "after\n",
         {},
         "m\ny\x1A"},
        {"both files end with a Ctrl-Z: one", "x\r\n\x1A", "y\r\n\x1A", {}, "x\r\ny\r\n\x1A"},
        {"all excluded, a file had a Ctrl-Z: the Ctrl-Z alone",
         "x\n\x1A",
         "y\n",
         {"x", "y"},
         "\x1A"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(build(c.a, c.b), 1);
        for (const std::string& text : c.excluded)
            excludeText(text);
        fCompositeChanged = true;
        const std::string out = (dir / "out").string();
        EXPECT_TRUE(engine.SaveFile(out, true));
        EXPECT_EQ(ReadBytes(out), c.saved);
        EXPECT_EQ(MergeEngine::FormatComposite(nullptr), c.saved.size());
        EXPECT_FALSE(fCompositeChanged);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(CheckTableInvariants(), "");
        engine.ReleaseMemory();
    }
}

TEST_F(SavingTest, AnExistingFileIsReplacedOnlyAfterYesUnlessItIsTheFileLastSaved) {
    ASSERT_EQ(build("x\n", "y\n"), 1);
    const std::string first = writeFile("first", "old\n");
    answer = MsgAnswer::No;
    EXPECT_FALSE(engine.SaveFile(first, false));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Save Composite");
    EXPECT_EQ(boxes[0].text, "File " + first + " already exists.  Do you want to replace it?");
    EXPECT_EQ(boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(boxes[0].icon, MsgIcon::Query);
    EXPECT_EQ(boxes[0].helpId, 0);
    EXPECT_EQ(ReadBytes(first), "old\n");
    EXPECT_FALSE(fWritten);

    answer = MsgAnswer::Yes;
    EXPECT_TRUE(engine.SaveFile(first, false));
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(ReadBytes(first), "x\ny\n");
    EXPECT_TRUE(fWritten);

    // Once written, saving to that file again replaces it silently, also through a link to it.
    EXPECT_TRUE(engine.SaveFile(first, false));
    const std::string link = (dir / "link").string();
    ASSERT_EQ(symlink(first.c_str(), link.c_str()), 0);
    EXPECT_TRUE(engine.SaveFile(link, false));
    EXPECT_EQ(boxes.size(), 2u);
    // Another existing file is still asked about: No keeps it, Yes replaces it.
    const std::string second = writeFile("second", "old\n");
    answer = MsgAnswer::No;
    EXPECT_FALSE(engine.SaveFile(second, false));
    EXPECT_EQ(boxes.size(), 3u);
    EXPECT_EQ(ReadBytes(second), "old\n");
    EXPECT_TRUE(fWritten);
    answer = MsgAnswer::Yes;
    EXPECT_TRUE(engine.SaveFile(second, false));
    EXPECT_EQ(boxes.size(), 4u);
    EXPECT_EQ(ReadBytes(second), "x\ny\n");
    // Now the first file is the other one.
    answer = MsgAnswer::No;
    EXPECT_FALSE(engine.SaveFile(first, false));
    EXPECT_EQ(boxes.size(), 5u);
    // A new file needs no question.
    fWritten = false;
    EXPECT_TRUE(engine.SaveFile((dir / "new").string(), false));
    EXPECT_EQ(boxes.size(), 5u);
    EXPECT_EQ(strayFiles(dir, "first").size(), 3u); // link, second and new
}

// What the last save wrote spares the question only as long as it stays that file: changed in
// place, linked, or gone with a new file in its place (perhaps on its very inode), it is asked
// about again, and No keeps it.
TEST_F(SavingTest, TheLastSavedFileChangedSinceIsAskedAboutAgain) {
    ASSERT_EQ(build("x\n", "y\n"), 1);
    struct Case {
        const char* name;
        std::function<std::string(const std::string& saved)> disturb; // the name saved next
    };
    const Case cases[] = {
        {"written in place, same size",
         [](const std::string& saved) {
             std::ofstream(saved, std::ios::binary | std::ios::trunc) << "x\nz\n";
             return saved;
         }},
        {"linked under another name",
         [](const std::string& saved) {
             const std::string other = saved + "-link";
             EXPECT_EQ(link(saved.c_str(), other.c_str()), 0);
             return other;
         }},
        {"deleted, a new file made",
         [this](const std::string& saved) {
             EXPECT_EQ(unlink(saved.c_str()), 0);
             return writeFile("precious", "precious\n");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string saved = writeFile(std::string("saved-") + c.name, "");
        ASSERT_TRUE(engine.SaveFile(saved, true));
        // File times move in clock ticks: let one pass, so that a change shows.
        usleep(20000);
        const std::string next = c.disturb(saved);
        const std::string before = ReadBytes(next);
        boxes.clear();
        answer = MsgAnswer::No;
        EXPECT_FALSE(engine.SaveFile(next, false));
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_EQ(ReadBytes(next), before);
        fs::remove(dir / "precious");
    }
}

TEST_F(SavingTest, TheReplacedFileKeepsItsPermissionsAndLinksAreWrittenThrough) {
    ASSERT_EQ(build("x\n", "y\n"), 1);
    const std::string target = writeFile("target", "old\n");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("target", dir / "link");
    EXPECT_TRUE(engine.SaveFile((dir / "link").string(), true));
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(ReadBytes(target), "x\ny\n");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A dangling link creates its target.
    fs::create_symlink("made", dir / "dangling");
    EXPECT_TRUE(engine.SaveFile((dir / "dangling").string(), true));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
    EXPECT_EQ(ReadBytes(dir / "made"), "x\ny\n");
}

// Whatever fails, the old file stays byte for byte, no temporary file is left behind, the
// composite stays changed, and the box names the file.
struct FailureCase {
    const char* name;
    const char* message;
};

TEST_F(SavingTest, AFailedSaveLeavesTheOldFileAsItWas) {
    ASSERT_EQ(build(Lines({"x", "y", "z"}), Lines({"x", "w"})), 1);
    const std::string old = "old contents\n";

    // Something that is no regular file: no question, it cannot be opened.
    fs::create_directory(dir / "sub");
    fCompositeChanged = true;
    EXPECT_FALSE(engine.SaveFile((dir / "sub").string(), false));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_EQ(boxes[0].text, "Unable to open " + (dir / "sub").string() + ".");
    EXPECT_EQ(boxes[0].icon, MsgIcon::Error);
    EXPECT_EQ(boxes[0].helpId, 0);
    // A directory that does not exist.
    EXPECT_FALSE(engine.SaveFile((dir / "none" / "out").string(), true));
    EXPECT_EQ(boxes.at(1).text, "Unable to open " + (dir / "none" / "out").string() + ".");

    // A read-only file, and a read-only directory.
    if (geteuid() != 0) {
        const std::string readOnly = writeFile("readonly", old);
        fs::permissions(readOnly, fs::perms::owner_read);
        EXPECT_FALSE(engine.SaveFile(readOnly, true));
        EXPECT_EQ(boxes.back().text, "Unable to open " + readOnly + ".");
        EXPECT_EQ(ReadBytes(readOnly), old);

        const std::string target = writeFile("sub/target", old);
        fs::permissions(dir / "sub", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(engine.SaveFile(target, true));
        fs::permissions(dir / "sub", fs::perms::owner_all);
        EXPECT_EQ(boxes.back().text, "Unable to open " + target + ".");
        EXPECT_EQ(ReadBytes(target), old);
        EXPECT_EQ(strayFiles(dir / "sub", "target"), std::vector<std::string>{});
    }
    EXPECT_TRUE(fCompositeChanged);
    EXPECT_FALSE(fWritten);
}

// The disk fills up in the middle of the write: a file-size limit makes the write fail part way.
// Run in a child process, which reports through its exit code.
TEST_F(SavingTest, AWriteThatFailsPartWayLeavesTheOldFileAsItWas) {
    ASSERT_EQ(build(Lines({"x", "y", "z"}), Lines({"x", "w"})), 1);
    const std::string old(40, 'o');
    const std::string target = writeFile("target", old);
    fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit = {6, 6};
        setrlimit(RLIMIT_FSIZE, &limit);
        fCompositeChanged = true;
        const bool saved = engine.SaveFile(target, true);
        const bool reported = boxes.size() == 1 &&
                              boxes[0].text == "Unable to write " + target + "." &&
                              boxes[0].title == "Error";
        _exit(!saved && reported && fCompositeChanged && !fWritten ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes(target), old);
    EXPECT_EQ(strayFiles(dir, "target"), std::vector<std::string>{});
}
} // namespace
