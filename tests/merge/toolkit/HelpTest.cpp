// Help: the help tables, where the help file is found, the help file itself, the help window and
// F1 in dialogs, menus and message boxes.
#include "merge/toolkit/HelpFile.h"
#include "merge/toolkit/HelpKeyFilter.h"
#include "merge/toolkit/HelpTables.h"
#include "merge/toolkit/HelpWindow.h"
#include "merge/toolkit/MessageBox.h"
#include "merge/toolkit/ModalDialog.h"
#include "merge/toolkit/QtMessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <set>

namespace {
QString dataHelpFile() {
    // VX_DATA_DIR must be a macro that expands to a string literal, since it is joined to the file
    // name at compile time.
    return QStringLiteral(VX_DATA_DIR "/vxmerge.hlp");
}

// Presses F1 (with `modifiers`) in `widget`, as the application delivers it.
void pressF1(QWidget* widget, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // sendEvent delivers at once and passes through the event filters, so the help window can be
    // checked right after the call. The widget needs neither focus nor to be visible.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, modifiers);
    QApplication::sendEvent(widget, &press);
}

// ---------------------------------------------------------------------------------------------
// The help tables.

struct LookupCase {
    int windowId;
    // 0 stands for no control, which leads to the window's general panel.
    int controlId;
    // 0 means that the window has no help at all.
    int panel;
};

TEST(HelpTablesTest, PanelForWindowAndControl) {
    // A control is looked up in its window's sub-table first, and the window's general panel is
    // the fallback: 130 with 140 has no entry and gives 503, while 130 with 2 gives 402. For a
    // window without help the control makes no difference: 95 with 1 gives 0.
    const LookupCase cases[] = {
        {1000, 10, 402},    // Open...
        {1000, 1, 404},     // File pull-down
        {1000, 14, 404},    // Exit
        {1000, 12, 409},    // Save composite as...
        {1000, 4, 410},     // Edit pull-down
        {1000, 473, 410},   // Unmark all
        {1000, 48, 508},    // Add lines...
        {1000, 26, 407},    // End of block
        {1000, 40, 408},    // Show information area
        {1000, 36, 503},    // Set colors...
        {1000, 32787, 405}, // Help index
        {1000, 99, 405},    // Product information
        {1000, 462, 401},   // Mark line has no entry: the frame's general panel
        {1000, 0, 401},     // no control
        {100, 1, 402},      // OK and Cancel of every dialog
        {130, 2, 402},      //
        {220, 1, 402},      //
        {130, 140, 503},    // Defaults: the dialog's general panel
        {170, 171, 502},    // colour help
        {180, 181, 505},    // tab equivalent
        {110, 0, 507},      // Save Composite As
        {160, 0, 504},      // Set Font
        {210, 211, 508},    // Add Lines
        {80, 0, 510},       // command-line boxes, by help id
        {81, 0, 510},       //
        {93, 0, 510},       //
        {81, 2, 402},       //
        {94, 0, 0},         // boxes without help
        {95, 1, 0},         //
        {0, 0, 0},          //
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "window " << c.windowId << ", control " << c.controlId);
        EXPECT_EQ(HelpTables::Panel(c.windowId, c.controlId), c.panel);
    }
    // SubTablePanel reports a missing entry as 0 where Panel already falls back to 401. The
    // difference matters in menus: an item without an entry can take its menu's panel before the
    // frame's general one.
    EXPECT_EQ(HelpTables::SubTablePanel(1000, 462), 0);
    EXPECT_EQ(HelpTables::SubTablePanel(130, 140), 0);
    EXPECT_EQ(HelpTables::GeneralPanel(170), 502);
}

TEST(HelpTablesTest, AllPanelsAreTheTablesPanels) {
    // Each panel is listed once and in ascending order, however many controls lead to it: 402
    // serves several windows above but appears once. The vectors are compared in order, so a new
    // panel has to be inserted at its place.
    const std::vector<int> expected = {401, 402, 404, 405, 407, 408, 409, 410,
                                       502, 503, 504, 505, 507, 508, 509, 510};
    EXPECT_EQ(HelpTables::AllPanels(), expected);
}

