// Saving the composite: the bytes of the file, the replace question, and a target that stays as it
// was whenever the save fails.
#include "support/EngineFixture.h"
#include "support/TableInvariants.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct stat StatOf(const fs::path& path) {
    struct stat st = {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st;
}

std::vector<std::string> Names(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A user who saves: root writes through every permission, so the cases of an ordinary user run
// as nobody when the test runs as root.
struct Saver {
    uid_t uid;
    gid_t gid;
};

Saver Me() {
    return {geteuid(), getegid()};
}

Saver OrdinaryUser() {
    if (geteuid() != 0)
        return Me();
    const passwd* nobody = getpwnam("nobody");
    return nobody ? Saver{nobody->pw_uid, nobody->pw_gid} : Saver{65534, 65534};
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
    // Saves the composite over `target`, replacing it without a question, in a child process
    // that runs as `saver` with TMPDIR set to `tmpdir` and writes at most `sizeLimit` bytes to a
    // file. "saved", or the texts of the boxes shown; a composite left marked changed after a
    // save, or unmarked after a failure, is reported too.
    std::string saveInChild(const std::string& target, Saver saver, const std::string& tmpdir,
                            rlim_t sizeLimit = RLIM_INFINITY) {
        int channel[2];
        if (pipe(channel) != 0)
            return "no pipe";
        fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            close(channel[0]);
            setenv("TMPDIR", tmpdir.c_str(), 1);
            const rlimit limit = {sizeLimit, sizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
            if (saver.uid != geteuid() &&
                (setgroups(0, nullptr) != 0 || setgid(saver.gid) != 0 || setuid(saver.uid) != 0))
                _exit(2);
            boxes.clear();
            fCompositeChanged = true;
            fWritten = false;
            const bool saved = engine.SaveFile(target, true);
            std::string report = saved ? "saved" : "";
            for (const MessageBoxRequest& box : boxes)
                report += (report.empty() ? "" : " | ") + box.text;
            if (saved == fCompositeChanged || saved != fWritten)
                report += " (the composite's state is wrong)";
            const bool sent = write(channel[1], report.data(), report.size()) ==
                              static_cast<ssize_t>(report.size());
            _exit(sent ? 0 : 3);
        }
        close(channel[1]);
        std::string report;
        char block[4096];
        for (ssize_t n; (n = read(channel[0], block, sizeof block)) > 0;)
            report.append(block, static_cast<size_t>(n));
        close(channel[0]);
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            return "the saving process failed (status " + std::to_string(status) + ")";
        return report;
    }
    // A directory of its own for one case, owned by `saver`, and an empty temporary directory
    // that anyone may write to.
    fs::path caseDirectory(const std::string& name, Saver saver) {
        const fs::path sub = dir / name;
        fs::create_directories(sub / "tmp");
        fs::permissions(sub / "tmp", fs::perms::all | fs::perms::sticky_bit);
        EXPECT_EQ(chown(sub.c_str(), saver.uid, saver.gid), 0);
        return sub;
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

    // A read-only file, also in a read-only directory, saved by an ordinary user.
    const Saver user = OrdinaryUser();
    for (const bool closedDirectory : {false, true}) {
        SCOPED_TRACE(closedDirectory ? "in a read-only directory" : "read-only file");
        const fs::path sub = caseDirectory(closedDirectory ? "closed" : "open", user);
        const std::string target = (sub / "target").string();
        writeFile(target, old);
        ASSERT_EQ(chown(target.c_str(), user.uid, user.gid), 0);
        fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
        if (closedDirectory)
            fs::permissions(sub, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(saveInChild(target, user, (sub / "tmp").string()),
                  "Unable to open " + target + ".");
        fs::permissions(sub, fs::perms::owner_all);
        EXPECT_EQ(ReadBytes(target), old);
        EXPECT_EQ(Names(sub), (std::vector<std::string>{"target", "tmp"}));
        EXPECT_EQ(Names(sub / "tmp"), std::vector<std::string>{});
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
// A small file system of its own, unmounted when the case ends; mounting needs root.
class ScratchDisk {
  public:
    explicit ScratchDisk(const fs::path& at) : at_(at) {
        fs::create_directories(at);
        mounted_ = mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~ScratchDisk() {
        if (mounted_)
            umount2(at_.c_str(), MNT_DETACH);
    }
    ScratchDisk(const ScratchDisk&) = delete;
    ScratchDisk& operator=(const ScratchDisk&) = delete;
    bool mounted() const { return mounted_; }
    // Takes every free block of the disk with the file `name`.
    void fill(const std::string& name) const {
        std::ofstream filler(at_ / name, std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
               filler.flush()) {
        }
    }

  private:
    fs::path at_;
    bool mounted_ = false;
};

// A rename would give the name a new file: what the old one was stays only when it is written in
// place. Each case is saved by this process's user and, when that is root, by an ordinary user.
struct KeepCase {
    const char* name;
    bool secondName;      // another hard link to the file
    bool attribute;       // an extended attribute
    bool otherOwner;      // another owner or group than the saver's
    bool closedDirectory; // a directory the saver cannot write to
    bool throughSymlink;  // saved under a symbolic link to it
    bool fullDisk;        // no free block beside the file: the copy of the old contents goes to
                          // the temporary directory
};

TEST_F(SavingTest, WhatARenameWouldLoseIsKeptByWritingInPlace) {
    ASSERT_EQ(build(Lines({"x", "y", "z"}), Lines({"x", "w"})), 1);
    const std::string saved = "x\ny\nz\nw\n";
    const KeepCase cases[] = {
        {"nothing to lose: a rename", false, false, false, false, false, false},
        {"a second name", true, false, false, false, false, false},
        {"an extended attribute", false, true, false, false, false, false},
        {"another owner or group", false, false, true, false, false, false},
        {"a directory that takes no new file", false, false, false, true, false, false},
        {"all of them, through a symbolic link", true, true, true, true, true, false},
        {"a second name on a full disk", true, false, false, false, false, true},
    };
    std::vector<Saver> savers = {Me()};
    if (geteuid() == 0)
        savers.push_back(OrdinaryUser());
    int number = 0;
    for (const Saver saver : savers)
        for (const KeepCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", saved by user " + std::to_string(saver.uid));
            // Root writes into any directory, so for root no directory is closed.
            if (c.closedDirectory && saver.uid == 0)
                continue;
            const std::string caseName = "case" + std::to_string(++number);
            std::optional<ScratchDisk> disk;
            if (c.fullDisk && !disk.emplace(dir / caseName).mounted()) {
                std::printf("[  SKIPPED ] %s: no file system can be mounted here\n", c.name);
                continue;
            }
            const fs::path sub = caseDirectory(caseName, saver);
            // On a full disk the temporary directory lies on another one.
            const fs::path tmpdir = c.fullDisk ? dir / (caseName + "-tmp") : sub / "tmp";
            if (c.fullDisk) {
                fs::create_directories(tmpdir);
                fs::permissions(tmpdir, fs::perms::all | fs::perms::sticky_bit);
            }
            const std::string target = (sub / "target").string();
            writeFile(target, "old\n");
            ASSERT_EQ(chown(target.c_str(), saver.uid, saver.gid), 0);
            if (c.secondName) {
                ASSERT_EQ(link(target.c_str(), (sub / "second").c_str()), 0);
            }
            if (c.attribute && setxattr(target.c_str(), "user.origin", "kept", 4, 0) != 0) {
                std::printf("[  SKIPPED ] %s: no extended attributes here\n", c.name);
                continue;
            }
            if (c.otherOwner) {
                // Root gives the file to nobody, nobody saves root's file; an ordinary user's
                // file can only get another of their groups.
                if (geteuid() == 0) {
                    const Saver owner = saver.uid == 0 ? OrdinaryUser() : Saver{0, 0};
                    ASSERT_EQ(chown(target.c_str(), owner.uid, owner.gid), 0);
                    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write |
                                                fs::perms::others_read | fs::perms::others_write);
                } else {
                    std::vector<gid_t> groups(static_cast<size_t>(getgroups(0, nullptr)));
                    getgroups(static_cast<int>(groups.size()), groups.data());
                    const auto other = std::find_if(groups.begin(), groups.end(),
                                                    [](gid_t g) { return g != getegid(); });
                    if (other != groups.end()) {
                        ASSERT_EQ(chown(target.c_str(), static_cast<uid_t>(-1), *other), 0);
                    } else if (!c.secondName && !c.attribute && !c.closedDirectory) {
                        continue; // with one group only, the case cannot be made
                    }
                }
            }
            std::string name = target;
            if (c.throughSymlink) {
                name = (dir / ("link" + std::to_string(number))).string();
                fs::create_symlink(target, name);
            }
            if (c.fullDisk)
                disk->fill("filler");
            const struct stat before = StatOf(target);
            if (c.closedDirectory)
                fs::permissions(sub, fs::perms::owner_read | fs::perms::owner_exec);
            EXPECT_EQ(saveInChild(name, saver, tmpdir.string()), "saved");
            fs::permissions(sub, fs::perms::owner_all);

            const struct stat after = StatOf(target);
            EXPECT_EQ(ReadBytes(target), saved);
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_gid, before.st_gid);
            EXPECT_EQ(after.st_mode, before.st_mode);
            // The common case stays a rename: the file is complete before it takes the name.
            const bool otherOwner = before.st_uid != saver.uid || before.st_gid != saver.gid;
            const bool keeps = c.secondName || c.attribute || otherOwner || c.closedDirectory;
            EXPECT_EQ(after.st_ino == before.st_ino, keeps);
            if (c.secondName) {
                EXPECT_EQ(after.st_nlink, 2u);
                EXPECT_EQ(ReadBytes(sub / "second"), saved);
            }
            if (c.attribute) {
                char value[8] = {};
                EXPECT_EQ(getxattr(target.c_str(), "user.origin", value, sizeof value), 4);
                EXPECT_STREQ(value, "kept");
            }
            EXPECT_EQ(fs::is_symlink(name), c.throughSymlink);
            std::vector<std::string> names = {"target", "tmp"};
            if (c.secondName)
                names.insert(names.begin(), "second");
            if (c.fullDisk)
                names.insert(names.begin(), "filler");
            EXPECT_EQ(Names(sub), names); // no copy of the old contents left
            EXPECT_EQ(Names(sub / "tmp"), std::vector<std::string>{});
            EXPECT_EQ(Names(tmpdir), std::vector<std::string>{});
        }
}

// Writing in place fails part way (a file-size limit, as on a full disk): the copy of the old
// contents, beside the file or else in the temporary directory, is put back and the box says so.
// Without room for that copy the file is not touched at all. Saved by an ordinary user.
struct UndoCase {
    const char* name;
    bool closedDirectory; // else the file has a second name
    std::string old;
    rlim_t sizeLimit;
    bool temporaryDirectory; // TMPDIR names a usable directory
    std::string message;     // after "Unable to write <file>."
};

TEST_F(SavingTest, AFailedWriteInPlacePutsTheOldContentsBack) {
    ASSERT_EQ(build(Lines({"x", "y", "z"}), Lines({"x", "w"})), 1); // 8 bytes
    const std::string putBack = "  Its earlier contents were put back.";
    const UndoCase cases[] = {
        {"a second name, the disk fills", false, "old\n", 6, true, putBack},
        {"a closed directory, the disk fills", true, "old\n", 6, true, putBack},
        {"no room for the copy", false, std::string(40, 'o'), 6, true, ""},
        {"a closed directory and no temporary directory", true, "old\n", RLIM_INFINITY, false, ""},
    };
    const Saver user = OrdinaryUser();
    int number = 0;
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path sub = caseDirectory("case" + std::to_string(++number), user);
        const std::string target = (sub / "target").string();
        writeFile(target, c.old);
        ASSERT_EQ(chown(target.c_str(), user.uid, user.gid), 0);
        if (!c.closedDirectory) {
            ASSERT_EQ(link(target.c_str(), (sub / "second").c_str()), 0);
        }
        const struct stat before = StatOf(target);
        if (c.closedDirectory)
            fs::permissions(sub, fs::perms::owner_read | fs::perms::owner_exec);
        const std::string tmpdir = (sub / (c.temporaryDirectory ? "tmp" : "none")).string();
        EXPECT_EQ(saveInChild(target, user, tmpdir, c.sizeLimit),
                  "Unable to write " + target + "." + c.message);
        fs::permissions(sub, fs::perms::owner_all);

        const struct stat after = StatOf(target);
        EXPECT_EQ(ReadBytes(target), c.old);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        EXPECT_EQ(after.st_mode, before.st_mode);
        const std::vector<std::string> names =
            c.closedDirectory ? std::vector<std::string>{"target", "tmp"}
                              : std::vector<std::string>{"second", "target", "tmp"};
        EXPECT_EQ(Names(sub), names);
        EXPECT_EQ(Names(sub / "tmp"), std::vector<std::string>{});
    }
}
} // namespace
