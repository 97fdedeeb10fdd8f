#include "merge/dialogs/FileDialog.h"

#include "merge/engine/InputFileCheck.h"
#include "merge/engine/LineTables.h"
#include "merge/toolkit/ListEnter.h"
#include "merge/toolkit/MessageBox.h"
#include "merge/toolkit/MessageCatalog.h"
#include "merge/toolkit/NameText.h"
#include "merge/toolkit/PathText.h"
#include "merge/toolkit/StringTable.h"
#include "merge/toolkit/Trace.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int ID_OK = 1;
constexpr int ID_CANCEL = 2;
constexpr int ID_DIALOG = 100;
constexpr int STR_SAME_FILE = 95;
constexpr int STR_WARNING = 113;
constexpr int STR_OK = 121;
constexpr int STR_CANCEL = 122;
constexpr int STR_HELP = 123;
constexpr int STR_TITLE = 126;
constexpr int STR_FILE_A = 127;
constexpr int STR_FILE_B = 128;
constexpr int STR_DIRECTORY = 129;
constexpr int STR_FILES = 130;
constexpr int STR_DIRECTORIES = 131;

QString stringText(int id) {
    return QString::fromUtf8(LoadString(id));
}

// Gives `widget` its window id, by which help finds its panel.
template <typename W> W* withId(W* widget, int id) {
    widget->setProperty("helpId", id);
    return widget;
}

// A canvas: a plain widget whose children sit in the cells of a grid.
QWidget* newCanvas(QWidget* parent, int id) {
    QWidget* canvas = withId(new QWidget(parent), id);
    auto* grid = new QGridLayout(canvas);
    grid->setContentsMargins(0, 0, 0, 0);
    return canvas;
}

QGridLayout* gridOf(QWidget* canvas) {
    return static_cast<QGridLayout*>(canvas->layout());
}

