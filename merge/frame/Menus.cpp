// The main menu: its pull-downs and items with their texts, mnemonics and key names, and the
// rules that enable, disable and check them. No item has a Qt shortcut: keys go through the
// accelerator table, and the key names after the tab are text only.
#include "merge/composite/UndoHistory.h"
#include "merge/engine/LineTables.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/frame/MergeFrame.h"
#include "merge/toolkit/CommandIds.h"
#include "merge/views/TextCanvas.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace {
// The menu bar in keyboard mode (after a lone Alt, or Escape from a menu) takes every key, but
// the platform's style highlights an item only while its menu is open. This style highlights
// the current item whenever the bar has the keyboard, so the user sees where the keys go.
class MenuBarStyle : public QProxyStyle {
  public:
    // The proxy takes ownership of the style it wraps, so it gets a new instance of the platform's
    // style, made by name. Wrapping QApplication::style() itself would delete the application's
    // style along with the menu bar's.
    MenuBarStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        // Selected alone is not enough: an item under the mouse can be selected too, and only the
        // bar's focus tells that the keys go there.
        if (element == CE_MenuBarItem && item && (item->state & State_Selected) && widget &&
            widget->hasFocus()) {
            // The option is const and belongs to the caller, so a copy is altered. Sunken is the
            // state a bar item has while its menu is open, which makes the base style draw its
            // highlight.
            QStyleOptionMenuItem shown = *item;
            shown.state |= State_Sunken;
            QProxyStyle::drawControl(element, &shown, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};
} // namespace

#include <string>

namespace {
// The texts at creation; refreshUndoItems() replaces them. They equal what undoItemText() builds
// for command 0, so an item reads the same before the first refresh as with no change to name.
constexpr const char* kUndoText = "&Undo\tCtrl+Z";
constexpr const char* kRedoText = "&Redo\tCtrl+Y";

// What the Undo and Redo items say they will take back or do again: "Undo exclude block".
const char* changeName(int command) {
    switch (command) {
    case MID_INCLUDE_BLOCK:
        return "include block";
    case MID_INCLUDE_LINE:
        return "include line";
    case MID_INCLUDE_FILEA:
        return "include file A";
    case MID_INCLUDE_FILEB:
        return "include file B";
    case MID_EXCLUDE_BLOCK:
        return "exclude block";
    case MID_EXCLUDE_LINE:
        return "exclude line";
    case MID_EXCLUDE_FILEA:
        return "exclude file A";
    case MID_EXCLUDE_FILEB:
        return "exclude file B";
    case MID_TOGGLE_BLOCK:
        return "toggle block";
    case MID_TOGGLE_LINE:
        return "toggle line";
    case MID_PASTE:
        return "paste";
    case MID_ADD_LINES:
        return "add lines";
    case MID_EDIT_LINE:
        return "edit line";
    default:
        return "";
    }
}

// Puts the mnemonic before the verb and the key after a tab: "Undo", MID_EXCLUDE_BLOCK and
// "Ctrl+Z" give "&Undo exclude block", a tab, then "Ctrl+Z". Command 0 leaves the bare verb.
QString undoItemText(const char* verb, int command, const char* key) {
    std::string text = std::string("&") + verb;
    if (command != 0)
        text = text + " " + changeName(command);
    return QString::fromUtf8(text + "\t" + key);
}
} // namespace

// Creates an item and files it in items_, where menuItem() and the enabling and checking functions
// find it by id. Each id needs an item of its own: a second one under the same id would take the
// first one's place there and leave the first out of their reach.
QAction* MergeFrame::addItem(QMenu* menu, int id, const char* text, bool checkable) {
    QAction* item = menu->addAction(QString::fromUtf8(text));
    item->setData(id);
    item->setCheckable(checkable);
    items_[id] = item;
    // triggered comes from the user's choice and not from setChecked(), so refreshChecks() can set
    // the marks here without running a command again. It goes last because the marks copy the
    // state the command leaves.
    connect(item, &QAction::triggered, this, [this, id] {
        command(id);
        refreshChecks();
    });
    return item;
}

// A null parent puts the menu on the bar, otherwise it becomes a submenu. What items_ keeps is the
// menu's own action, so setItemEnabled() with a pull-down's id disables the whole pull-down.
QMenu* MergeFrame::addPullDown(QMenu* parent, int id, const char* text) {
    QMenu* menu = parent ? parent->addMenu(QString::fromUtf8(text))
                         : menuBar()->addMenu(QString::fromUtf8(text));
    menu->menuAction()->setData(id);
    items_[id] = menu->menuAction();
    return menu;
}

void MergeFrame::createMenus() {
    auto* barStyle = new MenuBarStyle;
    barStyle->setParent(menuBar());
    menuBar()->setStyle(barStyle);
    menuBar()->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now != menuBar() && now->window() == this)
            keyboardHome_ = now;
    });

    QMenu* fileMenu = addPullDown(nullptr, MID_FILE_MENU, "&File");
    addItem(fileMenu, MID_OPEN, "&Open...");
    fileMenu->addSeparator();
    addItem(fileMenu, MID_SAVE, "&Save composite\tCtrl+S");
    addItem(fileMenu, MID_SAVEAS, "Save composite &as...");
    fileMenu->addSeparator();
    addItem(fileMenu, MID_REBUILD, "&Rebuild composite");
    fileMenu->addSeparator();
    addItem(fileMenu, MID_EXIT, "E&xit\tCtrl+Q, F3");

    QMenu* editMenu = addPullDown(nullptr, MID_EDIT_MENU, "&Edit");
    addItem(editMenu, MID_UNDO, kUndoText);
    addItem(editMenu, MID_REDO, kRedoText);
    editMenu->addSeparator();
    addItem(editMenu, MID_COPY, "&Copy\tCtrl+C, Ctrl+Ins");
    addItem(editMenu, MID_PASTE, "&Paste\tCtrl+V, Shift+Ins");
    editMenu->addSeparator();
    QMenu* include = addPullDown(editMenu, MID_INCLUDE_MENU, "&Include");
    addItem(include, MID_INCLUDE_BLOCK, "Bloc&k\tI");
    addItem(include, MID_INCLUDE_LINE, "&Line\tShift+I");
    addItem(include, MID_INCLUDE_FILEA, "File &A");
    addItem(include, MID_INCLUDE_FILEB, "File &B");
    QMenu* exclude = addPullDown(editMenu, MID_EXCLUDE_MENU, "&Exclude");
    addItem(exclude, MID_EXCLUDE_BLOCK, "Bloc&k\tX");
    addItem(exclude, MID_EXCLUDE_LINE, "&Line\tShift+X");
    addItem(exclude, MID_EXCLUDE_FILEA, "File &A");
    addItem(exclude, MID_EXCLUDE_FILEB, "File &B");
    QMenu* toggle = addPullDown(editMenu, MID_TOGGLE_MENU, "&Toggle");
    addItem(toggle, MID_TOGGLE_BLOCK, "Bloc&k\tT");
    addItem(toggle, MID_TOGGLE_LINE, "&Line\tShift+T");
    editMenu->addSeparator();
    QMenu* mark = addPullDown(editMenu, MID_MARK_MENU, "&Mark");
    addItem(mark, MID_MARK_BLOCK, "Bloc&k\tM");
    addItem(mark, MID_MARK_LINE, "&Line\tShift+M");
    addItem(mark, MID_MARK_ALL, "&All\tCtrl+/");
    QMenu* unmark = addPullDown(editMenu, MID_UNMARK_MENU, "&Unmark");
    addItem(unmark, MID_UNMARK_BLOCK, "Bloc&k\tU");
    addItem(unmark, MID_UNMARK_LINE, "&Line\tShift+U");
    addItem(unmark, MID_UNMARK_ALL, "&All\tCtrl+\\");
    editMenu->addSeparator();
    addItem(editMenu, MID_ADD_LINES, "A&dd lines...\tCtrl+D");
    addItem(editMenu, MID_EDIT_LINE, "Edit &line...\tCtrl+L");

    QMenu* viewMenu = addPullDown(nullptr, MID_VIEW_MENU, "&View");
    addItem(viewMenu, MID_VIEW_FILEA, "File &A\tAlt+A", true);
    addItem(viewMenu, MID_VIEW_FILEB, "File &B\tAlt+B", true);
    addItem(viewMenu, MID_VIEW_COMPOSITE, "&Composite\tAlt+C", true);
    viewMenu->addSeparator();
    addItem(viewMenu, MID_NEXT_BLOCK, "&Next block\tN");
    addItem(viewMenu, MID_PREV_BLOCK, "&Previous block\tP");
    viewMenu->addSeparator();
    addItem(viewMenu, MID_START_BLOCK, "&Start of block\tS");
    addItem(viewMenu, MID_END_BLOCK, "&End of block\tE");
    viewMenu->addSeparator();
    addItem(viewMenu, MID_NEXT_DIFFERENCE, "Next &difference\tAlt+Down");
    addItem(viewMenu, MID_PREV_DIFFERENCE, "Pre&vious difference\tAlt+Up");
    addItem(viewMenu, MID_NEXT_CONFLICT, "Next conf&lict\tCtrl+J");
    addItem(viewMenu, MID_PREV_CONFLICT, "Previous c&onflict\tCtrl+K");
    viewMenu->addSeparator();
    addItem(viewMenu, MID_FIND, "&Find...\tCtrl+F");
    addItem(viewMenu, MID_FIND_NEXT, "Find nex&t\tCtrl+G");
    addItem(viewMenu, MID_FIND_PREVIOUS, "Find previo&us\tCtrl+Shift+G");

    QMenu* optionsMenu = addPullDown(nullptr, MID_OPTIONS_MENU, "&Options");
    addItem(optionsMenu, MID_IGNORE_LEADING, "Ignore &leading blanks", true);
    addItem(optionsMenu, MID_IGNORE_TRAILING, "Ignore &trailing blanks", true);
    addItem(optionsMenu, MID_IGNORE_ALL, "Ignore &all blanks", true);
    optionsMenu->addSeparator();
    addItem(optionsMenu, MID_CASE_SENSITIVE, "Case &sensitive", true);
    optionsMenu->addSeparator();
    addItem(optionsMenu, MID_INTERLEAVE, "Interleave &unmatched lines", true);
    optionsMenu->addSeparator();
    addItem(optionsMenu, MID_SHOW_LINENUMBERS, "Show line &numbers\tCtrl+N", true);
    addItem(optionsMenu, MID_SHOW_EXCLUDED, "Show &excluded lines\tCtrl+E", true);
    addItem(optionsMenu, MID_SHOW_INFOAREA, "Show &information area\tCtrl+I", true);
    addItem(optionsMenu, MID_SHOW_INNER_DIFFERENCES, "Show &differences inside lines", true);
    optionsMenu->addSeparator();
    addItem(optionsMenu, MID_SET_COLORS, "Set &colors...");
    addItem(optionsMenu, MID_SET_FONT, "Set &font...");
    addItem(optionsMenu, MID_SET_TAB, "Set tab e&quivalent...");

    QMenu* helpMenu = addPullDown(nullptr, MID_HELP_MENU, "&Help");
    addItem(helpMenu, MID_HELP_INDEX, "Help &index");
    addItem(helpMenu, MID_HELP_GENERAL, "&General help");
    addItem(helpMenu, MID_HELP_USING, "&Using help");
    addItem(helpMenu, MID_HELP_CONTENTS, "&Help contents");
    helpMenu->addSeparator();
    addItem(helpMenu, MID_PRODUCT_INFO, "&Product information");
}

