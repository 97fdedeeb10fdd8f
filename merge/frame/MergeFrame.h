// The main window of the merge program and the dispatcher of every command. The comparison
// operations are its members through MergeEngine; this class adds the windows that show a file,
// the menu, the accelerators, and the handling of each command id.
//
// Layout: the title line (the title of the file shown) above the text view, the notice that a file
// changed on disk between them when there is one, the find bar below the view while it is open,
// then the information area; the cursor marker column left of the view, the difference bar right
// of everything.
#pragma once
#include "merge/engine/MergeEngine.h"
#include "merge/views/LineSearch.h"

#include <QByteArray>
#include <QEvent>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class BarCanvas;
class HelpWindow;
class CursorCanvas;
class DiskNotice;
class DiskWatch;
class FindBar;
class QAction;
class QClipboard;
class QMimeData;
class QGridLayout;
class QLabel;
class QMenu;
class QTimer;
class QWheelEvent;
class StartupBuild;
class TextCanvas;

// A command id posted to the frame, delivered to MergeFrame::command after the running handler
// returns.
class CommandEvent : public QEvent {
  public:
    static const QEvent::Type kType;
    explicit CommandEvent(int id) : QEvent(kType), id_(id) {}
    int id() const { return id_; }

  private:
    int id_;
};

class MergeFrame : public QMainWindow, public MergeEngine {
    Q_OBJECT
  public:
    // Builds the frame and its children; reads the options record for fonts, checks and layout.
    MergeFrame();
    ~MergeFrame() override;

    // --- Start-up (CommandLine.cpp) ---
    // Walks `arguments` (argument 0 is the program) and sets files, titles, fNoLogo and fReplace.
    // Returns -1 after a flag error (its box shown), else 1 + the number of file names.
    int processFlags(const std::vector<std::string>& arguments);
    // Wait pointer, MakeTables, the title line of the file shown. The tables of `early`, a build
    // started with the program, are taken in place of MakeTables when they are the comparison's.
    void start(StartupBuild* early = nullptr);

    // --- Commands (Commands.cpp) ---
    // Handles command `id`; true only for Copy and a successful Paste. While the tables are not
    // valid every command but UM_FAIL is refused without effect.
    virtual bool command(int id);
    // The system close: asks to save a changed composite; true when the close is refused.
    bool systemCommand();

    // --- Shaping and saving the composite (CompositeCommands.cpp) ---
    // Lets the user choose a name in the Save Composite As dialog and saves there; a failed save
    // shows the dialog again, Cancel ends it.
    void SaveAsDlgProc();
    // The exit question for a changed composite, saving on Yes. True when the frame must stay
    // open: the user cancelled, or the save after Yes did not happen.
    bool saveComposite();
    // An application link of the help: the colour-help window.
    bool hyperlinkSelect();
    // True when the composite has been saved under the name -out gave at the start, or under any
    // name when -out gave none.
    bool mergeSaved() const { return mergeSaved_; }

    // --- Clipboard, Add Lines and Edit Line (EditCommands.cpp) ---
    // Name of the private clipboard format: the first four bytes of the copied text.
    static constexpr const char* renderedFormat = "VXMerge_rendered";
    // The copied lines' own bytes, which Paste prefers to the text.
    static constexpr const char* linesFormat = "application/x-vxmerge-lines";
    // Copies the marked displayed lines to `clipboard`; true.
    bool WriteToClipboard(QClipboard& clipboard);
    // Inserts the clipboard's text after the current line; true.
    bool Paste(QClipboard& clipboard);
    // Another owner took the clipboard: the copied lines are let go; true.
    bool clipboardEmptied();
    // Puts format `format` of the copied lines into `mime`; true.
    bool renderFormat(QMimeData& mime, const QString& format);
    // Puts every format of the copied lines into `mime`; true.
    bool renderAllFormats(QMimeData& mime);

