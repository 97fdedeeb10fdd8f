// File A and file B changed on disk after the comparison read them: the notice above the view, its
// Reload, and the program's own save, which is no change from outside. Changes are made as other
// programs make them and reach the frame through its file watch.
#include "FrameFixture.h"
#include "merge/engine/LineTables.h"
#include "merge/engine/UserOptions.h"
#include "merge/frame/DiskNotice.h"
#include "merge/frame/DiskWatch.h"
#include "merge/toolkit/CommandIds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QToolButton>

#include <filesystem>

namespace {
enum class Change { Written, Renamed, Deleted, DeletedThenWritten };

struct DiskCase {
    const char* name;
    Change change;
    bool compositeChanged; // the composite has changes when Reload is pressed
    MsgAnswer answer;      // to the rebuild question
    const char* notice;
    bool reloads; // Reload is offered and rebuilds
};

class DiskTest : public FrameTest {
  protected:
    // Runs the event loop until `done` or two seconds have passed.
    static bool waitFor(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 2000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return done();
    }
    static void settle() {
        waitFor([] { return false; });
    }
    bool noticeShown() const { return frame->diskNotice->isVisible(); }
    QString noticeText() const {
        const QLabel* message = frame->diskNotice->message;
        return message ? message->text() : QString();
    }
    void change(Change how, const std::string& bytes) {
        const std::filesystem::path b = files[FILE_B];
        switch (how) {
        case Change::Written:
            writeFile("b.txt", bytes);
            break;
        case Change::Renamed:
            writeFile("b.txt.new", bytes);
            std::filesystem::rename(dir / "b.txt.new", b);
            break;
        case Change::Deleted:
            std::filesystem::remove(b);
            break;
        case Change::DeletedThenWritten:
            std::filesystem::remove(b);
            ASSERT_TRUE(waitFor([this] { return noticeShown(); }));
            writeFile("b.txt", bytes);
            break;
        }
    }
};

class DiskChangeTest : public DiskTest, public ::testing::WithParamInterface<DiskCase> {};

TEST_P(DiskChangeTest, NoticeAndReload) {
    const DiskCase& c = GetParam();
    open(Lines({"x", "a", "y"}), Lines({"x", "b", "y"}));
    EXPECT_FALSE(noticeShown());
    if (c.compositeChanged) {
        frame->command(MID_EXCLUDE_BLOCK);
        ASSERT_TRUE(fCompositeChanged);
    }
    const std::vector<std::string> before = compositeTexts();
    change(c.change, Lines({"x", "b", "new line", "y"}));
    ASSERT_TRUE(waitFor([&] {
        return noticeShown() && noticeText().contains(QString::fromUtf8(c.notice));
    })) << noticeText().toStdString();
    EXPECT_TRUE(noticeText().startsWith(QStringLiteral("File B (")));
    EXPECT_EQ(frame->diskNotice->reloadButton->isVisible(), c.reloads);
    // The comparison stays as it is until Reload.
    EXPECT_EQ(compositeTexts(), before);
    EXPECT_TRUE(fTablesValid);
    if (!c.reloads)
        return;

    answer = c.answer;
    frame->diskNotice->reloadButton->click();
    deliver();
    EXPECT_EQ(boxes.size(), c.compositeChanged ? 1u : 0u);
    if (c.compositeChanged && c.answer == MsgAnswer::No) {
        EXPECT_EQ(compositeTexts(), before);
        EXPECT_TRUE(fCompositeChanged);
        EXPECT_TRUE(noticeShown());
        return;
    }
    EXPECT_EQ(compositeTexts(), (std::vector<std::string>{"x", "a", "b", "new line", "y"}));
    EXPECT_FALSE(fCompositeChanged);
    EXPECT_FALSE(noticeShown());
    // The new file is watched in its turn.
    writeFile("b.txt", Lines({"x", "b", "y"}));
    EXPECT_TRUE(waitFor([this] { return noticeShown(); }));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DiskChangeTest,
    ::testing::Values(DiskCase{"Written", Change::Written, false, MsgAnswer::Yes,
                               "has changed on disk", true},
                      DiskCase{"ReplacedByRename", Change::Renamed, false, MsgAnswer::Yes,
                               "has changed on disk", true},
                      DiskCase{"WrittenWithChangesAnsweredYes", Change::Written, true,
                               MsgAnswer::Yes, "has changed on disk", true},
                      DiskCase{"RenamedWithChangesAnsweredNo", Change::Renamed, true, MsgAnswer::No,
                               "has changed on disk", true},
                      DiskCase{"Deleted", Change::Deleted, false, MsgAnswer::Yes,
                               "has been deleted; the comparison stays as it is.", false},
                      DiskCase{"DeletedWithChanges", Change::Deleted, true, MsgAnswer::Yes,
                               "has been deleted", false},
                      DiskCase{"DeletedThenWrittenAgain", Change::DeletedThenWritten, false,
                               MsgAnswer::Yes, "has changed on disk", true}),
    [](const ::testing::TestParamInfo<DiskCase>& param) { return std::string(param.param.name); });

// Saving the composite over file B (-out naming file B) is the program's own write: no notice,
// and a change from outside after it is still seen.
TEST_F(DiskTest, SavingOverFileBIsNoChangeFromOutside) {
    open(Lines({"x", "a", "y"}), Lines({"x", "b", "y"}));
    files[COMPOSITE] = files[FILE_B];
    fReplace = true;
    frame->command(MID_EXCLUDE_BLOCK);
    frame->command(MID_SAVE);
    ASSERT_FALSE(fCompositeChanged);
    settle();
    frame->diskWatch->check();
    EXPECT_FALSE(noticeShown()) << noticeText().toStdString();
    EXPECT_EQ(frame->diskWatch->state(FILE_B), DiskWatch::State::Unchanged);

    writeFile("b.txt", Lines({"changed", "from", "outside"}));
    EXPECT_TRUE(waitFor([this] { return noticeShown(); }));
    EXPECT_TRUE(noticeText().contains(QStringLiteral("File B")));
    EXPECT_FALSE(noticeText().contains(QStringLiteral("File A")));
}

// Both files changed: one notice names both; the close button puts it away until the next change.
TEST_F(DiskTest, BothFilesInOneNoticePutAwayUntilTheNextChange) {
    open(Lines({"x", "a", "y"}), Lines({"x", "b", "y"}));
    writeFile("a.txt", Lines({"x", "a2", "y"}));
    writeFile("b.txt", Lines({"x", "b2", "y"}));
    ASSERT_TRUE(waitFor([this] {
        return noticeText().contains(QStringLiteral("File A")) &&
               noticeText().contains(QStringLiteral("File B"));
    }));
    frame->diskNotice->closeButton->click();
    EXPECT_FALSE(noticeShown());
    settle();
    EXPECT_FALSE(noticeShown());
    writeFile("a.txt", Lines({"x", "a3", "y"}));
    EXPECT_TRUE(waitFor([this] { return noticeShown(); }));
}
} // namespace
