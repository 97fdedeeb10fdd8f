// The Add Lines dialog (window 210): the user types new text, and OK inserts it into the composite
// as new lines after the line the dialog was opened for. Each line break of the box becomes the
// line end of the line the new lines follow (CR LF or LF); a last line without a break gets that
// line end too, and the block of new lines ends with a Ctrl-Z.
//
// The box (211) holds at most 512 bytes of stored text, a line break counting as its line end;
// input beyond that is refused. OK (1) is enabled exactly when the text holds more than white
// space; Cancel (2) closes without a change. Callers show it with ShowModal; the result is 0.
#pragma once
#include "merge/engine/LineTables.h"

#include <QDialog>

#include <functional>
#include <string_view>

class MergeEngine;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

class AddLineDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kTextLimit = 512;

    // Builds the dialog owned by `owner` for inserting after line `pchText` (0: at the head of the
    // composite); new storage comes from `engine`.
    AddLineDialog(QWidget* owner, MergeEngine& engine, LineIndex pchText);
    ~AddLineDialog() override;

    // Gives the box the focus.
    void setMLECursor();
    // OK (1) inserts the text and closes the dialog; Cancel (2) closes it. Returns false.
    bool command(int id);
    // A change of the box's text: enables OK when the text holds more than white space. Returns
    // false.
    bool edit();
    // The box's text as it will be stored: UTF-8, each line break as the line end.
    QByteArray storedText() const;

    // Called with the dialog's window id (210) when Help is pressed.
    std::function<void(int windowId)> helpRequested;

    QScrollArea* viewPort;      // (213)
    QWidget* canvas;            // (212)
    QPlainTextEdit* mleAddLine; // (211)
    QPushButton* pbOk;          // (1)
    QPushButton* pbCancel;      // (2)
    QPushButton* pbHelp;        // (3)
    LineIndex pchTextIndex;     // the line the new lines follow
    MergeEngine& pOwnerWindow;  // gives the storage

  protected:
    // Escape and the window's close button act as Cancel.
    void reject() override;

  private:
    // Takes back a change that made the stored text longer than the limit.
    void keepWithinLimit();

    std::string_view lineEnd_;
    QString acceptedText_; // the box's text as last accepted
    bool restoring_ = false;
};
