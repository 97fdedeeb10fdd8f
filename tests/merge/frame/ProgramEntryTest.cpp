// The whole program in process: command line, start-up boxes, the event loop, the exit code and
// the stored options.
#include "merge/frame/ProgramEntry.h"
#include "FrameFixture.h"
#include "merge/dialogs/FileDialog.h"
#include "merge/engine/BuildParts.h"
#include "merge/engine/InputFileStream.h"
#include "merge/engine/LineTables.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/frame/FrameServices.h"
#include "merge/frame/StartupBuild.h"
#include "merge/frame/StoredOptions.h"
#include "merge/toolkit/ModalDialog.h"
#include "merge/toolkit/Profile.h"
#include "merge/views/TextCanvas.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <tuple>

namespace {
// Reads in binary mode, so line ends and a Ctrl-Z byte are compared exactly as stored. A file that
// cannot be opened gives an empty result, the same as an empty file, so a caller that must tell
// the two apart has to check that the file exists.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class ProgramTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(profileDir.isValid());
        // A profile in a fresh temporary directory keeps the runs away from the user's own options
        // and lets profileWritten() start out false.
        Profile::SetPath(profileDir.filePath(QStringLiteral("vxmerge.ini")));
        // These are globals that outlive a run. Without clearing them, names and flags from one
        // test's command line would still be set in the next.
        files[COMPOSITE].clear();
        titles[FILE_A].clear();
        titles[FILE_B].clear();
        fNoLogo = fReplace = false;
        // Each modal dialog is counted, answered or not. With no dialogAnswer the handler returns
        // 0, which the program takes as Cancel.
        previousModal = SetModalDialogHandler([this](QDialog& dialog) {
            ++dialogsShown;
            return dialogAnswer ? dialogAnswer(dialog) : 0;
        });
    }

    void TearDown() override {
        // The handler set in SetUp captures `this`, so it must be replaced before the fixture is
        // destroyed.
        SetModalDialogHandler(previousModal);
        SetHelpFileFinder({});
        EngineTest::TearDown();
    }

    // Runs the program; `user` acts in the running frame (keys and the like), then F3 ends it.
    int run(std::vector<std::string> arguments, std::function<void(MergeFrame&)> user = {}) {
        arguments.insert(arguments.begin(), "vxmerge");
        arguments.insert(arguments.begin() + 1, "-nologo");
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* frame = dynamic_cast<MergeFrame*>(w);
                if (!frame || !frame->isVisible())
                    continue;
                ranEventLoop = true;
                if (user)
                    user(*frame);
                key(*frame, Qt::Key_F3);
            }
        });
        timer.start(0);
        if (!earlyBuild)
            return RunMergeProgram(arguments);
        // As the program starts: the build of the named files begins before anything else.
        StartupBuild build(earlyArguments.empty() ? arguments : earlyArguments);
        const int code = RunMergeProgram(arguments, &build);
        earlyTaken = build.taken();
        return code;
    }

    // sendEvent delivers the key press before it returns, so a test can check its effect on the
    // next line. The event goes to the text canvas, not to the frame.
    static void key(MergeFrame& frame, int k, Qt::KeyboardModifiers m = Qt::NoModifier,
                    const QString& text = QString()) {
        QKeyEvent event(QEvent::KeyPress, k, m, text);
        QApplication::sendEvent(frame.textCanvas, &event);
    }

    bool profileWritten() {
        return Profile::Test(QStringLiteral("VXMERGE2"), QStringLiteral("Options"));
    }

    // Returns the help ids of the boxes, not their texts, in the order in which the boxes were
    // shown.
    std::vector<int> boxTexts() const {
        std::vector<int> ids;
        for (const auto& box : boxes)
            ids.push_back(box.helpId);
        return ids;
    }

    QTemporaryDir profileDir;
    bool earlyBuild = false; // run() starts the build before the program, as main does
    bool earlyTaken = false; // the program took the tables of that build
    std::vector<std::string> earlyArguments; // that build's, when not the program's
    bool ranEventLoop = false;
    int dialogsShown = 0;
    std::function<int(QDialog&)> dialogAnswer; // answers the Open Files dialog; unset: Cancel
    ModalDialogHandler previousModal;
};