QLabel* newLabel(QWidget* parent, int id) {
    QLabel* label = withId(new QLabel(parent), id);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QListWidget* newList(QWidget* parent, int id) {
    QListWidget* list = withId(new QListWidget(parent), id);
    list->setSortingEnabled(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

// The process's current directory, "/" when it cannot be found.
std::string currentDirectory() {
    std::vector<char> buffer(PATH_MAX + 1);
    return ::getcwd(buffer.data(), buffer.size()) ? std::string(buffer.data()) : std::string("/");
}

// `dir` made absolute (relative to the current directory) and lexically clean, ending in "/":
// "" gives the current directory, "/a/./b//../c" gives "/a/c/".
std::string absoluteDirectory(const std::string& dir) {
    const std::string full =
        CleanAbsolutePath(!dir.empty() && dir[0] == '/' ? dir : currentDirectory() + "/" + dir);
    return full == "/" ? full : full + "/";
}

bool hasNonBlank(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c != u' '; });
}

std::string withoutTrailingBlanks(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string nameIn(const QLineEdit* field) {
    return TextToName(field->text());
}

// A name beginning with "/" is used as it is; any other lies in the directory that `stCurDir`
// shows.
std::string fullPath(const std::string& name, const QLabel* stCurDir) {
    return !name.empty() && name[0] == '/' ? name : TextToName(stCurDir->text()) + name;
}

// True for a directory, or a link to one.
bool isDirectory(const std::string& dir, const dirent* entry) {
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK)
        return entry->d_type == DT_DIR;
    struct stat status;
    return ::stat((dir + entry->d_name).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

QListWidgetItem* selectedItem(const QListWidget* list) {
    const QList<QListWidgetItem*> items = list->selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}
} // namespace

FileDialog::FileDialog(QWidget* owner) : QDialog(owner) {
    TRACE_FUNCTION("FileDialog::FileDialog(QWidget*)");
    withId(this, ID_DIALOG);
    // Modal to the frame only, so that the help window stays usable.
    setWindowModality(Qt::WindowModal);
    createControls();
    setWindowTitle(stringText(STR_TITLE));
    setLabelTexts();
    sizeLists();
    setButtons();
    layOutCanvases();
    sizeFrame();
    fillSide(files[FILE_A], efFileA, stCurDirA, lbFilesA, lbDirsA);
    fillSide(files[FILE_B], efFileB, stCurDirB, lbFilesB, lbDirsB);
    attachHandlers();
    // Giving the dialog the focus gives it to File A's field, so that a name can be typed at once.
    setFocusProxy(efFileA);
    efFileA->setFocus();
}

// Every control inside its canvas, each with its window id.
void FileDialog::createControls() {
    TRACE_FUNCTION("FileDialog::createControls()");
    viewPort = withId(new QScrollArea(this), 123);
    viewPort->setFrameShape(QFrame::NoFrame);
    viewPort->setWidgetResizable(true);
    viewPort->setFocusPolicy(Qt::NoFocus); // it shows no focus: not a stop of its own for Tab
    auto* frameLayout = new QVBoxLayout(this);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(viewPort);

    outerCanvas = newCanvas(viewPort, 109);
    gridOf(outerCanvas)->setContentsMargins(-1, -1, -1, -1); // the style's margins frame it
    viewPort->setWidget(outerCanvas);
    controlCanvas = newCanvas(outerCanvas, 110);
    buttonCanvas = newCanvas(outerCanvas, 122);
    fileCanvas = newCanvas(controlCanvas, 111);
    dirCanvas = newCanvas(controlCanvas, 114);
    listCanvas = newCanvas(controlCanvas, 117);

    stFileA = newLabel(fileCanvas, 112);
    efFileA = withId(new QLineEdit(fileCanvas), 101);
    stFileB = newLabel(fileCanvas, 113);
    efFileB = withId(new QLineEdit(fileCanvas), 102);

    stCurDirLabelA = newLabel(dirCanvas, 115);
    stCurDirA = newLabel(dirCanvas, 103);
    stCurDirLabelB = newLabel(dirCanvas, 116);
    stCurDirB = newLabel(dirCanvas, 104);
    // A deep directory must not widen the dialog: its text is cut at the label's edge.
    stCurDirA->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    stCurDirB->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    stFilesLabelA = newLabel(listCanvas, 118);
    stDirsLabelA = newLabel(listCanvas, 119);
    lbFilesA = newList(listCanvas, 105);
    lbDirsA = newList(listCanvas, 107);
    stFilesLabelB = newLabel(listCanvas, 120);
    stDirsLabelB = newLabel(listCanvas, 121);
    lbFilesB = newList(listCanvas, 106);
    lbDirsB = newList(listCanvas, 108);

    pbOk = withId(new QPushButton(buttonCanvas), ID_OK);
    pbCancel = withId(new QPushButton(buttonCanvas), ID_CANCEL);
    pbHelp = withId(new QPushButton(buttonCanvas), 3);
}

void FileDialog::setLabelTexts() {
    TRACE_FUNCTION("FileDialog::setLabelTexts()");
    stFileA->setText(stringText(STR_FILE_A));
    stFileB->setText(stringText(STR_FILE_B));
    stCurDirLabelA->setText(stringText(STR_DIRECTORY));
    stCurDirLabelB->setText(stringText(STR_DIRECTORY));
    stFilesLabelA->setText(stringText(STR_FILES));
    stDirsLabelA->setText(stringText(STR_DIRECTORIES));
    stFilesLabelB->setText(stringText(STR_FILES));
    stDirsLabelB->setText(stringText(STR_DIRECTORIES));
}

// Four lists side by side: each three quarters as wide as a list's own size, as high.
void FileDialog::sizeLists() {
    TRACE_FUNCTION("FileDialog::sizeLists()");
    QSize size = lbFilesA->sizeHint();
    size.setWidth(size.width() * 3 / 4);
    for (QListWidget* list : {lbFilesA, lbDirsA, lbFilesB, lbDirsB})
        list->setMinimumSize(size);
}

void FileDialog::setButtons() {
    TRACE_FUNCTION("FileDialog::setButtons()");
    pbOk->setDefault(true);
    pbOk->setText(stringText(STR_OK));
    pbCancel->setText(stringText(STR_CANCEL));
    pbHelp->setText(stringText(STR_HELP));
}

// Rows and columns with a stretch factor take a share of any extra space; the layouts' spacing
// keeps the gaps between cells.
void FileDialog::layOutCanvases() {
    TRACE_FUNCTION("FileDialog::layOutCanvases()");
    QGridLayout* outer = gridOf(outerCanvas);
    outer->addWidget(controlCanvas, 0, 0);
    outer->addWidget(buttonCanvas, 1, 0);
    outer->setColumnStretch(0, 1);
    outer->setRowStretch(0, 1);

    QGridLayout* control = gridOf(controlCanvas);
    control->addWidget(fileCanvas, 0, 0);
    control->addWidget(dirCanvas, 1, 0);
    control->addWidget(listCanvas, 2, 0);
    control->setColumnStretch(0, 1);
    control->setRowStretch(2, 1);

    QGridLayout* file = gridOf(fileCanvas);
    file->addWidget(stFileA, 0, 0);
    file->addWidget(efFileA, 0, 1);
    file->addWidget(stFileB, 0, 2);
    file->addWidget(efFileB, 0, 3);
    file->setColumnStretch(1, 1);
    file->setColumnStretch(3, 1);

    QGridLayout* dir = gridOf(dirCanvas);
    dir->addWidget(stCurDirLabelA, 0, 0);
    dir->addWidget(stCurDirA, 0, 1);
    dir->addWidget(stCurDirLabelB, 0, 2);
    dir->addWidget(stCurDirB, 0, 3);
    dir->setColumnStretch(1, 1);
    dir->setColumnStretch(3, 1);

    QGridLayout* list = gridOf(listCanvas);
    QWidget* columns[2][4] = {{stFilesLabelA, stDirsLabelA, stFilesLabelB, stDirsLabelB},
                              {lbFilesA, lbDirsA, lbFilesB, lbDirsB}};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column)
            list->addWidget(columns[row][column], row, column);
    for (int column = 0; column < 4; ++column)
        list->setColumnStretch(column, 1);
    list->setRowStretch(1, 1);

    // OK at the left, Cancel in the middle, Help at the right.
    QGridLayout* buttons = gridOf(buttonCanvas);
    buttons->addWidget(pbOk, 0, 0);
    buttons->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding), 0, 1);
    buttons->addWidget(pbCancel, 0, 2);
    buttons->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding), 0, 3);
    buttons->addWidget(pbHelp, 0, 4);
}