// Uses find(), as operator[] would add an empty entry for an unknown id and cannot be called in a
// const method. An unknown id gives null, which setItemEnabled() and setItemChecked() pass over in
// silence.
QAction* MergeFrame::menuItem(int id) const {
    auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second;
}

void MergeFrame::setItemEnabled(int id, bool enabled) {
    if (QAction* item = menuItem(id))
        item->setEnabled(enabled);
}

void MergeFrame::setItemChecked(int id, bool checked) {
    if (QAction* item = menuItem(id))
        item->setChecked(checked);
}

// A checkable action flips itself before its command runs, and a command may be refused (an
// option answered No): the marks are always set from the state, never left to the toggle.
void MergeFrame::refreshChecks() {
    // Leading blanks are ignored only when the field is exactly 1, so the mark shows that.
    setItemChecked(MID_IGNORE_LEADING, uoUserOptions.fIgnoreLeadingBlanks == 1);
    setItemChecked(MID_IGNORE_TRAILING, uoUserOptions.fIgnoreTrailingBlanks != 0);
    setItemChecked(MID_IGNORE_ALL, uoUserOptions.fIgnoreAllBlanks != 0);
    setItemChecked(MID_CASE_SENSITIVE, uoUserOptions.fCaseSensitive != 0);
    setItemChecked(MID_INTERLEAVE, uoUserOptions.fInterleaveUniqueLines != 0);
    setItemChecked(MID_SHOW_LINENUMBERS, uoUserOptions.fShowLineNumbers != 0);
    setItemChecked(MID_SHOW_EXCLUDED, uoUserOptions.fShowExcludedLines != 0);
    setItemChecked(MID_SHOW_INFOAREA, uoUserOptions.fShowInformationArea != 0);
    setItemChecked(MID_SHOW_INNER_DIFFERENCES, fShowInnerDifferences);
    // The distance from MID_VIEW_FILEA is compared with file, so the three ids must be consecutive
    // and in the order of the file numbers. The distances are then 0, 1 and 2, and exactly one
    // mark is set while file is one of these.
    for (int id : {MID_VIEW_FILEA, MID_VIEW_FILEB, MID_VIEW_COMPOSITE})
        setItemChecked(id, id - MID_VIEW_FILEA == file);
}