TEST_F(ProgramTest, ComparesTwoFilesAndStoresTheOptions) {
    const std::string a = writeFile("old.c", Lines({"a", "b", "c"}));
    const std::string b = writeFile("new.c", Lines({"a", "x", "c"}));
    // Starts at a value other than the expected FILE_B, so the check fails if the key has no
    // effect or the lambda does not run.
    FileNumber shown = COMPOSITE;
    EXPECT_EQ(run({a, b},
                  [&](MergeFrame& frame) {
                      key(frame, Qt::Key_B, Qt::AltModifier, QStringLiteral("b"));
                      shown = file;
                      key(frame, Qt::Key_N, Qt::ControlModifier);
                  }),
              0);
    EXPECT_TRUE(ranEventLoop);
    EXPECT_EQ(shown, FILE_B);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(titles[FILE_A], a);
    ASSERT_TRUE(profileWritten());
    // Putting the defaults back wipes what the run left in memory, so the value checked below has
    // to come from the stored profile.
    uoUserOptions = DefaultUserOptions();
    ReadUserOptions();
    EXPECT_EQ(uoUserOptions.fShowLineNumbers, 1);
}

struct StartCase {
    const char* name;
    std::vector<std::string> arguments; // "A" and "B" stand for two files, "D" for a directory,
                                        // "L" for a link to /dev/null
    std::vector<int> boxes;             // help ids of the boxes shown, in order
    bool asked;                         // the Open Files dialog was shown (and cancelled)
    bool compared;
};

// Each case also with the build started before the program: the same boxes and outcome, and
// nothing of that build left behind when the program does not compare.
class StartUpTest : public ProgramTest,
                    public ::testing::WithParamInterface<std::tuple<StartCase, bool>> {};