// As wide as the controls need and twice as high, so that the lists show many entries.
void FileDialog::sizeFrame() {
    TRACE_FUNCTION("FileDialog::sizeFrame()");
    QSize size = outerCanvas->minimumSizeHint();
    resize(size.width(), size.height() * 2);
}

// Example: "/work/sub/x.c" puts "x.c" into `ef` and "/work/sub/" into `stCurDir`; "x.c" lies in
// the current directory. The lists show that directory.
void FileDialog::fillSide(const std::string& fileName, QLineEdit* ef, QLabel* stCurDir,
                          QListWidget* lbFiles, QListWidget* lbDirs) {
    TRACE_FUNCTION(
        "FileDialog::fillSide(const std::string&,QLineEdit*,QLabel*,QListWidget*,QListWidget*)");
    size_t slash = fileName.rfind('/');
    std::string dir = slash == std::string::npos ? "" : fileName.substr(0, slash + 1);
    ef->setText(NameToText(fileName.substr(slash == std::string::npos ? 0 : slash + 1)));
    dir = absoluteDirectory(dir);
    stCurDir->setText(NameToText(dir));
    fillOpenListBoxes(dir, lbFiles, lbDirs);
}

// Attached last, so that the texts set while filling raise no edit.
void FileDialog::attachHandlers() {
    TRACE_FUNCTION("FileDialog::attachHandlers()");
    connect(pbOk, &QPushButton::clicked, this, [this] { command(ID_OK); });
    connect(pbCancel, &QPushButton::clicked, this, [this] { command(ID_CANCEL); });
    connect(pbHelp, &QPushButton::clicked, this, [this] {
        if (helpRequested)
            helpRequested(ID_DIALOG);
    });
    connect(efFileA, &QLineEdit::textChanged, this, [this] { edit(efFileA); });
    connect(efFileB, &QLineEdit::textChanged, this, [this] { edit(efFileB); });
    for (QListWidget* list : {lbFilesA, lbDirsA, lbFilesB, lbDirsB}) {
        connect(list, &QListWidget::itemSelectionChanged, this, [this, list] { selected(list); });
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
    }
}

void FileDialog::fillOpenListBoxes(std::string path, QListWidget* lbFiles, QListWidget* lbDirs) {
    TRACE_FUNCTION("FileDialog::fillOpenListBoxes(std::string,QListWidget*,QListWidget*)");
    if (path.empty())
        path = absoluteDirectory(path);
    DIR* dir = ::opendir(path.c_str());
    if (!dir) {
        // Nothing to list, but the user can still go back up.
        if (path != "/")
            lbDirs->addItem(QStringLiteral(".."));
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || (name == ".." && path == "/"))
            continue;
        QListWidget* list = isDirectory(path, entry) ? lbDirs : lbFiles;
        list->addItem(NameToText(name));
    }
    ::closedir(dir);
}

bool FileDialog::selected(QListWidget* list) {
    TRACE_FUNCTION("FileDialog::selected(QListWidget*)");
    QLineEdit* ef = list == lbFilesA ? efFileA : list == lbFilesB ? efFileB : nullptr;
    QListWidgetItem* item = selectedItem(list);
    if (ef && item)
        ef->setText(item->text());
    return false;
}

