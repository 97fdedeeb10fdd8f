// Copy, Paste, Add Lines and Edit Line through the frame: the bytes of new and copied lines, the
// clipboard's formats, the dialogs' controls, and the view afterwards. The tables' invariants are
// checked after every change.
#include "FrameFixture.h"
#include "merge/composite/NewLines.h"
#include "merge/dialogs/AddLineDialog.h"
#include "merge/dialogs/EditLineDialog.h"
#include "merge/engine/LineTables.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/toolkit/CommandIds.h"
#include "merge/views/CursorCanvas.h"
#include "merge/views/TextCanvas.h"
#include "support/TableInvariants.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
using Bytes = std::string;

// Stops at the first NUL, because the literal comes without a length. An expected text that holds
// a NUL has to call QString::fromUtf8 with its length, as the "CRs and NULs are kept" case does.
QString qs(const char* text) {
    return QString::fromUtf8(text);
}

// Fixture for the editing commands. The tests put files, flags and clipboard in place, run a
// command through the frame, and then read the engine's global tables directly: stored() and
// storedComposite() give the bytes held in memory, saved() those of a save. The two can differ,
// since a save leaves out excluded lines and supplies a missing line end between lines.
class EditTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        // The clipboard belongs to the whole process, so without this a test could paste what the
        // one before it left there.
        QGuiApplication::clipboard()->clear();
    }

    // A line's stored bytes up to and including its line end.
    static Bytes stored(LineIndex lt) {
        // The range runs from the start of the shown part to the end of the line end, so bytes
        // lying between the two, such as those after a NUL, are included. This relies on both
        // parts pointing into the same stored line.
        const LineParts parts = SplitLine(lt);
        return Bytes(parts.shown.data(), parts.end.data() + parts.end.size());
    }
    // The byte after a line's stored bytes.
    static char after(LineIndex lt) { return pchLine[lt][stored(lt).size()]; }
    // The bytes a save writes.
    static Bytes saved() {
        // The first call, with no buffer, only gives the size; the second fills a buffer of that
        // size. Nothing may change the composite between the two calls.
        Bytes bytes(MergeEngine::FormatComposite(nullptr), '\0');
        MergeEngine::FormatComposite(bytes.data());
        return bytes;
    }
    static std::vector<Bytes> storedComposite() {
        std::vector<Bytes> lines;
        // Index 0 is both the head of the list and its end mark, so the walk starts at its
        // successor and an empty composite gives no lines.
        for (LineIndex lt = ltLineNext[0]; lt != 0; lt = ltLineNext[lt])
            lines.push_back(stored(lt));
        return lines;
    }
    // Sets flag bits the way the mark and exclude commands do, counters included.
    static void flag(LineIndex lt, uint8_t bits) {
        // The line is taken out of the counters under its old flags and put back under its new
        // ones. Excluding a line already marked thus moves it from ulIncludedMarked to
        // ulExcludedMarked and adds one to lExcluded, while setting a bit that is already set
        // changes no counter.
        count(lt, -1);
        fFlag[lt] |= bits;
        count(lt, +1);
    }
    // Adds the line to the counters its present flags call for, or takes it out with a sign of -1.
    // A marked line counts in just one of the two marked counters, chosen by whether it is
    // excluded, so the flags must not change between working out the counter and using it.
    static void count(LineIndex lt, int sign) {
        if (fFlag[lt] & FLAG_EXCLUDED)
            lExcluded += sign;
        if (fFlag[lt] & FLAG_MARKED)
            ((fFlag[lt] & FLAG_EXCLUDED) ? ulExcludedMarked : ulIncludedMarked) += sign;
    }
    // Rows count from 0 at the top of the view, so moveTo(1) makes the second displayed line the
    // current one.
    void moveTo(int32_t row) { frame->cursorCanvas->resetCursor(row); }
    // Every composite line excluded and hidden: nothing is displayed.
    void hideEverything() {
        for (LineIndex lt = ltLineNext[0]; lt != 0; lt = ltLineNext[lt])
            flag(lt, FLAG_EXCLUDED);
        // The loop above only sets flags; this command takes the excluded lines out of the view.
        // It relies on excluded lines being shown beforehand, and the top line of 0, meaning no
        // line, confirms that nothing is left on display.
        frame->command(MID_SHOW_EXCLUDED);
        ASSERT_EQ(ltViewTopLine, 0);
    }
    static QClipboard& clipboard() { return *QGuiApplication::clipboard(); }
    static void offer(const char* format, const QByteArray& bytes) {
        // The clipboard takes ownership of the data, so it must be on the heap and is not deleted
        // here. With a null format the object stays empty, which stands for a clipboard holding
        // nothing that can be pasted.
        auto* data = new QMimeData;
        if (format)
            data->setData(QString::fromLatin1(format), bytes);
        clipboard().setMimeData(data);
    }
    // Answers the next dialog with `act`, which fills in its controls and presses its buttons.
    template <typename Dialog> void onDialog(std::function<void(Dialog&)> act) {
        // The function is copied into the answer because it runs later, when a command opens the
        // dialog. Anything it captures by reference has to live until that command returns. A
        // dialog of another type fails the test and is left untouched, so no control is reached
        // through a null pointer.
        dialogAnswer = [act](QDialog& dialog) {
            auto* d = dynamic_cast<Dialog*>(&dialog);
            EXPECT_NE(d, nullptr);
            if (d)
                act(*d);
            return 0;
        };
    }
};