TEST_P(StartUpTest, BoxesAndOutcome) {
    const StartCase& c = std::get<0>(GetParam());
    earlyBuild = std::get<1>(GetParam());
    const std::string a = writeFile("a.c", "one\n");
    const std::string b = writeFile("b.c", "two\n");
    writeFile("empty.c", "");
    std::filesystem::create_directory(dir / "d");
    writeFile("d/a.c", "three\n");
    std::filesystem::create_symlink("/dev/null", dir / "null.c");
    std::vector<std::string> arguments;
    for (const std::string& arg : c.arguments) {
        if (arg == "A")
            arguments.push_back(a);
        else if (arg == "B")
            arguments.push_back(b);
        else if (arg == "D")
            arguments.push_back((dir / "d").string());
        else if (arg == "E")
            arguments.push_back((dir / "empty.c").string());
        else if (arg == "L")
            arguments.push_back((dir / "null.c").string());
        else
            arguments.push_back(arg);
    }
    EXPECT_EQ(run(arguments), 0);
    EXPECT_EQ(boxTexts(), c.boxes);
    EXPECT_EQ(dialogsShown, c.asked ? 1 : 0);
    EXPECT_EQ(ranEventLoop, c.compared);
    EXPECT_EQ(profileWritten(), c.compared);
    EXPECT_EQ(earlyTaken, earlyBuild && c.compared && !c.asked);
    if (!c.compared) {
        EXPECT_EQ(pchMemBase, nullptr);
        EXPECT_EQ(pchLine, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartUpTest,
    ::testing::Combine(
        ::testing::Values(
            StartCase{"TwoFiles", {"A", "B"}, {}, false, true},
            StartCase{"ThirdNameIgnoredAfterAWarning", {"A", "B", "x"}, {93}, false, true},
            StartCase{"DirectoryForBTakesAsName", {"A", "D"}, {}, false, true},
            StartCase{"FlagErrorEndsWithoutAWindow", {"A", "-out"}, {80}, false, false},
            StartCase{"UnknownFlag", {"-foo", "x", "A", "B"}, {81}, false, false},
            StartCase{"SameFileTwiceAsks", {"A", "A"}, {95}, true, false},
            StartCase{"MissingFileAsks", {"A", "nothing.c"}, {0}, true, false},
            StartCase{"DirectoryForAAsks", {"D", "B"}, {}, true, false},
            StartCase{"EmptyFileBIsCompared", {"A", "E"}, {}, false, true},
            StartCase{"DevNullIsCompared", {"/dev/null", "B"}, {}, false, true},
            StartCase{"DevNullTwiceIsCompared", {"/dev/null", "/dev/null"}, {}, false, true},
            StartCase{"LinkToDevNullIsCompared", {"L", "B"}, {}, false, true},
            StartCase{"OtherDeviceAsks", {"A", "/dev/zero"}, {0}, true, false},
            StartCase{"OneNameAsks", {"A"}, {}, true, false},
            StartCase{"NoNamesAsks", {}, {}, true, false}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<StartCase, bool>>& p) {
        return std::string(std::get<0>(p.param).name) + (std::get<1>(p.param) ? "_BuiltEarly" : "");
    });

// The build started before the program uses the options as stored, and its tables are the
// comparison's.
TEST_F(ProgramTest, BuildStartedEarlyIsTakenWithTheStoredOptions) {
    uoUserOptions.fCaseSensitive = 0;
    WriteUserOptions();
    uoUserOptions = DefaultUserOptions();
    const std::string a = writeFile("a.c", Lines({"Alpha", "beta"}));
    const std::string b = writeFile("b.c", Lines({"alpha", "beta"}));
    earlyBuild = true;
    LineIndex partner = -1;
    EXPECT_EQ(run({a, b}, [&](MergeFrame&) { partner = ltLinePair[1]; }), 0);
    EXPECT_TRUE(earlyTaken);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(partner, 3);
}

// The engine of the build started before the program builds nothing more: the threads that
// helped it end with the build, and do not idle for as long as the program runs.
TEST_F(ProgramTest, BuildStartedEarlyLeavesNoThreadBehind) {
    auto threads = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                             std::filesystem::directory_iterator());
    };
    std::string text;
    for (int i = 0; text.size() < 2 * MergeEngine::kThreadedBytes; ++i)
        text += "line " + std::to_string(i) + "\n";
    const std::string a = writeFile("a.c", text);
    const std::string b = writeFile("b.c", "first\n" + text);
    const auto before = threads();
    const int startsLeft = lThreadStartsLeft;
    StartupBuild build({"vxmerge", a, b});
    build.join();
    EXPECT_LT(lThreadStartsLeft, startsLeft) << "the build had no helpers";
    EXPECT_LE(threads(), before);
}

// What the build started before the program read is not used once a file changed or the names
// differ: the comparison is built again from the files as they are, and a file that is gone now
// is reported as it always is.
TEST_F(ProgramTest, BuildStartedEarlyIsNotTakenForOtherFiles) {
    const std::string help = FindHelpFile();
    const std::string a = writeFile("a.c", "one\n");
    const std::string b = writeFile("b.c", "two\n");
    const std::string c = writeFile("c.c", "three\n");
    struct Case {
        const char* what;
        std::function<void()> meanwhile; // between the early build and the program's own
        std::vector<std::string> early;  // the early build's names, when not the program's
        std::string lineB;               // file B's line compared, empty when none
        std::string box;
    } cases[] = {
        {"file B changed", [&] { writeFile("b.c", "changed\n"); }, {}, "changed", ""},
        {"file B deleted",
         [&] { std::filesystem::remove(b); },
         {},
         "",
         "Unable to find " + b + "."},
        {"other names", [] {}, {"vxmerge", c, a}, "two", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        writeFile("b.c", "two\n");
        SetHelpFileFinder([&] {
            k.meanwhile();
            return help;
        });
        earlyBuild = true;
        earlyArguments = k.early;
        ranEventLoop = false;
        boxes.clear();
        std::string lineB;
        EXPECT_EQ(run({a, b}, [&](MergeFrame&) { lineB = lineText(lNumLines[FILE_A] + 1); }), 0);
        EXPECT_FALSE(earlyTaken);
        EXPECT_EQ(ranEventLoop, k.box.empty());
        EXPECT_EQ(lineB, k.lineB);
        if (k.box.empty()) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, k.box);
        }
    }
}