bool FileDialog::enter(QListWidget* list) {
    TRACE_FUNCTION("FileDialog::enter(QListWidget*)");
    if (list == lbDirsA || list == lbDirsB) {
        QListWidgetItem* item = selectedItem(list);
        if (!item)
            return false;
        if (list == lbDirsA)
            changeDirectory(TextToName(item->text()), stCurDirA, lbFilesA, lbDirsA);
        else
            changeDirectory(TextToName(item->text()), stCurDirB, lbFilesB, lbDirsB);
        return true;
    }
    // The names exactly as typed, trailing blanks included.
    const std::string nameA = nameIn(efFileA);
    std::string nameB = nameIn(efFileB);
    if (nameB.empty())
        nameB = nameA;
    const std::string pathA = fullPath(nameA, stCurDirA);
    const std::string pathB = fullPath(nameB, stCurDirB);
    if (IsSameInputFile(pathA, pathB))
        return false;
    for (const std::string& path : {pathA, pathB}) {
        if (IsUncomparableKind(path)) {
            warn(GetMessage(1, {path}), 0);
            return false;
        }
    }
    acceptPaths(pathA, pathB);
    return false;
}

// Example: item "sub" in "/work/" gives "/work/sub/"; item ".." in "/work/sub/" gives "/work/".
void FileDialog::changeDirectory(const std::string& item, QLabel* stCurDir, QListWidget* lbFiles,
                                 QListWidget* lbDirs) {
    TRACE_FUNCTION(
        "FileDialog::changeDirectory(const std::string&,QLabel*,QListWidget*,QListWidget*)");
    std::string dir = TextToName(stCurDir->text());
    if (item == "..") {
        if (dir.size() >= 2)
            dir.erase(dir.rfind('/', dir.size() - 2) + 1);
    } else {
        dir += item + "/";
    }
    stCurDir->setText(NameToText(dir));
    lbFiles->clear();
    lbDirs->clear();
    fillOpenListBoxes(dir, lbFiles, lbDirs);
}

bool FileDialog::edit(QLineEdit* field) {
    TRACE_FUNCTION("FileDialog::edit(QLineEdit*)");
    if (field == efFileA)
        pbOk->setEnabled(hasNonBlank(field->text()));
    return false;
}

bool FileDialog::command(int id) {
    TRACE_FUNCTION("FileDialog::command(int)");
    if (id == ID_OK)
        checkAndAccept();
    else if (id == ID_CANCEL)
        done(0);
    return false;
}

// File A is checked first; when it fails, file B is not checked. An empty B name means A's name
// in B's directory.
void FileDialog::checkAndAccept() {
    TRACE_FUNCTION("FileDialog::checkAndAccept()");
    const std::string nameA = withoutTrailingBlanks(nameIn(efFileA));
    std::string nameB = withoutTrailingBlanks(nameIn(efFileB));
    if (nameB.empty())
        nameB = nameA;
    const std::string pathA = fullPath(nameA, stCurDirA);
    const std::string pathB = fullPath(nameB, stCurDirB);
    for (const std::string& path : {pathA, pathB}) {
        if (int message = InputFileProblem(path)) {
            warn(GetMessage(message, {path}), 0);
            return;
        }
    }
    if (IsSameInputFile(pathA, pathB)) {
        warn(LoadString(STR_SAME_FILE), STR_SAME_FILE);
        return;
    }
    acceptPaths(pathA, pathB);
}

void FileDialog::acceptPaths(const std::string& pathA, const std::string& pathB) {
    TRACE_FUNCTION("FileDialog::acceptPaths(const std::string&,const std::string&)");
    files[FILE_A] = pathA;
    files[FILE_B] = pathB;
    done(1);
}

void FileDialog::warn(const std::string& text, int helpId) {
    TRACE_FUNCTION("FileDialog::warn(const std::string&,int)");
    ShowMessageBox({.owner = static_cast<QWidget*>(this),
                    .title = LoadString(STR_WARNING),
                    .text = text,
                    .buttons = MsgButtons::Ok,
                    .icon = MsgIcon::Warning,
                    .helpId = helpId});
}

void FileDialog::reject() {
    TRACE_FUNCTION("FileDialog::reject()");
    command(ID_CANCEL);
}

bool FileDialog::eventFilter(QObject* watched, QEvent* event) {
    if (QListWidget* list = EnteredList(watched, event, {lbFilesA, lbDirsA, lbFilesB, lbDirsB})) {
        enter(list);
        return true; // never also the default button
    }
    return QDialog::eventFilter(watched, event);
}
