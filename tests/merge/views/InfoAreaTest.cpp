// The information area's description of the current line.
#include "ViewsFixture.h"

#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"

namespace {
// A: x1 ... x11 unique, S (line 12, matched with line 7 of B), P, Q.
// B: y1 ... y6 unique, S, Q, P, z. Q is moved: A 14 pairs with B line 8 (index 22).
class InfoAreaTest : public ViewsTest {
  protected:
    void showPair(FileNumber shown) {
        std::vector<std::string> a, b;
        for (int i = 1; i <= 11; ++i)
            a.push_back("x" + std::to_string(i));
        for (int i = 1; i <= 6; ++i)
            b.push_back("y" + std::to_string(i));
        a.insert(a.end(), {"S", "P", "Q"});
        b.insert(b.end(), {"S", "Q", "P", "z"});
        show(Lines(a), Lines(b), shown, 10);
    }
};

TEST_F(InfoAreaTest, MessageAndInsertsForEachKindOfLine) {
    showPair(COMPOSITE);
    const LineIndex added = addCompositeLine(1, "new");
    struct Case {
        const char* name;
        FileNumber shown;
        LineIndex lt;
        InfoMessage expected;
    } cases[] = {
        {"matched, file A view", FILE_A, 12, {10, {"12", "7"}}},
        {"matched, composite", COMPOSITE, 12, {10, {"12", "7"}}},
        {"matched, file B view", FILE_B, 21, {11, {"7", "12"}}},
        {"unique in file A", FILE_A, 1, {12, {"1"}}},
        {"unique in file B", FILE_B, 17, {13, {"3"}}},
        {"moved, file A", COMPOSITE, 14, {14, {"14", "8"}}},
        {"moved, file B", FILE_B, 22, {15, {"8", "14"}}},
        {"added to the composite", COMPOSITE, added, {9, {}}},
        {"no line", COMPOSITE, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        file = c.shown;
        EXPECT_EQ(ChooseInfoMessage(c.lt), c.expected);
    }
}

TEST_F(InfoAreaTest, UniqueLineOfFileBOnRowThreeReportsItsNumberInFileB) {
    showPair(FILE_B);
    focusView();
    key(Qt::Key_Down, Qt::NoModifier, 3);
    EXPECT_EQ(view().infoMessage(), (InfoMessage{13, {"4"}}));
}

TEST_F(InfoAreaTest, AreaShowsTheCatalogText) {
    showPair(FILE_A);
    focusView();
    for (int i = 0; i < 11; ++i)
        key(Qt::Key_Down); // to line 12, matched with line 7 of file B
    EXPECT_EQ(host->infoArea.text(), QStringLiteral("Line 12 in file A matches line 7 in file B."));
    key(Qt::Key_Down);
    key(Qt::Key_Down); // line 14, moved
    EXPECT_EQ(host->infoArea.text(),
              QStringLiteral("Line 14 in file A was moved from line 8 in file B."));
}

// A side with no lines (git's /dev/null for an added or deleted file): its view says so, and the
// other file's lines say that they are unique because of it.
TEST_F(InfoAreaTest, ASideWithNoLinesIsNamed) {
    struct Case {
        const char* name;
        std::string a, b;
        FileNumber shown;
        QString text;
    } cases[] = {
        {"added file, composite", "", "x\ny\n", COMPOSITE,
         QStringLiteral("Line 1 in file B is unique: file A has no lines.")},
        {"added file, file A", "", "x\ny\n", FILE_A, QStringLiteral("File A has no lines.")},
        {"added file, file B", "", "x\ny\n", FILE_B,
         QStringLiteral("Line 1 in file B is unique: file A has no lines.")},
        {"deleted file, composite", "x\ny\n", "\x1A", COMPOSITE,
         QStringLiteral("Line 1 in file A is unique: file B has no lines.")},
        {"deleted file, file B", "x\ny\n", "", FILE_B, QStringLiteral("File B has no lines.")},
        {"both, composite", "", "", COMPOSITE, QStringLiteral("File A and file B have no lines.")},
        {"both, file A", "", "", FILE_A, QStringLiteral("File A has no lines.")},
        {"both, file B", "", "", FILE_B, QStringLiteral("File B has no lines.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.a, c.b, c.shown, 10);
        focusView();
        EXPECT_EQ(host->infoArea.text(), c.text);
        // Moving in a view of no lines, or past the last line, changes nothing and breaks nothing.
        key(Qt::Key_Down, Qt::NoModifier, 3);
        key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        key(Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(host->infoArea.text(), c.text);
        host.reset();
        engine.ReleaseMemory();
    }
}

TEST_F(InfoAreaTest, HiddenAreaKeepsItsText) {
    showPair(FILE_A);
    focusView();
    host->infoArea.setText(QStringLiteral("kept"));
    uoUserOptions.fShowInformationArea = 0;
    key(Qt::Key_Down);
    EXPECT_EQ(host->infoArea.text(), QStringLiteral("kept"));
    uoUserOptions.fShowInformationArea = 1;
    key(Qt::Key_Down);
    EXPECT_NE(host->infoArea.text(), QStringLiteral("kept"));
}
} // namespace