// Naming one file twice brings up box 95 and then the dialog. The name typed there has no
// directory, and the run must complete it to the full path of b.c in the test directory.
TEST_F(ProgramTest, NamesConfirmedInTheDialogAreCompared) {
    const std::string a = writeFile("a.c", "one\n");
    writeFile("b.c", "two\n");
    dialogAnswer = [](QDialog& dialog) {
        auto& open = static_cast<FileDialog&>(dialog);
        open.efFileB->setText(QStringLiteral("b.c"));
        open.command(1);
        // The handler's return value is the dialog's answer to the program, so the dialog's own
        // result is passed on; a plain 0 would count as Cancel.
        return open.result();
    };
    EXPECT_EQ(run({a, a}), 0);
    EXPECT_EQ(boxTexts(), std::vector<int>{95});
    EXPECT_TRUE(ranEventLoop);
    EXPECT_EQ(files[FILE_B], (dir / "b.c").string());
    EXPECT_EQ(titles[FILE_B], files[FILE_B]);
}

// The result -1 sets this ending apart from the 0 and 1 that the other tests expect. Neither the
// event loop nor the storing of options may be reached.
TEST_F(ProgramTest, MissingHelpEndsWithMinusOneBeforeAnyWindow) {
    SetHelpFileFinder([] { return std::string(); });
    const std::string a = writeFile("a.c", "one\n");
    const std::string b = writeFile("b.c", "two\n");
    EXPECT_EQ(run({a, b}), -1);
    ASSERT_EQ(boxTexts(), std::vector<int>{94});
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_NE(boxes[0].text.find("could not be loaded"), std::string::npos);
    EXPECT_FALSE(ranEventLoop);
    EXPECT_FALSE(profileWritten());
}

