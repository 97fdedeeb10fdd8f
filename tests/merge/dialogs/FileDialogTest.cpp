// The Open Files dialog, driven in-process: texts set, buttons pressed, list items entered by key
// and by double click, message boxes answered through the seam.
#include "merge/dialogs/FileDialog.h"

#include "merge/engine/LineTables.h"
#include "merge/toolkit/MessageBox.h"
#include "merge/toolkit/MessageCatalog.h"
#include "merge/toolkit/ModalDialog.h"
#include "merge/toolkit/NameText.h"
#include "merge/toolkit/StringTable.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {
using Names = std::vector<std::string>;

const std::string kOddName = "n\xE9\xFF.txt"; // Latin-1 bytes, not UTF-8

// root/ a.txt b.txt ctrlz.txt empty.txt pipe x.c  odd/ other/ sub/
//   odd/ n\xE9\xFF.txt   other/ x.c   sub/ inner.c
class FileDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        root = QFile::encodeName(tmp.path()).toStdString() + "/";
        for (const char* sub : {"odd", "other", "sub"})
            ASSERT_TRUE(QDir().mkpath(QFile::decodeName(QByteArray((root + sub).c_str()))));
        write("a.txt", "a\n");
        write("b.txt", "b\n");
        write("x.c", "x\n");
        write("empty.txt", "");
        write("ctrlz.txt", "\x1A"
                           "after the end\n");
        write("other/x.c", "y\n");
        write("sub/inner.c", "i\n");
        write("odd/" + kOddName, "o\n");
        ASSERT_EQ(::mkfifo((root + "pipe").c_str(), 0600), 0);
        savedFiles[0] = files[FILE_A];
        savedFiles[1] = files[FILE_B];
        savedCurrent = QDir::currentPath();
        previousHandler = SetMessageBoxHandler([this](const MessageBoxRequest& request) {
            boxes.push_back(request);
            return MsgAnswer::Ok;
        });
    }

    void TearDown() override {
        SetMessageBoxHandler(previousHandler);
        QDir::setCurrent(savedCurrent);
        files[FILE_A] = savedFiles[0];
        files[FILE_B] = savedFiles[1];
        dialog.reset();
        // QTemporaryDir cannot remove the name that is not UTF-8 itself.
        std::filesystem::remove_all(root);
    }

    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(root + name, std::ios::binary) << bytes;
    }

    // A dialog started from the two names, shown (not modally) so that its lists are laid out.
    FileDialog& open(const std::string& fileA, const std::string& fileB) {
        files[FILE_A] = fileA;
        files[FILE_B] = fileB;
        dialog = std::make_unique<FileDialog>(nullptr);
        finished = -1;
        QObject::connect(dialog.get(), &QDialog::finished,
                         [this](int result) { finished = result; });
        dialog->show();
        return *dialog;
    }

    static Names entries(const QListWidget* list) {
        Names names;
        for (int row = 0; row < list->count(); ++row)
            names.push_back(TextToName(list->item(row)->text()));
        return names;
    }

    static QListWidgetItem* item(QListWidget* list, const std::string& name) {
        for (int row = 0; row < list->count(); ++row)
            if (TextToName(list->item(row)->text()) == name)
                return list->item(row);
        ADD_FAILURE() << "no entry " << name;
        return nullptr;
    }

    // The user's way to an entry: press, release and double click on it, or select it and press
    // Enter.
    static void enterItem(QListWidget* list, const std::string& name, bool byKey) {
        QListWidgetItem* entry = item(list, name);
        if (!entry)
            return;
        if (byKey) {
            list->setCurrentItem(entry);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(list, &press);
            return;
        }
        list->scrollToItem(entry);
        const QPointF at = list->visualItemRect(entry).center();
        for (QEvent::Type type :
             {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick}) {
            QMouseEvent mouse(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &mouse);
        }
    }

    static std::string text(const QLabel* label) { return TextToName(label->text()); }
    static std::string text(const QLineEdit* field) { return TextToName(field->text()); }

    QTemporaryDir tmp;
    std::string root;
    std::unique_ptr<FileDialog> dialog;
    int finished = -1; // the result given to done(), -1 while the dialog is open
    std::vector<MessageBoxRequest> boxes;

  private:
    std::string savedFiles[2];
    QString savedCurrent;
    MessageBoxHandler previousHandler;
};