// Undo and Redo name the change they would take back or do again, and are disabled when there is
// none.
void MergeFrame::refreshUndoItems() {
    if (QAction* item = menuItem(MID_UNDO)) {
        item->setText(undoItemText("Undo", undoHistory.undoCommand(), "Ctrl+Z"));
        item->setEnabled(undoHistory.canUndo());
    }
    if (QAction* item = menuItem(MID_REDO)) {
        item->setText(undoItemText("Redo", undoHistory.redoCommand(), "Ctrl+Y"));
        item->setEnabled(undoHistory.canRedo());
    }
}

// A disabled item stops a choice in the menu, but not a command that comes by key, which needs
// this test. It walks from the item up its parents: for MID_INCLUDE_BLOCK the item, the Include
// menu, the Edit menu, the bar and the frame. One disabled stop is enough for false.
bool MergeFrame::commandReachable(int id) const {
    const QAction* item = menuItem(id);
    // A command without a menu item has nothing here that could disable it.
    if (!item)
        return true;
    for (const QObject* o = item; o; o = o->parent()) {
        if (const auto* action = qobject_cast<const QAction*>(o); action && !action->isEnabled())
            return false;
        if (const auto* menu = qobject_cast<const QMenu*>(o); menu && !menu->isEnabled())
            return false;
        // A menu's action is not among the item's ancestors, yet it is what setItemEnabled()
        // changes for a pull-down, so it is tested separately.
        if (const auto* menu = qobject_cast<const QMenu*>(o);
            menu && menu->menuAction() && !menu->menuAction()->isEnabled())
            return false;
    }
    return true;
}

// An open menu is a popup; the bar's focus covers keyboard mode with no menu open. Another popup,
// such as a combo box list, counts as well.
bool MergeFrame::menuHasKeyboard() const {
    return QApplication::activePopupWidget() != nullptr || menuBar()->hasFocus();
}

// A mnemonic such as Alt+O pressed while the menu bar is already in keyboard mode (after Escape
// from a menu) makes the bar note itself as the widget to give the focus back to; when its menus
// are done it then keeps the focus with no item highlighted, and every key goes to it. The frame
// notes the widget that had the focus before and gives it back once the bar is in that state.
void MergeFrame::returnKeyboardFromMenuBar() {
    QMenuBar* bar = menuBar();
    if (!bar->hasFocus() || bar->activeAction() || QApplication::activePopupWidget())
        return;
    QWidget* home = keyboardHome_;
    if (!home || !home->isVisible() || !home->isEnabled())
        home = textCanvas;
    home->setFocus(Qt::MenuBarFocusReason);
}