// Bad input met on the way in: each ends with its warning and exit code 0, no window left open.
// Also when the build started before the program fails there first.
TEST_F(ProgramTest, ReadFailingPartWayIsReported) {
    const std::string a = writeFile("a.c", std::string(100000, 'a') + "\n");
    const std::string b = writeFile("b.c", "two\n");
    for (const bool early : {false, true}) {
        SCOPED_TRACE(early ? "built early" : "built by the program");
        long budget = 4096; // bytes the first reads deliver before the device fails
        InputFileStream::SetReadFunction([&](int fd, void* buffer, unsigned long count) -> long {
            if (budget <= 0) {
                errno = EIO;
                return -1;
            }
            const long n = ::read(fd, buffer, std::min<unsigned long>(count, budget));
            budget -= n;
            return n;
        });
        earlyBuild = early;
        boxes.clear();
        const int code = run({a, b});
        InputFileStream::SetReadFunction({});
        EXPECT_EQ(code, 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Unable to read " + a + ".");
        EXPECT_FALSE(ranEventLoop);
        EXPECT_FALSE(earlyTaken);
    }
}

// With one name given the dialog opens. It accepts b.c while the file still exists, and the file
// is removed before the handler returns, so the error comes from opening it later and not from the
// dialog's own check.
TEST_F(ProgramTest, FileDeletedAfterItWasNamedIsReported) {
    const std::string a = writeFile("a.c", "one\n");
    const std::string b = writeFile("b.c", "two\n");
    dialogAnswer = [&](QDialog& dialog) {
        auto& open = static_cast<FileDialog&>(dialog);
        open.efFileB->setText(QStringLiteral("b.c"));
        open.command(1);
        std::filesystem::remove(b); // gone before the build reads it
        return open.result();
    };
    EXPECT_EQ(run({a}), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to open " + b + ".");
    EXPECT_FALSE(ranEventLoop);
}

// git's added and deleted files: /dev/null or an empty file is a side with no lines. The window
// opens, the information area says what is there, and Ctrl+S saves the other file's lines.
TEST_F(ProgramTest, ASideWithNoLinesIsComparedAndSaved) {
    const std::string text = Lines({"int main()", "{", "}"});
    const std::string file = writeFile("file.c", text);
    const std::string empty = writeFile("empty.c", "");
    const std::string ctrlZ = writeFile("ctrlz.c", "\x1A" + text);
    const std::string link = (dir / "null.c").string();
    std::filesystem::create_symlink("/dev/null", link);
    struct Case {
        const char* what;
        std::string a, b;
        std::string saved, info;
    } cases[] = {
        {"added", "/dev/null", file, text, "Line 1 in file B is unique: file A has no lines."},
        {"deleted", file, "/dev/null", text, "Line 1 in file A is unique: file B has no lines."},
        {"empty A", empty, file, text, "Line 1 in file B is unique: file A has no lines."},
        {"Ctrl-Z first", file, ctrlZ, text + "\x1A",
         "Line 1 in file A is unique: file B has no lines."},
        {"both empty", empty, "/dev/null", "", "File A and file B have no lines."},
        {"/dev/null twice", "/dev/null", "/dev/null", "", "File A and file B have no lines."},
        {"a link to /dev/null", link, file, text,
         "Line 1 in file B is unique: file A has no lines."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = (dir / "merged.c").string();
        std::filesystem::remove(out);
        ranEventLoop = false;
        boxes.clear();
        std::string info;
        EXPECT_EQ(run({"-replace", "-out", out, c.a, c.b},
                      [&](MergeFrame& frame) {
                          info = frame.infoArea->text().toStdString();
                          key(frame, Qt::Key_S, Qt::ControlModifier);
                      }),
                  0);
        EXPECT_TRUE(ranEventLoop);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(info, c.info);
        EXPECT_EQ(ReadBytes(out), c.saved);
        EXPECT_TRUE(std::filesystem::exists(out));
    }
}
} // namespace

namespace {
// A merge against a base, as git's merge tool runs it: -out names the merged file, which holds
// git's conflict markers before the program replaces it.
struct ThreeWayRun {
    const char* name;
    bool conflicting; // the two sides changed one line differently
    bool autoSave;    // -auto
    MsgAnswer atExit; // the answer to the save question on the way out, when it is asked
    int code;
    bool window;
    bool saved;
};

class ThreeWayRunTest : public ProgramTest, public ::testing::WithParamInterface<ThreeWayRun> {};

TEST_P(ThreeWayRunTest, SavesWithoutAWindowOnlyWhenNothingConflicts) {
    const ThreeWayRun& c = GetParam();
    const std::string base = writeFile("base.c", Lines({"p", "q", "r", "s"}));
    const std::string ours = writeFile("ours.c", Lines({"p", "Q", "r", "s"}));
    const std::string theirs =
        writeFile("theirs.c", Lines({"p", c.conflicting ? "Q2" : "q", "r", "S"}));
    // The merged file starts with content that no merge gives, so an unsaved run is recognised by
    // finding it unchanged.
    const std::string markers = "<<<<<<< ours\n";
    const std::string merged = writeFile("merged.c", markers);
    answer = c.atExit;
    std::vector<std::string> arguments{"-replace", "-base", base, "-out", merged, ours, theirs};
    if (c.autoSave)
        arguments.insert(arguments.begin(), "-auto");
    EXPECT_EQ(run(arguments), c.code);
    EXPECT_EQ(ranEventLoop, c.window);
    const std::string expected =
        c.conflicting ? Lines({"p", "Q", "Q2", "r", "S"}) : Lines({"p", "Q", "r", "S"});
    std::ifstream in(merged, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, c.saved ? expected : markers);
}

// Only -auto without a conflict saves with no window. In the other rows the window opens and the
// answer decides: Yes saves and gives 0, No leaves the markers and gives 1. The first row answers
// No as well, so a question asked there by mistake would show up as an unsaved file.
INSTANTIATE_TEST_SUITE_P(
    Table, ThreeWayRunTest,
    ::testing::Values(
        ThreeWayRun{"AutoWithoutConflict", false, true, MsgAnswer::No, 0, false, true},
        ThreeWayRun{"AutoWithConflictSavedOnTheWayOut", true, true, MsgAnswer::Yes, 0, true, true},
        ThreeWayRun{"AutoWithConflictLeftUnsaved", true, true, MsgAnswer::No, 1, true, false},
        // Without -auto the window opens; the decided merge counts as unsaved work.
        ThreeWayRun{"NoAutoSavedOnTheWayOut", false, false, MsgAnswer::Yes, 0, true, true},
        ThreeWayRun{"NoAutoLeftUnsaved", false, false, MsgAnswer::No, 1, true, false}),
    [](const ::testing::TestParamInfo<ThreeWayRun>& p) { return std::string(p.param.name); });

// A base that cannot be merged against is named in a box, and the program ends with 1 at once.
TEST_F(ProgramTest, BaseThatCannotBeReadEndsWithOne) {
    const std::string a = writeFile("a.c", "one\n");
    const std::string b = writeFile("b.c", "two\n");
    std::filesystem::create_directory(dir / "d");
    const std::string missing = (dir / "missing.c").string();
    const std::string directory = (dir / "d").string();
    EXPECT_EQ(run({"-base", missing, a, b}), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to find " + missing + ".");
    // The boxes and the global baseFile still hold the first run's values; both are cleared so
    // that the second run is judged by itself.
    boxes.clear();
    baseFile.clear();
    EXPECT_EQ(run({"-base", directory, a, b}), 1);
    ASSERT_EQ(boxes.size(), 1u);
    // The directory is shown with a trailing slash; the full stop after it ends the sentence.
    EXPECT_EQ(boxes[0].text, "Unable to open " + directory + "/.");
    // Covers both runs, as the flag is not reset between them.
    EXPECT_FALSE(ranEventLoop);
    EXPECT_EQ(dialogsShown, 0);
}

// -auto whose save fails reports the failure and opens the window, and the program ends with 0
// only once the merge is saved: left unsaved, 1, and nothing written.
TEST_F(ProgramTest, AutoWhoseSaveFailsNeverEndsWithZero) {
    const std::string base = writeFile("base.c", Lines({"p", "q", "r"}));
    const std::string ours = writeFile("ours.c", Lines({"P", "q", "r"}));
    const std::string theirs = writeFile("theirs.c", Lines({"p", "q", "R"}));
    const std::string merged = (dir / "no-such-directory" / "merged.c").string();
    answer = MsgAnswer::No;
    EXPECT_EQ(run({"-auto", "-replace", "-base", base, "-out", merged, ours, theirs}), 1);
    EXPECT_TRUE(ranEventLoop);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes[0].text.find(merged), std::string::npos) << boxes[0].text;
    EXPECT_FALSE(std::filesystem::exists(merged));
}

// A merge saved by -auto shows no window at all, the product window included.
TEST_F(ProgramTest, AutoShowsNoProductWindow) {
    const std::string base = writeFile("base.c", Lines({"p", "q", "r"}));
    const std::string ours = writeFile("ours.c", Lines({"P", "q", "r"}));
    const std::string theirs = writeFile("theirs.c", Lines({"p", "q", "R"}));
    const std::string merged = writeFile("merged.c", "");
    // Calls the program directly because run() would add -nologo, which would hide the product
    // window whatever -auto does.
    EXPECT_EQ(RunMergeProgram(
                  {"vxmerge", "-auto", "-replace", "-base", base, "-out", merged, ours, theirs}),
              0);
    EXPECT_EQ(dialogsShown, 0);
    std::ifstream in(merged, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              Lines({"P", "q", "R"}));
}
} // namespace