// ---------------------------------------------------------------------------------------------
// Finding the help file.

class HelpFileSearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        // All four directories exist from the start, so an empty result means that the file is
        // missing, not its directory.
        for (const char* dir : {"cwd", "h1", "h2", "data"})
            ASSERT_TRUE(QDir(root.path()).mkpath(QString::fromUtf8(dir)));
    }
    QString dir(const char* name) const { return root.filePath(QString::fromUtf8(name)); }
    // An empty file is enough, since these tests ask only where the file is found and never read
    // it.
    void putHelpFile(const char* where) {
        QFile file(dir(where) + QStringLiteral("/vxmerge.hlp"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString expected(const char* where) const {
        return dir(where) + QStringLiteral("/vxmerge.hlp");
    }
    QString find() const {
        // The second argument has the form of the HELP variable, directories separated by colons
        // and searched from left to right; the third lists the data directories, which come last.
        return HelpFile::Find(dir("cwd"), dir("h1") + QStringLiteral(":") + dir("h2"),
                              {dir("data")});
    }

    // Removes the whole tree when the fixture is destroyed, so each test starts with no help file
    // anywhere.
    QTemporaryDir root;
};

TEST_F(HelpFileSearchTest, CurrentDirectoryThenHelpDirectoriesThenData) {
    // The files are added from the last place searched to the first, and none is removed. Each new
    // one therefore has to win over all those before it, which proves the order.
    EXPECT_EQ(find(), QString()) << "nowhere";
    putHelpFile("data");
    EXPECT_EQ(find(), expected("data"));
    putHelpFile("h2");
    EXPECT_EQ(find(), expected("h2")) << "a later HELP directory before the data directory";
    putHelpFile("h1");
    EXPECT_EQ(find(), expected("h1"));
    putHelpFile("cwd");
    EXPECT_EQ(find(), expected("cwd"));
}

TEST_F(HelpFileSearchTest, HelpVariableForms) {
    // The entry "../h2" is joined to cwd, yet the result must equal the plain path of h2, which
    // has no ".." in it. The path therefore has to be normalised before it is returned.
    putHelpFile("h2");
    // Empty entries are skipped, relative ones count from the current directory.
    EXPECT_EQ(HelpFile::Find(dir("cwd"), QStringLiteral("::../h2:"), {}), expected("h2"));
    // Nothing is found although h2 holds the file: without a HELP value or data directories only
    // the current directory is searched.
    EXPECT_EQ(HelpFile::Find(dir("cwd"), QString(), {}), QString());
    // A directory of that name is no help file.
    ASSERT_TRUE(QDir(dir("cwd")).mkdir(QStringLiteral("vxmerge.hlp")));
    // A mere test for existence would stop at the directory in cwd; the search has to go on to the
    // regular file in h2.
    EXPECT_EQ(HelpFile::Find(dir("cwd"), dir("h2"), {}), expected("h2"));
}

TEST_F(HelpFileSearchTest, ProgramFindsTheDataDirectoryOfItsBuild) {
    // The current directory and HELP belong to the whole process. Both are saved here and put back
    // before the results are checked, so a failing check cannot leave them changed for the tests
    // that follow.
    QString savedCwd = QDir::currentPath();
    QByteArray savedHelp = qgetenv("HELP");
    ASSERT_TRUE(QDir::setCurrent(dir("cwd")));
    qputenv("HELP", dir("h1").toUtf8());
    // Neither cwd nor h1 holds the file yet, so the search without arguments has to reach the data
    // directory.
    QString found = HelpFile::Find();
    putHelpFile("h1");
    QString foundInHelp = HelpFile::Find();
    QDir::setCurrent(savedCwd);
    qputenv("HELP", savedHelp);

    // Compared with the cleaned path, because the directory given by the build may contain parts
    // such as "..".
    EXPECT_EQ(found, QDir::cleanPath(dataHelpFile()));
    EXPECT_EQ(foundInHelp, expected("h1"));
    EXPECT_EQ(HelpFile::MissingText(),
              "Help is not available.\n\nvxmerge.hlp could not be loaded.");
}

// ---------------------------------------------------------------------------------------------
// The help file.

TEST(HelpFileContentTest, EveryPanelHasAnAnchorAndEveryLinkArrives) {
    QFile file(dataHelpFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder works only when its result is converted to a QString. The type has to be spelled
    // out here: with auto nothing would be decoded yet, and hasError below would have nothing to
    // report.
    QString html = utf8(bytes);
    ASSERT_FALSE(utf8.hasError()) << "the help file is UTF-8";

    QTextDocument document;
    document.setHtml(html);
    QSet<QString> anchors;
    QSet<QString> links;
    // Anchors and links are character formats in a QTextDocument, so each fragment of each block
    // has to be visited to collect them.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextCharFormat format = it.fragment().charFormat();
            for (const QString& name : format.anchorNames())
                anchors.insert(name);
            // A named target counts as an anchor too but has no address; without the second test
            // an empty link would be collected and then reported as leading nowhere.
            if (format.isAnchor() && !format.anchorHref().isEmpty())
                links.insert(format.anchorHref());
        }

    // Ties the tables to the file: a panel added to the tables without an anchor in the help file
    // fails here.
    for (int panel : HelpTables::AllPanels())
        EXPECT_TRUE(anchors.contains(HelpWindow::PanelAnchor(panel))) << "panel " << panel;
    for (const QString& anchor :
         {HelpWindow::IndexAnchor(), HelpWindow::ContentsAnchor(), HelpWindow::UsingHelpAnchor()})
        EXPECT_TRUE(anchors.contains(anchor)) << anchor.toStdString();

    bool colourLink = false;
    for (const QString& link : links) {
        QUrl url(link);
        // An application link such as "app:colours" names an action of the program, not a place in
        // the file, so it is checked by its path and skips the anchor test.
        if (url.scheme() == HelpWindow::ApplicationScheme()) {
            EXPECT_EQ(url.path(), QStringLiteral("colours"));
            colourLink = true;
            continue;
        }
        // mid(1) drops the "#", so "#panel502" is looked up as "panel502". A link to another file
        // or to the web fails, since the help window does not follow it.
        EXPECT_TRUE(link.startsWith(QLatin1Char('#')) && anchors.contains(link.mid(1)))
            << "link " << link.toStdString() << " leads nowhere";
    }
    EXPECT_TRUE(colourLink) << "the colour help is reached through an application link";
}

// ---------------------------------------------------------------------------------------------
// The help window and F1.

class HelpWindowTest : public ::testing::Test {
  protected:
    // The message boxes hold a pointer to the help window beyond a single test. It has to be
    // cleared here, before the member it points to is destroyed.
    void TearDown() override { SetMessageBoxHelp(nullptr); }
    // Each test gets a window of its own, so no page or history is carried over from another test.
    HelpWindow help{dataHelpFile()};
};

TEST_F(HelpWindowTest, ShowsPanelsAndFollowsLinks) {
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Varnix Merge - Help"));
    EXPECT_FALSE(help.isVisible());
    help.showPanel(503);
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.currentAnchor(), QStringLiteral("panel503"));
    EXPECT_FALSE(help.toPlainText().isEmpty());

    QStringList applicationLinks;
    // The handler refers to the local list, which is declared before it and outlives every signal
    // sent below.
    help.setApplicationLinkHandler([&](const QString& link) { applicationLinks << link; });
    // Sending the signal stands for a click on the link. The handler receives the link without its
    // scheme, "colours" for "app:colours".
    emit help.anchorClicked(QUrl(QStringLiteral("app:colours")));
    EXPECT_EQ(applicationLinks, QStringList{QStringLiteral("colours")});
    EXPECT_EQ(help.currentAnchor(), QStringLiteral("panel503")) << "the panel stays";

    emit help.anchorClicked(QUrl(QStringLiteral("#panel502")));
    EXPECT_EQ(help.currentAnchor(), QStringLiteral("panel502"));
    emit help.anchorClicked(QUrl(QStringLiteral("https://example.org/")));
    EXPECT_EQ(help.currentAnchor(), QStringLiteral("panel502")) << "no way out of the help file";
    // One step back from panel502 is panel503, so the refused web link has left no entry in the
    // history.
    help.backward();
    EXPECT_EQ(help.currentAnchor(), QStringLiteral("panel503"));

    help.showIndex();
    EXPECT_EQ(help.currentAnchor(), QStringLiteral("index"));
    help.showContents();
    EXPECT_EQ(help.currentAnchor(), QStringLiteral("contents"));
    help.showUsingHelp();
    EXPECT_EQ(help.currentAnchor(), QStringLiteral("using-help"));
    EXPECT_TRUE(help.showGeneralHelp(1000));
    EXPECT_EQ(help.currentAnchor(), QStringLiteral("panel401"));
    // Window 95 has no help: the call reports this by false and leaves the page as it was.
    EXPECT_FALSE(help.showGeneralHelp(95));
    EXPECT_EQ(help.currentAnchor(), QStringLiteral("panel401"));
}

TEST_F(HelpWindowTest, F1InADialogShowsTheFocusedControlsPanel) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    // The control's id travels as a dynamic property, which is where the key filter finds it.
    ok->setProperty("helpId", 1);
    auto* defaults = new QPushButton(QStringLiteral("Defaults"));
    defaults->setProperty("helpId", 140);
    // Only the group has an id, the line edit inside it has none. F1 in the line edit therefore
    // has to look upwards through its parents.
    auto* group = new QWidget;
    group->setProperty("helpId", 2);
    auto* inGroup = new QLineEdit(group);
    auto* plain = new QLineEdit;
    for (QWidget* w : std::initializer_list<QWidget*>{ok, defaults, group, plain})
        layout->addWidget(w);
    // Installed after the layout has made the widgets children of the dialog. 130 is the window id
    // under which their control ids are looked up.
    HelpKeyFilter::Install(dialog, 130, help);

    struct Case {
        QWidget* target;
        const char* anchor;
    };
    const Case cases[] = {
        {ok, "panel402"},       // by the sub-table
        {defaults, "panel503"}, // not in the sub-table: the dialog's own panel
        {inGroup, "panel402"},  // the enclosing widget's id
        {plain, "panel503"},    // no id
        {&dialog, "panel503"},
    };
    for (const Case& c : cases) {
        // Back to a page that no case expects; otherwise the panel left by the case before could
        // let this one pass.
        help.showContents();
        pressF1(c.target);
        EXPECT_EQ(help.currentAnchor(), QString::fromUtf8(c.anchor));
    }

    help.showContents();
    pressF1(ok, Qt::ShiftModifier);
    EXPECT_EQ(help.currentAnchor(), QStringLiteral("contents")) << "Shift+F1 is not help";
    QWidget elsewhere;
    pressF1(&elsewhere);
    EXPECT_EQ(help.currentAnchor(), QStringLiteral("contents")) << "another window";
}