// --- Copy ---

struct CopyCase {
    const char* name;
    Bytes a, b;
    std::vector<LineIndex> marked, excluded;
    bool showExcluded;
    Bytes bytes;  // the raw format
    QString text; // the text format
};

TEST_F(EditTest, CopyTakesMarkedDisplayedLinesInListOrder) {
    // A line without an end needs one only when another copied line follows it, and it takes the
    // end of the copied line before it. With x, y and z marked, y gets x's CR LF; with only y and
    // z marked, x plays no part although it stands before y in the composite, and y gets LF.
    const CopyCase cases[] = {
        {"nothing marked gives an empty text", "a\nb\n", "a\nb\n", {}, {}, true, "", qs("")},
        // Composite of a moved block: c d (B 5, 6) a b c d (A 1-4).
        {"list order, not index order",
         "a\nb\nc\nd\n",
         "c\nd\na\nb\n",
         {1, 5},
         {},
         true,
         "c\na\n",
         qs("c\na\n")},
        {"excluded marked line while shown",
         "a\nb\n",
         "x\n",
         {1, 2},
         {2},
         true,
         "a\nb\n",
         qs("a\nb\n")},
        {"excluded marked line while hidden",
         "a\nb\n",
         "x\n",
         {1, 2},
         {2},
         false,
         "a\n",
         qs("a\n")},
        {"a line without an end gets the earlier line's end",
         "x\r\ny",
         "z\r\n",
         {1, 2, 3},
         {},
         true,
         "x\r\ny\r\nz\r\n",
         qs("x\r\ny\r\nz\r\n")},
        {"without an earlier end it gets LF",
         "x\r\ny",
         "z\r\n",
         {2, 3},
         {},
         true,
         "y\nz\r\n",
         qs("y\nz\r\n")},
        {"the last copied line keeps no end",
         "x\r\ny",
         "z\r\n",
         {1, 2},
         {},
         true,
         "x\r\ny",
         qs("x\r\ny")},
        {"CRs and NULs are kept",
         Bytes("a\0b\r\r\n", 6),
         "z\n",
         {1},
         {},
         true,
         Bytes("a\0b\r\r\n", 6),
         QString::fromUtf8("a\0b\r\r\n", 6)},
        {"each line decoded on its own",
         "caf\xe9\n\xc3\xa9t\xc3\xa9\n",
         "z\n",
         {1, 2},
         {},
         true,
         "caf\xe9\n\xc3\xa9t\xc3\xa9\n",
         qs("caf\xc3\xa9\n\xc3\xa9t\xc3\xa9\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.a, c.b);
        uoUserOptions.fShowExcludedLines = c.showExcluded ? 1 : 0;
        for (LineIndex lt : c.marked)
            flag(lt, FLAG_MARKED);
        for (LineIndex lt : c.excluded)
            flag(lt, FLAG_EXCLUDED);
        // Checks the test's own preparation: the flags were set by hand, and a wrong counter here
        // would otherwise look like a fault of the copy.
        ASSERT_EQ(CheckTableInvariants(), "");
        EXPECT_TRUE(frame->command(MID_COPY));
        const QMimeData* data = clipboard().mimeData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->data(QString::fromLatin1(MergeFrame::linesFormat)).toStdString(), c.bytes);
        EXPECT_TRUE(data->hasText());
        EXPECT_EQ(data->text(), c.text);
        QByteArray first = QByteArray(c.bytes.data(), static_cast<qsizetype>(c.bytes.size()));
        // The third format holds exactly four bytes: the first four of the copied bytes, filled up
        // with NULs. "a\n" gives 'a', LF, NUL, NUL, and an empty copy gives four NULs.
        first = first.left(4);
        first.append(4 - first.size(), '\0');
        EXPECT_EQ(data->data(QString::fromLatin1(MergeFrame::renderedFormat)), first);
        EXPECT_FALSE(fCompositeChanged);
        // The option is global and the next round opens its files before setting it, so it goes
        // back to shown first.
        uoUserOptions.fShowExcludedLines = 1;
        engine.ReleaseMemory();
    }
}

TEST_F(EditTest, CopyAndPasteInsideTheProgramAreByteExact) {
    const Bytes a = Bytes("one\r\ncaf\xe9\0x\r\r\n", 14) + "two\n";
    open(a, "b\n");
    flag(2, FLAG_MARKED);
    flag(3, FLAG_MARKED);
    frame->command(MID_COPY);
    moveTo(2); // after "two"
    EXPECT_TRUE(frame->command(MID_PASTE));
    EXPECT_EQ(storedComposite(),
              (std::vector<Bytes>{"one\r\n", Bytes("caf\xe9\0x\r\r\n", 9), "two\n",
                                  Bytes("caf\xe9\0x\r\r\n", 9), "two\n", "b\n"}));
    EXPECT_EQ(CheckTableInvariants(), "");
}

TEST_F(EditTest, AnotherOwnerEndsTheCopy) {
    open("a\n", "b\n");
    flag(1, FLAG_MARKED);
    frame->command(MID_COPY);
    offer("text/plain", "other");
    // The frame let its lines go: a render now gives empty formats.
    QMimeData data;
    frame->renderAllFormats(data);
    EXPECT_EQ(data.text(), QString());
    // The fixed length of four holds even when there is nothing left to give.
    EXPECT_EQ(data.data(QString::fromLatin1(MergeFrame::renderedFormat)), QByteArray(4, '\0'));
}

// --- Paste ---

struct PasteCase {
    const char* name;
    Bytes a;
    int32_t row;         // the current line's row
    QByteArray text;     // offered as text
    QByteArray ownBytes; // offered in the program's own format, when not empty
    std::vector<Bytes> composite;
    Bytes saved; // the saved composite
};

TEST_F(EditTest, PasteInsertsAfterTheCurrentLine) {
    // Line ends that come with the text are kept, even where they differ from the file's. Only a
    // last line without one is given an end: that of the current line or, if this has none, of the
    // lines before it. Pasting "q" after the unended x of "m\r\nx" stores "q\r\n"; x stays unended
    // in the tables, and the save writes its CR LF.
    const PasteCase cases[] = {
        {"one character after a CR LF line",
         "x\r\ny\r\n",
         0,
         "q",
         {},
         {"x\r\n", "q\r\n", "y\r\n", "b\n"},
         "x\r\nq\r\ny\r\nb\n"},
        {"one character after an LF line",
         "x\ny\n",
         0,
         "q",
         {},
         {"x\n", "q\n", "y\n", "b\n"},
         "x\nq\ny\nb\n"},
        {"a bare LF at the end is kept",
         "x\r\ny\r\n",
         1,
         "p\nq\n",
         {},
         {"x\r\n", "y\r\n", "p\n", "q\n", "b\n"},
         "x\r\ny\r\np\nq\nb\n"},
        {"lines split at LF, CR kept",
         "x\n",
         0,
         "p\r\nq",
         {},
         {"x\n", "p\r\n", "q\n", "b\n"},
         "x\np\r\nq\nb\n"},
        // A stored line cannot hold a Ctrl-Z (it would end the line there), so only those bytes
        // go; every line of the text stays.
        {"a Ctrl-Z inside a line is dropped",
         "x\n",
         0,
         "p\nq\x1Ar\ns\n",
         {},
         {"x\n", "p\n", "qr\n", "s\n", "b\n"},
         "x\np\nqr\ns\nb\n"},
        {"a Ctrl-Z at a line's start is dropped",
         "x\n",
         0,
         "r1\n\x1Ar2\nr3\n",
         {},
         {"x\n", "r1\n", "r2\n", "r3\n", "b\n"},
         "x\nr1\nr2\nr3\nb\n"},
        {"a Ctrl-Z after the last line makes no line",
         "x\r\n",
         0,
         "p\r\nq\r\n\x1A",
         {},
         {"x\r\n", "p\r\n", "q\r\n", "b\n"},
         "x\r\np\r\nq\r\nb\n"},
        {"the program's own bytes first",
         "x\n",
         0,
         "ignored",
         QByteArray("\xe9\0\n", 3),
         {"x\n", Bytes("\xe9\0\n", 3), "b\n"},
         Bytes("x\n\xe9\0\nb\n", 7)},
        {"the program's own bytes without their Ctrl-Zs",
         "x\n",
         0,
         "ignored",
         "\x1Ar1\nr2\x1A",
         {"x\n", "r1\n", "r2\n", "b\n"},
         "x\nr1\nr2\nb\n"},
        {"after a line without an end in an LF file",
         "m\nx",
         1,
         "q",
         {},
         {"m\n", "x", "q\n", "b\n"},
         "m\nx\nq\nb\n"},
        {"after a line without an end in a CR LF file",
         "m\r\nx",
         1,
         "q",
         {},
         {"m\r\n", "x", "q\r\n", "b\n"},
         "m\r\nx\r\nq\r\nb\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.a, "b\n");
        moveTo(c.row);
        auto* data = new QMimeData;
        // The bytes are set directly instead of through setText(), so CRs and Ctrl-Zs reach the
        // paste as written in the case. When the program's own format is offered too, it wins over
        // this text.
        data->setData(QStringLiteral("text/plain"), c.text);
        if (!c.ownBytes.isEmpty())
            data->setData(QString::fromLatin1(MergeFrame::linesFormat), c.ownBytes);
        clipboard().setMimeData(data);
        EXPECT_TRUE(frame->command(MID_PASTE));
        EXPECT_EQ(storedComposite(), c.composite);
        EXPECT_EQ(saved(), c.saved);
        // New lines are stored from ltFreeIndex on, so the slot just below it is the last line
        // pasted. A Ctrl-Z must follow its bytes to close the stored text, and it starts out
        // neither marked nor excluded.
        const LineIndex last = ltFreeIndex - 1;
        EXPECT_EQ(after(last), CTRL_Z);
        EXPECT_EQ(fFlag[last], 0);
        EXPECT_TRUE(fCompositeChanged);
        // Paste adds the mark to the title, whereas Add Lines and Edit Line leave the title as it
        // was although they set fCompositeChanged too.
        EXPECT_EQ(frame->staticText->text(), qs("Composite (EDITED)"));
        EXPECT_EQ(CheckTableInvariants(), "");
        engine.ReleaseMemory();
    }
}

// Without text on the clipboard the command changes nothing at all. An empty text is still a
// paste: it adds no line, yet the composite counts as changed and the title says so.
TEST_F(EditTest, PasteTellsNoTextFromAnEmptyText) {
    open("x\n", "b\n");
    offer(nullptr, {}); // data in no format
    frame->command(MID_PASTE);
    EXPECT_FALSE(fCompositeChanged);
    EXPECT_EQ(frame->staticText->text(), qs("Composite"));

    offer("text/plain", "");
    frame->command(MID_PASTE);
    EXPECT_EQ(lNumLines[COMPOSITE], 2);
    // The files' own lines take the indexes 1 to lTotalLines, so a free index just above them
    // shows that no new line was ever stored. Other tests here use the same check.
    EXPECT_EQ(ltFreeIndex, lTotalLines + 1);
    EXPECT_TRUE(fCompositeChanged);
    EXPECT_EQ(frame->staticText->text(), qs("Composite (EDITED)"));
    EXPECT_EQ(CheckTableInvariants(), "");

    // Nothing but Ctrl-Zs: an empty text.
    offer("text/plain", "\x1A\x1A");
    frame->command(MID_PASTE);
    EXPECT_EQ(lNumLines[COMPOSITE], 2);
    EXPECT_EQ(ltFreeIndex, lTotalLines + 1);
    EXPECT_EQ(saved(), "x\nb\n");
    EXPECT_EQ(CheckTableInvariants(), "");
}

TEST_F(EditTest, PasteIntoACompositeWithNothingDisplayed) {
    open("x\n", "x\n");
    hideEverything();
    offer("text/plain", "p\nq");
    frame->command(MID_PASTE);
    // No line before the new ones: LF.
    EXPECT_EQ(storedComposite(), (std::vector<Bytes>{"p\n", "q\n", "x\n"}));
    // The excluded x is still in the list but is not written by a save.
    EXPECT_EQ(saved(), "p\nq\n");
    // With nothing displayed there was no top line and no current line, so the paste has to set
    // both. The new lines go to the head of the list and the first becomes top and current line.
    // lViewTopRow counts from 1, the marker's row from 0.
    EXPECT_EQ(ltViewTopLine, ltLineNext[0]);
    EXPECT_EQ(frame->textCanvas->ltTopLine[COMPOSITE], ltLineNext[0]);
    EXPECT_EQ(lViewTopRow, 1);
    EXPECT_EQ(markerRow(), 0);
    EXPECT_EQ(currentLine(), ltLineNext[0]);
    EXPECT_EQ(frame->textCanvas->numLines, 2);
    EXPECT_EQ(CheckTableInvariants(), "");
}

TEST_F(EditTest, EditingCommandsDoNothingWhileAFileIsShown) {
    open("x\n", "y\n");
    // The marked line and the "q" on the clipboard give Copy and Paste something to act on. If
    // Copy ran, the clipboard would hold "x" afterwards; if Paste ran, ltFreeIndex would have
    // moved.
    flag(1, FLAG_MARKED);
    offer("text/plain", "q");
    frame->command(MID_VIEW_FILEA);
    int dialogsShown = 0;
    dialogAnswer = [&](QDialog&) {
        ++dialogsShown;
        return 0;
    };
    for (int id : {MID_COPY, MID_PASTE, MID_ADD_LINES, MID_EDIT_LINE})
        frame->command(id);
    EXPECT_EQ(dialogsShown, 0);
    EXPECT_EQ(ltFreeIndex, lTotalLines + 1);
    EXPECT_EQ(clipboard().text(), qs("q"));
    EXPECT_FALSE(fCompositeChanged);
}

// --- Add Lines ---

struct AddCase {
    const char* name;
    Bytes a;
    int32_t row;
    QString typed;
    std::vector<Bytes> composite;
    Bytes saved; // the saved composite
};

TEST_F(EditTest, AddLinesStoresEachBreakAsTheLineEndBefore) {
    // The box knows only LF as a break, so the end to store comes from the line before the
    // insertion: "p\nq" after a CR LF line is stored as "p\r\n" and "q\r\n". A break at the end of
    // the text closes its last line and opens no further empty one. Where no line before has an
    // end, LF is used.
    const AddCase cases[] = {
        {"two lines after a CR LF line",
         "x\r\ny\r\n",
         0,
         qs("p\nq"),
         {"x\r\n", "p\r\n", "q\r\n", "y\r\n", "b\n"},
         "x\r\np\r\nq\r\ny\r\nb\n"},
        {"after an LF line",
         "x\ny\n",
         1,
         qs("p\nq"),
         {"x\n", "y\n", "p\n", "q\n", "b\n"},
         "x\ny\np\nq\nb\n"},
        {"a final break is the only line end",
         "x\r\n",
         0,
         qs("p\n"),
         {"x\r\n", "p\r\n", "b\n"},
         "x\r\np\r\nb\n"},
        // A line without an end passes the choice to the lines before it.
        {"after a line without an end in an LF file",
         "m\nx",
         1,
         qs("p\nq"),
         {"m\n", "x", "p\n", "q\n", "b\n"},
         "m\nx\np\nq\nb\n"},
        {"after a line without an end in a CR LF file",
         "m\r\nx",
         1,
         qs("p\nq"),
         {"m\r\n", "x", "p\r\n", "q\r\n", "b\n"},
         "m\r\nx\r\np\r\nq\r\nb\n"},
        {"after the only line, without an end", "x", 0, qs("p"), {"x", "p\n", "b\n"}, "x\np\nb\n"},
        {"non-ASCII text as UTF-8",
         "x\n",
         0,
         qs("\xc3\xa9"),
         {"x\n", "\xc3\xa9\n", "b\n"},
         "x\n\xc3\xa9\nb\n"},
        {"a Ctrl-Z in the box is dropped",
         "x\n",
         0,
         qs("p\x1Aq"),
         {"x\n", "pq\n", "b\n"},
         "x\npq\nb\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.a, "b\n");
        moveTo(c.row);
        onDialog<AddLineDialog>([&](AddLineDialog& d) {
            d.mleAddLine->insertPlainText(c.typed);
            EXPECT_TRUE(d.pbOk->isEnabled());
            d.pbOk->click();
        });
        frame->command(MID_ADD_LINES);
        EXPECT_EQ(storedComposite(), c.composite);
        EXPECT_EQ(saved(), c.saved);
        EXPECT_EQ(after(ltFreeIndex - 1), CTRL_Z);
        EXPECT_TRUE(fCompositeChanged);
        EXPECT_EQ(frame->staticText->text(), qs("Composite"));
        EXPECT_EQ(CheckTableInvariants(), "");
        engine.ReleaseMemory();
    }
}

TEST_F(EditTest, AddLinesOkNeedsMoreThanWhiteSpace) {
    open("x\n", "b\n");
    onDialog<AddLineDialog>([](AddLineDialog& d) {
        EXPECT_EQ(d.property("helpId").toInt(), 210);
        EXPECT_EQ(d.windowTitle(), qs("Add Lines"));
        d.mleAddLine->insertPlainText(qs(" \t\n "));
        EXPECT_FALSE(d.pbOk->isEnabled());
        // Clicking a disabled button does nothing, so the dialog stays open and the steps after
        // this still work on it.
        d.pbOk->click();
        d.mleAddLine->insertPlainText(qs("p"));
        EXPECT_TRUE(d.pbOk->isEnabled());
        d.pbCancel->click();
    });
    frame->command(MID_ADD_LINES);
    // Cancel drops the text even though OK was enabled by then.
    EXPECT_EQ(ltFreeIndex, lTotalLines + 1);
    EXPECT_FALSE(fCompositeChanged);

    // OK on the untouched box inserts nothing.
    onDialog<AddLineDialog>([](AddLineDialog& d) { d.pbOk->click(); });
    frame->command(MID_ADD_LINES);
    EXPECT_EQ(ltFreeIndex, lTotalLines + 1);
    EXPECT_FALSE(fCompositeChanged);
}

TEST_F(EditTest, AddLinesBoxHolds512StoredBytes) {
    open("x\r\n", "b\n");
    onDialog<AddLineDialog>([](AddLineDialog& d) {
        // 510 letters and a break counted as two bytes fill the box exactly, so the "b" that
        // follows is refused.
        d.mleAddLine->insertPlainText(QString(510, u'a') + qs("\n"));
        EXPECT_EQ(d.storedText().size(), 512); // the break stands for CR LF
        d.mleAddLine->insertPlainText(qs("b"));
        EXPECT_EQ(d.storedText().size(), 512);
        d.mleAddLine->selectAll();
        // The text replaces the selection, so the limit must be measured on the result: 512 bytes
        // after the replacement fit, although the box was full before it. The "d" would be the
        // 513th and is refused.
        d.mleAddLine->insertPlainText(QString(512, u'c'));
        d.mleAddLine->insertPlainText(qs("d"));
        EXPECT_EQ(d.mleAddLine->toPlainText(), QString(512, u'c'));
        d.pbOk->click();
    });
    frame->command(MID_ADD_LINES);
    // The limit covers what is typed. The end added to the last line comes on top, so this line
    // holds 514 bytes.
    EXPECT_EQ(stored(ltFreeIndex - 1), Bytes(512, 'c') + "\r\n");
    EXPECT_EQ(CheckTableInvariants(), "");
}

TEST_F(EditTest, AddLinesIntoACompositeWithNothingDisplayed) {
    open("x\n", "x\n");
    hideEverything();
    onDialog<AddLineDialog>([](AddLineDialog& d) {
        d.mleAddLine->insertPlainText(qs("p"));
        d.pbOk->click();
    });
    // Opens the dialog by its key instead of by the command id, so the key's assignment is tested
    // as well.
    press(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(storedComposite(), (std::vector<Bytes>{"p\n", "x\n"}));
    EXPECT_EQ(saved(), "p\n");
    EXPECT_EQ(ltViewTopLine, ltLineNext[0]);
    EXPECT_EQ(markerRow(), 0);
    EXPECT_EQ(currentLine(), ltLineNext[0]);
    EXPECT_EQ(CheckTableInvariants(), "");
}

// --- Edit Line ---

struct EditCase {
    const char* name;
    Bytes a;
    QString shown;
};

TEST_F(EditTest, EditLineUnchangedGivesTheSameBytes) {
    // The field shows the line up to its first NUL or lone CR: "ab\0cd\r\n" appears as "ab". Bytes
    // that are not valid UTF-8 are shown as Latin-1, and a byte order mark stays in the field as a
    // character, so OK can give back the same bytes.
    const EditCase cases[] = {
        {"CR LF", "plain\r\n", qs("plain")},
        {"bare LF", "plain\n", qs("plain")},
        {"Latin-1", "caf\xe9 \xff\r\n", qs("caf\xc3\xa9 \xc3\xbf")},
        {"UTF-8 with a byte order mark", "\xef\xbb\xbf\xc3\xa9t\xc3\xa9\n",
         QChar(0xFEFF) + qs("\xc3\xa9t\xc3\xa9")},
        {"bytes after a NUL", Bytes("ab\0cd\r\n", 7), qs("ab")},
        {"a lone CR", "a\rb\r\r\n", qs("a")},
        {"Unicode line and paragraph separators",
         "a\xe2\x80\xa8"
         "b\xe2\x80\xa9"
         "c\n",
         qs("a\xe2\x80\xa8"
            "b\xe2\x80\xa9"
            "c")},
        {"no line end", "last", qs("last")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.a, "b\n");
        const std::vector<Bytes> before = storedComposite();
        onDialog<EditLineDialog>([&](EditLineDialog& d) {
            EXPECT_EQ(d.efEditText->text(), c.shown);
            EXPECT_TRUE(d.pbOk->isEnabled());
            d.pbOk->click();
        });
        frame->command(MID_EDIT_LINE);
        // OK stores a new line even when the text is unchanged, and this line takes the old one's
        // place in the list. The index therefore differs while the bytes are equal.
        EXPECT_EQ(ltLineNext[0], ltFreeIndex - 1) << "the line was replaced";
        EXPECT_EQ(storedComposite(), before);
        EXPECT_EQ(after(ltFreeIndex - 1), CTRL_Z);
        // Both top lines held the index of the replaced line. Had they not moved on to the new
        // one, the view would start at a line no longer in the list.
        EXPECT_EQ(ltViewTopLine, ltLineNext[0]);
        EXPECT_EQ(frame->textCanvas->ltTopLine[COMPOSITE], ltLineNext[0]);
        EXPECT_EQ(frame->staticText->text(), qs("Composite"));
        EXPECT_EQ(CheckTableInvariants(), "");
        engine.ReleaseMemory();
    }
}

struct EditTextCase {
    const char* name;
    Bytes a;
    QString typed;
    Bytes result;
};

TEST_F(EditTest, EditLineKeepsHiddenBytesAndTheLineEnd) {
    // The typed text takes the place of the shown part only, so "xy" over "ab\0cd\r\n" keeps the
    // NUL, the "cd" and the CR LF. A Latin-1 line stays Latin-1 while every typed character fits:
    // U+00E9 is stored as the single byte E9, but U+20AC does not fit and turns the line into
    // UTF-8. An empty field leaves just the line end.
    const EditTextCase cases[] = {
        {"after a NUL", Bytes("ab\0cd\r\n", 7), qs("xy"), Bytes("xy\0cd\r\n", 7)},
        {"bare LF stays", "ab\n", qs("xy"), "xy\n"},
        {"Latin-1 stays Latin-1", "caf\xe9\n", qs("\xc3\xa9t\xc3\xa9"), "\xe9t\xe9\n"},
        {"beyond Latin-1 becomes UTF-8", "caf\xe9\n", qs("\xe2\x82\xac"), "\xe2\x82\xac\n"},
        {"empty field", "ab\r\n", qs(""), "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.a, "b\n");
        onDialog<EditLineDialog>([&](EditLineDialog& d) {
            d.efEditText->setText(c.typed);
            d.pbOk->click();
        });
        frame->command(MID_EDIT_LINE);
        EXPECT_EQ(stored(ltLineNext[0]), c.result);
        EXPECT_EQ(CheckTableInvariants(), "");
        engine.ReleaseMemory();
    }
}

TEST_F(EditTest, EditLineKeepsTheFlagsOfAnExcludedMarkedLine) {
    open("x\ny\nz\n", "b\n");
    flag(2, FLAG_MARKED | FLAG_EXCLUDED);
    moveTo(1);
    onDialog<EditLineDialog>([](EditLineDialog& d) {
        d.efEditText->setText(qs("Y"));
        // Enter in the field confirms like OK.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(d.efEditText, &enter);
    });
    press(Qt::Key_L, Qt::ControlModifier);
    const LineIndex edited = ltFreeIndex - 1;
    EXPECT_EQ(ltLineNext[1], edited);
    EXPECT_EQ(ltLineNext[edited], 3);
    EXPECT_EQ(stored(edited), "Y\n");
    EXPECT_EQ(fFlag[edited], FLAG_MARKED | FLAG_EXCLUDED);
    EXPECT_EQ(lExcluded, 1);
    EXPECT_EQ(ulExcludedMarked, 1u);
    EXPECT_EQ(lNumLines[COMPOSITE], 4);
    EXPECT_EQ(currentLine(), edited);
    EXPECT_EQ(CheckTableInvariants(), "");
}

// The field's limit is the larger of 512 bytes and the length of the line without its end. The
// line of 600 can thus be opened without being cut, while "short" may grow to 512.
TEST_F(EditTest, EditLineFieldTakes512BytesOrTheLinesOwnLength) {
    open(Bytes(600, 'l') + "\nshort\n", "b\n");
    onDialog<EditLineDialog>([](EditLineDialog& d) {
        EXPECT_EQ(d.property("helpId").toInt(), 220);
        EXPECT_EQ(d.limit(), 600);
        EXPECT_EQ(d.efEditText->text(), QString(600, u'l'));
        d.pbCancel->click();
    });
    frame->command(MID_EDIT_LINE);
    EXPECT_EQ(ltFreeIndex, lTotalLines + 1);

    moveTo(1);
    onDialog<EditLineDialog>([](EditLineDialog& d) {
        EXPECT_EQ(d.limit(), 512);
        d.efEditText->selectAll();
        // Replaces the selected text and leaves room for one byte. U+00E9 takes two bytes in UTF-8
        // and would make 513, so it is refused whole; the "t" after it still fits.
        d.efEditText->insert(QString(511, u's'));
        d.efEditText->insert(qs("\xc3\xa9")); // two bytes: one too many
        d.efEditText->insert(qs("t"));
        EXPECT_EQ(d.efEditText->text(), QString(511, u's') + qs("t"));
        d.pbOk->click();
    });
    frame->command(MID_EDIT_LINE);
    EXPECT_EQ(stored(ltFreeIndex - 1), Bytes(511, 's') + "t\n");
    EXPECT_EQ(CheckTableInvariants(), "");
}

struct EditPasteCase {
    const char* name;
    int cursor; // where the text goes in "line"; -1: over the whole of it
    QString pasted;
    QString field;
    // Counted in characters, not bytes: "x", the paragraph separator and "y" put the cursor at 3,
    // although they take five bytes in UTF-8.
    int cursorAfter;
};

// The field holds one line: a pasted text is taken up to its first line break, without its
// Ctrl-Zs (either would end the stored line early and the rest would never be saved).
TEST_F(EditTest, EditLineTakesAPastedTextUpToItsFirstLineBreak) {
    // Text before and after the insertion point survives a cut-off paste: "AB\nCD" at position 2
    // of "line" inserts just "AB", giving "liABne" with the cursor at 2 + 2 = 4. If the break
    // comes first, nothing is left to insert and the field stays as it was.
    const EditPasteCase cases[] = {
        {"a whole line with its LF", -1, qs("whole line\n"), qs("whole line"), 10},
        {"lines with CR LF", -1, qs("one\r\ntwo\r\n"), qs("one"), 3},
        {"a lone CR", -1, qs("x\ry"), qs("x"), 1},
        {"a paragraph separator is no break", -1, qs("x\xe2\x80\xa9y"), qs("x\xe2\x80\xa9y"), 3},
        {"into the middle: the rest of the field stays", 2, qs("AB\nCD"), qs("liABne"), 4},
        {"a break first inserts nothing", 4, qs("\nrest"), qs("line"), 4},
        {"a Ctrl-Z is dropped", -1, qs("x\x1Ay\x1A"), qs("xy"), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("line\n", "b\n");
        clipboard().setText(c.pasted);
        onDialog<EditLineDialog>([&](EditLineDialog& d) {
            if (c.cursor < 0)
                d.efEditText->selectAll();
            else
                d.efEditText->setCursorPosition(c.cursor);
            d.efEditText->paste();
            EXPECT_EQ(d.efEditText->text(), c.field);
            EXPECT_EQ(d.efEditText->cursorPosition(), c.cursorAfter);
            d.pbOk->click();
        });
        frame->command(MID_EDIT_LINE);
        // UTF-8 is the right form to compare with in every case: the original line is plain ASCII,
        // and the one character beyond it, the paragraph separator, does not fit Latin-1.
        const Bytes line = c.field.toStdString();
        EXPECT_EQ(stored(ltLineNext[0]), line + "\n");
        // The whole save is compared, not just the edited line, so that bytes lost after that
        // line, or an extra line made from the rest of the paste, would show.
        EXPECT_EQ(saved(), line + "\nb\n");
        EXPECT_EQ(CheckTableInvariants(), "");
        engine.ReleaseMemory();
    }
}
} // namespace