    // --- Windows ---
    TextCanvas* textCanvas;     // the text view, id 1001
    QLabel* staticText;         // the title line above the view, id 1006
    QLabel* infoArea;           // the information area below the view
    BarCanvas* barCanvas;       // the difference bar, id 1003
    CursorCanvas* cursorCanvas; // the cursor marker column, id 1004
    FindBar* findBar;           // the find bar below the view, hidden until Ctrl+F
    DiskNotice* diskNotice;     // the notice above the view that a file changed on disk
    DiskWatch* diskWatch;       // watches file A and file B from each build on

    int32_t sFileLine[3] = {1, 1, 1};   // saved top row of each file's view
    int32_t sCursorLine[3] = {1, 1, 1}; // saved cursor row of each file's view
    int32_t sColPos[3] = {1, 1, 1};     // saved left column of each file's view

    std::unique_ptr<HelpWindow> helpWindow; // the program's help, once found

    // The frame of the running program (the last one built and not yet destroyed), or null.
    static MergeFrame* current();

    // The current line: the line under the cursor marker (0 when nothing is displayed there).
    LineIndex currentLine() const;

    // The menu item or pull-down of command `id`, or null (27 and 28 have none).
    QAction* menuItem(int id) const;

    // --- Find (FindCommands.cpp) ---
    // The text of the find bar changed: the marker goes to the first line that holds it from the
    // current line on, every occurrence in view is shown, the bar says what was found.
    void findTextEdited(const QString& text);
    // The search of the find bar and the view's highlight.
    const LineSearch& search() const { return search_; }

    // --- Files changed on disk (DiskCommands.cpp) ---
    // The notice from what the watch says of file A and file B now: shown while either is not as
    // the comparison read it, Reload offered while both can be read.
    void showDiskNotice();

  signals:
    // The frame has closed; the program's event loop ends.
    void closed();

  protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void* frameWindow() override { return static_cast<QWidget*>(this); }
    void postCommand(int id) override;
    void setWaitPointer() override;
    void showTitleLine() override;
    void repaintView() override;

  private:
    // Construction (MergeFrame.cpp).
    void createChildren();
    void layOut();
    void setInitialMenuState();
    void showInformationArea(bool show);
    // Menus (Menus.cpp).
    void createMenus();
    QAction* addItem(QMenu* menu, int id, const char* text, bool checkable = false);
    QMenu* addPullDown(QMenu* parent, int id, const char* text);
    void setItemEnabled(int id, bool enabled);
    void setItemChecked(int id, bool checked);
    // Check marks from the state they show, after every command.
    void refreshChecks();
    // The texts and states of Undo and Redo from the history, after every command.
    void refreshUndoItems();
    // True when the item of `id` and every pull-down holding it are enabled (or it has none).
    bool commandReachable(int id) const;
    // True while an open menu (any popup) or the menu bar in keyboard mode takes the keys.
    bool menuHasKeyboard() const;
    // Gives the keyboard back to the widget that had it before the menus when the menu bar keeps
    // the focus after leaving keyboard mode (nothing highlighted, no menu open).
    void returnKeyboardFromMenuBar();
    // Posted commands wait while a box or dialog is open; this delivers them once none is.
    void deliverPendingCommands();