TEST_F(HelpWindowTest, F1InAnOpenMenuShowsTheHoveredItemsPanel) {
    QMainWindow frame;
    QMenu* edit = frame.menuBar()->addMenu(QStringLiteral("&Edit"));
    // Menus carry their ids in the data of their menu action, as items do in their own, so one
    // lookup serves both.
    edit->menuAction()->setData(4);
    QAction* copy = edit->addAction(QStringLiteral("&Copy"));
    copy->setData(41);
    QMenu* include = edit->addMenu(QStringLiteral("&Include"));
    include->menuAction()->setData(43); // a cascade without an entry of its own
    QAction* includeBlock = include->addAction(QStringLiteral("Bloc&k"));
    includeBlock->setData(431);
    QAction* markLine = edit->addAction(QStringLiteral("&Line")); // no entry either
    markLine->setData(462);
    QMenu* helpMenu = frame.menuBar()->addMenu(QStringLiteral("&Help"));
    helpMenu->menuAction()->setData(9);
    QAction* about = helpMenu->addAction(QStringLiteral("&Product information"));
    about->setData(99);
    QMenu* other = frame.menuBar()->addMenu(QStringLiteral("Other"));
    // Neither this menu nor its item has an id, which leaves only the frame's general panel.
    other->addAction(QStringLiteral("Nothing"));
    HelpKeyFilter::Install(frame, HelpTables::kMainFrame, help);

    struct Case {
        QMenu* menu;
        QAction* hovered;
        const char* anchor;
    };
    // The search goes from the hovered item to its menu and on to the menu around it. Line (462)
    // has no entry and takes panel410 from Edit (4); Include (43) has none either and arrives
    // there too. Only when no menu on the way has an entry does the frame's panel401 apply.
    const Case cases[] = {
        {edit, copy, "panel410"},
        {edit, markLine, "panel410"}, // by its menu
        {edit, include->menuAction(), "panel410"},
        {include, includeBlock, "panel410"},
        {include, nullptr, "panel410"},
        {helpMenu, about, "panel405"},
        {helpMenu, nullptr, "panel405"},
        {other, nullptr, "panel401"}, // the frame's general panel
    };
    for (const Case& c : cases) {
        help.showContents();
        // Stands for the mouse or the arrow keys moving to an item; a null action leaves the menu
        // open with none chosen.
        c.menu->setActiveAction(c.hovered);
        // Had the menu not taken the item, F1 would be answered for the menu alone, and many cases
        // would pass without testing the item.
        ASSERT_EQ(c.menu->activeAction(), c.hovered);
        pressF1(c.menu);
        EXPECT_EQ(help.currentAnchor(), QString::fromUtf8(c.anchor))
            << c.menu->title().toStdString();
    }

    // Without a parent it leads to no window with a key filter, so F1 must change nothing.
    QMenu stray; // a menu of no window of ours
    help.showContents();
    pressF1(&stray);
    EXPECT_EQ(help.currentAnchor(), QStringLiteral("contents"));
}

