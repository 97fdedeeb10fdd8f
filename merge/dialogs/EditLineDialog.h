// The Edit Line dialog (window 220): the current line's text in a one-line entry field; OK or
// Enter in the field replaces the line in the composite by a new line with the edited text.
//
// The field (221) shows the line's bytes up to its first CR, LF, NUL or Ctrl-Z, decoded as the
// text view draws them; OK encodes the text the same way, so that an unchanged field gives back
// the same bytes. The bytes behind a NUL or a lone CR and the line end are kept after the edited
// text, and the new line keeps the flags of the old one. The field takes at most the larger of
// 512 bytes and the shown text's own length; nothing is cut. The field holds one line: a pasted
// text is taken up to its first line break, without its Ctrl-Zs. OK is always enabled. Callers
// show it with ShowModal; the result is 0.
#pragma once
#include "merge/engine/LineTables.h"
#include "merge/toolkit/LineText.h"

#include <QDialog>

#include <functional>

class MergeEngine;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QScrollArea;

class EditLineDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kTextLimit = 512;

    // Builds the dialog owned by `owner` for line `pchTextI` (not 0); new storage comes from
    // `engine`.
    EditLineDialog(QWidget* owner, MergeEngine& engine, LineIndex pchTextI);
    ~EditLineDialog() override;

    // Gives the entry field the focus.
    void setEFCursor();
    // OK (1): processEditText; Cancel (2) closes the dialog. Returns false.
    bool command(int id);
    // Enter and the keypad's Enter in the entry field confirm like OK and are consumed (true);
    // every other key is passed on (false).
    bool virtualKeyPress(const QKeyEvent& event);
    // Changes nothing; returns false.
    bool edit();
    // Replaces the line by the field's text and closes the dialog; returns false.
    bool processEditText();
    // The largest number of bytes the field takes.
    int limit() const { return limit_; }

    // Called with the dialog's window id (220) when Help is pressed.
    std::function<void(int windowId)> helpRequested;

    QScrollArea* viewPort;     // (223)
    QWidget* canvas;           // (222)
    QLineEdit* efEditText;     // (221)
    QPushButton* pbOk;         // (1)
    QPushButton* pbCancel;     // (2)
    QPushButton* pbHelp;       // (3)
    LineIndex pchTextIndex;    // the line being edited
    MergeEngine& pOwnerWindow; // gives the storage

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

  private:
    LineCoding coding_;
    int limit_;
};