    // Commands (Commands.cpp).
    void switchView(FileNumber newFile);
    void toggleComparisonOption(int id);
    void toggleInformationArea();
    void toggleExcludedLines();
    // Shows line `lt` of the file shown on marker row `markerRow`, as near as the ends allow;
    // the view goes to the top when `lt` is not displayed.
    void showLine(LineIndex lt, int32_t markerRow);
    // Puts the view's top row at `topRow` (kept within the file) and the marker on the row of
    // displayed position `cursorRow`, with the view state in step.
    void placeView(int32_t topRow, int32_t cursorRow);
    void openFiles();
    void rebuild();
    void tablesMade();
    void buildFailed();
    void exitProgram();
    // Asks for new names in the Open Files dialog; true when the user confirmed. A title that
    // named a file that changed becomes the new file name.
    bool askForFiles();
    // The view state of the file shown reset to its top, the view and bar redrawn.
    void resetView();
    // The title line shows titles[file] on that file's background colour.
    void setTitleLine();
    // Block navigation (BlockNavigation.cpp): commands 23 to 28.
    void moveByBlock(int id);
    // Moving between differences and to the bar's lines (DifferenceNavigation.cpp).
    // Commands 201 and 202: the marker to the first line of the next or previous difference;
    // 203 and 204 the same for the next or previous open conflict.
    void moveToDifference(int id);
    // A kind of run of displayed lines to go to: the lines that belong to it, its name for the
    // trace, and the notices (string ids) when there is none further below or above.
    struct RunKind {
        bool (*belongs)(LineIndex);
        const char* name;
        int noneBelow, noneAbove;
    };
    // The marker to the first line of the next (direction 1) or previous (-1) run of `kind`, the
    // view scrolled to show it; without one, the notice in the information area.
    void moveToRun(int32_t direction, const RunKind& kind);
    // Shows the line of the file shown that stands for line `number` of file `side` (the line,
    // its partner or the nearest displayed line before it), near the middle of the view.
    void showBarLine(FileNumber side, int32_t number);
    // The wheel over the bar scrolls the text view as over the text.
    void scrollFromBar(QWheelEvent* event);
    // Include, exclude, toggle, mark and unmark (CompositeCommands.cpp): commands 431 to 473.
    void shapeComposite(int id);
    // Save (11): under the composite's name when it has one, else through Save As.
    void saveCommand();
    // Saves under files[COMPOSITE] and notes a save under the -out name; true when saved.
    bool saveUnderName();
    // True when leaving would lose work: unsaved changes, or a merge against a base that was never
    // saved where it belongs.
    bool unsavedWork() const;
    // Editing commands (EditCommands.cpp): 41, 42, 48 and 49, while the composite is shown.
    bool copyCommand();
    bool pasteCommand();
    void addLinesCommand();
    void editLineCommand();
    // Undo (redo false) or Redo of the composite's history; the view then shows the line the
    // change reached, on the marker's row.
    void undoCommand(bool redo);
    // The view after new lines: sizes and scroll range for the new count, the view at the top
    // when nothing was displayed before.
    void showNewLines(bool wasEmpty);
    void watchClipboard();
    // Settings (SettingsCommands.cpp): commands 36, 37 and 38.
    void setColours();
    void chooseFont();
    void setTabEquivalent();
    // Find (FindCommands.cpp): commands 203 to 205 and the find bar's requests.
    void findCommand(int id);
    // Goes to the match `direction` of the current line and says what was found; with no text,
    // opens the bar.
    void findMatch(LineSearch::Direction direction);
    // The marker on line `lt`, which is displayed: where it is when it is in view, else near the
    // middle of the view.
    void showFoundLine(LineIndex lt);
    void closeFindBar();
    // After any other command, the bar's count for the file and lines shown now.
    void refreshFindStatus();
    // Reading the files (DiskCommands.cpp): their state taken and watched, then MakeTables.
    void makeTables();
    // After a save: the composite written over file A or file B is no change from outside.
    void acceptOwnWrite();

    // Where the user stood before the last view switch and where the switch put the marker
    // (switchView).
    struct SwitchPlace {
        LineIndex line = 0;
        int32_t row = 0;
        LineIndex landed = 0;
        int32_t landedRow = 0;
    } switchPlace_;
    std::map<int, QAction*> items_;
    std::deque<int> pendingCommands_;
    QTimer* pendingTimer_;
    QGridLayout* grid_;
    // The last widget of the frame other than the menu bar that had the focus.
    QPointer<QWidget> keyboardHome_;
    bool closing_ = false;
    bool threeWay_ = false;          // the program was started with a base
    std::string outName_;            // the composite's name from the command line
    bool mergeSaved_ = false;        // see mergeSaved()
    QByteArray copiedBytes_;         // the lines of the last Copy, as stored
    QString copiedText_;             // the same, each line decoded as drawn
    QPointer<QMimeData> placedData_; // what the last Copy put on the clipboard
    LineSearch search_;              // the text of the find bar, as searched and highlighted
};