const Names kRootFiles = {"a.txt", "b.txt", "ctrlz.txt", "empty.txt", "pipe", "x.c"};
const Names kRootDirs = {"..", "odd", "other", "sub"};

TEST_F(FileDialogTest, EachSideStartsInTheDirectoryOfItsName) {
    struct Case {
        const char* what;
        std::string fileA, fileB; // below root; "@name" is given as it is
        bool fromRoot;            // the process's current directory is root
        std::string efA, dirA, efB, dirB;
        Names filesB, dirsB;
    } cases[] = {
        {"both a directory", "", "", false, "", "", "", "", kRootFiles, kRootDirs},
        {"two files", "a.txt", "other/x.c", false, "a.txt", "", "x.c", "other/", {"x.c"}, {".."}},
        {"dots are resolved",
         "sub/../other/./x.c",
         "sub//inner.c",
         false,
         "x.c",
         "other/",
         "inner.c",
         "sub/",
         {"inner.c"},
         {".."}},
        {"a bare name lies in the current directory",
         "@a.txt",
         "@other/x.c",
         true,
         "a.txt",
         "",
         "x.c",
         "other/",
         {"x.c"},
         {".."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fromRoot)
            QDir::setCurrent(tmp.path());
        auto name = [&](const std::string& n) {
            return n.starts_with('@') ? n.substr(1) : root + n;
        };
        FileDialog& d = open(name(c.fileA), name(c.fileB));
        EXPECT_EQ(text(d.efFileA), c.efA);
        EXPECT_EQ(text(d.stCurDirA), root + c.dirA);
        EXPECT_EQ(text(d.efFileB), c.efB);
        EXPECT_EQ(text(d.stCurDirB), root + c.dirB);
        EXPECT_EQ(entries(d.lbFilesB), c.filesB);
        EXPECT_EQ(entries(d.lbDirsB), c.dirsB);
        EXPECT_TRUE(d.pbOk->isEnabled());
        EXPECT_EQ(finished, -1);
    }
}

// Enter and a double click walk into a subdirectory and back up with "..", on either side,
// keeping the entry fields and never pressing OK.
TEST_F(FileDialogTest, DirectoryListsWalkTheTree) {
    struct Case {
        const char* what;
        bool sideB, byKey;
    } cases[] = {{"A by double click", false, false}, {"B by Enter", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileDialog& d = open(root + "a.txt", root + "b.txt");
        QListWidget* lbDirs = c.sideB ? d.lbDirsB : d.lbDirsA;
        QListWidget* lbFiles = c.sideB ? d.lbFilesB : d.lbFilesA;
        QLabel* stCurDir = c.sideB ? d.stCurDirB : d.stCurDirA;

        enterItem(lbDirs, "sub", c.byKey);
        EXPECT_EQ(text(stCurDir), root + "sub/");
        EXPECT_EQ(entries(lbFiles), Names{"inner.c"});
        EXPECT_EQ(entries(lbDirs), Names{".."});

        enterItem(lbDirs, "..", c.byKey);
        EXPECT_EQ(text(stCurDir), root);
        EXPECT_EQ(entries(lbFiles), kRootFiles);
        EXPECT_EQ(entries(lbDirs), kRootDirs);

        EXPECT_EQ(text(d.efFileA), "a.txt");
        EXPECT_EQ(text(d.efFileB), "b.txt");
        EXPECT_EQ(finished, -1);
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(FileDialogTest, AnUnreadableDirectoryStillLeadsBackUp) {
    FileDialog& d = open(root, root);
    std::filesystem::remove_all(root + "sub");
    enterItem(d.lbDirsA, "sub", false);
    EXPECT_EQ(text(d.stCurDirA), root + "sub/");
    EXPECT_TRUE(entries(d.lbFilesA).empty());
    EXPECT_EQ(entries(d.lbDirsA), Names{".."});
    enterItem(d.lbDirsA, "..", false);
    EXPECT_EQ(text(d.stCurDirA), root);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FileDialogTest, RootListsNoParent) {
    FileDialog& d = open("/", "/");
    EXPECT_EQ(text(d.stCurDirA), "/");
    const Names dirs = entries(d.lbDirsA);
    EXPECT_EQ(std::count(dirs.begin(), dirs.end(), ".."), 0);
    EXPECT_EQ(std::count(dirs.begin(), dirs.end(), "tmp"), 1);
}

// What OK does with the two entry fields. A refused pair leaves the dialog open with its texts
// and files[] unchanged; only the first refusal is told.
TEST_F(FileDialogTest, OkAcceptsOnlyTwoDifferentComparableFiles) {
    constexpr int kSameFile = -95; // string 95 instead of a catalog message
    struct Case {
        const char* what;
        std::string efA, efB, dirB; // dirB below root
        std::string fileA, fileB;   // stored below root when accepted; empty when refused
        int message = 0;            // catalog message of the warning, 0 for none
        std::string insert = "";    // its insert, below root
    } cases[] = {
        {"two files", "a.txt", "b.txt", "", "a.txt", "b.txt"},
        {"trailing blanks are ignored", "a.txt  ", "b.txt ", "", "a.txt", "b.txt"},
        {"no B name takes A's name in B's directory", "x.c", "", "other/", "x.c", "other/x.c"},
        {"an absolute name is used unchanged", "@other/x.c", "x.c", "", "other/x.c", "x.c"},
        {"the same path", "a.txt", "a.txt ", "", "", "", kSameFile},
        {"the same path through an empty B", "a.txt", "", "", "", "", kSameFile},
        // A file with no lines is compared: all lines of the other file are unique.
        {"an empty file", "empty.txt", "b.txt", "", "empty.txt", "b.txt"},
        {"a file that starts with Ctrl-Z", "a.txt", "ctrlz.txt", "", "a.txt", "ctrlz.txt"},
        {"a directory", "sub", "b.txt", "", "", "", 1, "sub"},
        {"a FIFO", "pipe", "b.txt", "", "", "", 1, "pipe"},
        {"a missing file", "none.txt", "b.txt", "", "", "", 1, "none.txt"},
        {"A is checked first", "none.txt", "pipe", "", "", "", 1, "none.txt"},
        {"then B", "a.txt", "none.txt", "", "", "", 1, "none.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        FileDialog& d = open(root, root + c.dirB);
        auto typed = [&](const std::string& n) {
            return NameToText(n.starts_with('@') ? root + n.substr(1) : n);
        };
        d.efFileA->setText(typed(c.efA));
        d.efFileB->setText(typed(c.efB));
        d.pbOk->click();

        if (!c.fileA.empty()) {
            EXPECT_EQ(finished, 1);
            EXPECT_EQ(files[FILE_A], root + c.fileA);
            EXPECT_EQ(files[FILE_B], root + c.fileB);
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        EXPECT_EQ(finished, -1);
        EXPECT_EQ(files[FILE_A], root);
        EXPECT_EQ(text(d.efFileA), TextToName(typed(c.efA)));
        ASSERT_EQ(boxes.size(), 1u);
        const MessageBoxRequest& box = boxes[0];
        EXPECT_EQ(box.text, c.message == kSameFile ? std::string(LoadString(95))
                                                   : GetMessage(c.message, {root + c.insert}));
        EXPECT_EQ(box.helpId, c.message == kSameFile ? 95 : 0);
        EXPECT_EQ(box.title, LoadString(113));
        EXPECT_EQ(box.icon, MsgIcon::Warning);
        EXPECT_EQ(box.buttons, MsgButtons::Ok);
        EXPECT_EQ(box.owner, static_cast<void*>(static_cast<QWidget*>(&d)));
    }
}

// git names /dev/null for the missing side of an added or deleted file: OK and Enter take it (or
// a link to it) as a file with no lines, also on both sides; any other device stays refused.
TEST_F(FileDialogTest, DevNullIsAFileWithNoLines) {
    const std::string link = root + "null.txt";
    ASSERT_EQ(::symlink("/dev/null", link.c_str()), 0);
    struct Case {
        std::string a, b; // b below root unless it starts with "/"
        bool accepted;
    } cases[] = {
        {"/dev/null", "b.txt", true},
        {link, "b.txt", true},
        {"/dev/null", "/dev/null", true},
        {"/dev/zero", "b.txt", false},
    };
    for (const bool byEnter : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((byEnter ? "Enter, " : "OK, ") + c.a + " " + c.b);
            if (byEnter && c.b != "b.txt")
                continue; // Enter takes B from the list
            boxes.clear();
            FileDialog& d = open(root, root);
            d.efFileA->setText(NameToText(c.a));
            if (byEnter) {
                enterItem(d.lbFilesB, "b.txt", true);
            } else {
                d.efFileB->setText(NameToText(c.b));
                d.pbOk->click();
            }
            if (c.accepted) {
                EXPECT_EQ(finished, 1);
                EXPECT_EQ(files[FILE_A], c.a);
                EXPECT_EQ(files[FILE_B], c.b.starts_with('/') ? c.b : root + c.b);
                EXPECT_TRUE(boxes.empty());
            } else {
                EXPECT_EQ(finished, -1);
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].text, GetMessage(1, {c.a}));
            }
        }
    }
}

// Entering a file accepts the names as typed, without OK's checks, but never the same path twice
// and never a directory, FIFO or device.
TEST_F(FileDialogTest, EnteringAFileAcceptsTheNamesAsTyped) {
    struct Case {
        const char* what;
        std::string entry, efB;
        bool byKey;
        std::string fileB;        // stored below root when accepted; empty when not
        std::string refused = ""; // the name of the warning (message 1), below root
    } cases[] = {
        {"trailing blanks are kept", "a.txt", "b.txt  ", false, "b.txt  "},
        {"by Enter", "a.txt", "b.txt", true, "b.txt"},
        {"an empty file is not checked", "empty.txt", "b.txt", false, "b.txt"},
        {"the same path does nothing", "a.txt", "a.txt", false, ""},
        {"a FIFO is refused", "pipe", "b.txt", false, "", "pipe"},
        {"a directory as B is refused", "a.txt", "sub", false, "", "sub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        FileDialog& d = open(root, root);
        d.efFileB->setText(NameToText(c.efB));
        enterItem(d.lbFilesA, c.entry, c.byKey);
        EXPECT_EQ(text(d.efFileA), c.entry);
        if (!c.fileB.empty()) {
            EXPECT_EQ(finished, 1);
            EXPECT_EQ(files[FILE_A], root + c.entry);
            EXPECT_EQ(files[FILE_B], root + c.fileB);
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        EXPECT_EQ(finished, -1);
        EXPECT_EQ(files[FILE_A], root);
        if (c.refused.empty()) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, GetMessage(1, {root + c.refused}));
        }
    }
}

TEST_F(FileDialogTest, OkFollowsWhetherFileAIsNamed) {
    FileDialog& d = open(root, root + "b.txt");
    EXPECT_TRUE(d.pbOk->isEnabled()); // even with no A name yet
    d.efFileA->setText(QStringLiteral("   "));
    EXPECT_FALSE(d.pbOk->isEnabled());
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(d.efFileA, &typed);
    EXPECT_EQ(d.efFileA->text(), QStringLiteral("   a"));
    EXPECT_TRUE(d.pbOk->isEnabled());
    d.efFileB->clear();
    EXPECT_TRUE(d.pbOk->isEnabled());
    d.efFileA->clear();
    EXPECT_FALSE(d.pbOk->isEnabled());

    // Enter in the entry field presses the default button only while it is enabled.
    d.efFileB->setText(QStringLiteral("b.txt"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(d.efFileA, &enter);
    EXPECT_EQ(finished, -1);
    d.efFileA->setText(QStringLiteral("a.txt"));
    QApplication::sendEvent(d.efFileA, &enter);
    EXPECT_EQ(finished, 1);
}

// The dialog opens with File A's field focused, so a name typed at once lands there, and Tab walks
// the visible controls only, in reading order, back to File A's field.
TEST_F(FileDialogTest, OpensOnFileAAndTabsThroughTheVisibleControls) {
    FileDialog& d = open(root, root);
    d.setFocus(); // as its callers do
    d.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), d.efFileA);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(QApplication::focusWidget(), &typed);
    EXPECT_EQ(d.efFileA->text(), QStringLiteral("a"));

    // Tab goes forward, Shift+Tab back, each all the way round.
    const std::vector<QWidget*> order = {d.efFileA, d.efFileB, d.lbFilesA, d.lbDirsA, d.lbFilesB,
                                         d.lbDirsB, d.pbOk,    d.pbCancel, d.pbHelp};
    for (bool back : {false, true}) {
        for (size_t step = 1; step <= order.size(); ++step) {
            QKeyEvent tab(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                          back ? Qt::ShiftModifier : Qt::NoModifier);
            QApplication::sendEvent(QApplication::focusWidget(), &tab);
            const size_t at = back ? order.size() - step : step % order.size();
            QWidget* focused = QApplication::focusWidget();
            ASSERT_EQ(focused, order[at])
                << (back ? "Shift+Tab" : "Tab") << " " << step << " reached "
                << focused->metaObject()->className() << " " << focused->property("helpId").toInt();
        }
    }
}

// A name that is not UTF-8 is shown, picked from a list and stored byte for byte.
TEST_F(FileDialogTest, NamesThatAreNotUtf8SurviveUnchanged) {
    const std::string odd = root + "odd/" + kOddName;
    FileDialog& d = open(odd, root + "odd/");
    EXPECT_EQ(text(d.efFileA), kOddName);
    EXPECT_EQ(entries(d.lbFilesB), (Names{kOddName}));
    d.pbOk->click(); // B names A's file: the same path
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].helpId, 95);

    d.lbFilesA->clear();
    d.stCurDirA->setText(NameToText(root));
    d.efFileA->setText(QStringLiteral("a.txt"));
    d.lbFilesB->setCurrentItem(item(d.lbFilesB, kOddName));
    d.pbOk->click();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(files[FILE_A], root + "a.txt");
    EXPECT_EQ(files[FILE_B], odd);
}

// Through the modal seam: OK gives 1, Cancel, Escape and closing give 0 and change nothing; Help
// asks for the dialog's panel and leaves it open.
TEST_F(FileDialogTest, ShownModallyItsResultTellsAcceptedFromCancelled) {
    struct Case {
        const char* what;
        std::function<void(FileDialog&)> act;
        int result;
    } cases[] = {
        {"OK", [](FileDialog& d) { d.pbOk->click(); }, 1},
        {"Cancel", [](FileDialog& d) { d.pbCancel->click(); }, 0},
        {"Escape",
         [](FileDialog& d) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&d, &escape);
         },
         0},
        {"close", [](FileDialog& d) { d.close(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files[FILE_A] = root + "a.txt";
        files[FILE_B] = root + "other/x.c";
        FileDialog d(nullptr);
        std::vector<int> helpAsked;
        d.helpRequested = [&](int windowId) { helpAsked.push_back(windowId); };
        d.efFileB->setText(QStringLiteral("../b.txt"));
        const ModalDialogHandler previous = SetModalDialogHandler([&](QDialog& shown) {
            d.pbHelp->click();
            c.act(static_cast<FileDialog&>(shown));
            return shown.result();
        });
        const int result = ShowModal(d);
        SetModalDialogHandler(previous);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(helpAsked, std::vector<int>{100});
        EXPECT_EQ(files[FILE_B], root + (c.result ? "other/../b.txt" : "other/x.c"));
    }
}
} // namespace
