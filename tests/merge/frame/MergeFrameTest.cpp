// The outcome of a table build reaches the frame as a posted command, after the running handler.
#include "merge/frame/MergeFrame.h"
#include "support/EngineFixture.h"

#include <QCoreApplication>

namespace {
class RecordingFrame : public MergeFrame {
  public:
    std::vector<int> commands;
    bool command(int id) override {
        commands.push_back(id);
        // The first build's tables are gone by now; only the failure is acted on.
        return id == UM_FAIL && MergeFrame::command(id);
    }
};

class MergeFrameTest : public EngineTest {};

TEST_F(MergeFrameTest, BuildOutcomeArrivesAfterTheRunningHandler) {
    RecordingFrame frame;
    files[FILE_A] = writeFile("a.txt", "a\n");
    files[FILE_B] = writeFile("b.txt", "b\n");
    frame.ClearTables();
    EXPECT_EQ(frame.cursor().shape(), Qt::WaitCursor);
    frame.MakeTables();
    frame.ReleaseMemory();
    files[FILE_B] = (dir / "missing.txt").string();
    frame.MakeTables();
    EXPECT_TRUE(frame.commands.empty());

    QCoreApplication::sendPostedEvents(&frame);
    EXPECT_EQ(frame.commands, (std::vector<int>{UM_TABLES_MADE, UM_FAIL}));
    EXPECT_EQ(frame.cursor().shape(), Qt::ArrowCursor);
    frame.ReleaseMemory();
}
} // namespace