TEST_F(HelpWindowTest, MessageBoxesCarryTheirHelpAndPlainText) {
    QWidget owner;
    SetMessageBoxHelp(&help);
    MessageBoxRequest request;
    request.owner = &owner;
    request.title = "Error";
    // The tags are there on purpose: if the box guessed the format, it would take the text for
    // markup and show the option in bold without them.
    request.text = "'<b>-out</b>' requires a parameter.";
    // A box's help id is looked up as a window id: 80 leads to panel 510, as in the table test.
    request.helpId = 80;
    std::unique_ptr<QMessageBox> box = MakeQtMessageBox(request);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), QStringLiteral("'<b>-out</b>' requires a parameter."));
    // An application-modal box would block the help window that its own F1 opens; a window-modal
    // one blocks only its owner.
    EXPECT_EQ(box->windowModality(), Qt::WindowModal) << "the help window stays usable";
    pressF1(box.get());
    EXPECT_EQ(help.currentAnchor(), QStringLiteral("panel510"));

    help.showContents();
    request.helpId = 95; // no help for this box
    box = MakeQtMessageBox(request);
    pressF1(box.get());
    EXPECT_EQ(help.currentAnchor(), QStringLiteral("contents"));
}

TEST_F(HelpWindowTest, DialogsAreModalToTheirOwnerOnly) {
    QWidget frame;
    QDialog owned(&frame);
    QDialog unowned;
    std::vector<Qt::WindowModality> seen;
    // The handler takes the place of the dialog's own event loop, so nothing opens and the test
    // does not wait. It notes the modality at the moment the dialog would run, which shows that
    // ShowModal sets it beforehand.
    ModalDialogHandler previous = SetModalDialogHandler([&](QDialog& dialog) {
        seen.push_back(dialog.windowModality());
        return 0;
    });
    ShowModal(owned);
    ShowModal(unowned);
    // The handler refers to the local vector, so it has to be taken out again before the test
    // ends.
    SetModalDialogHandler(previous);
    // Only the dialog with a parent becomes window-modal; without an owner there is no window to
    // block, and the modality stays at its default.
    EXPECT_EQ(seen, (std::vector<Qt::WindowModality>{Qt::WindowModal, Qt::NonModal}));
}
} // namespace
