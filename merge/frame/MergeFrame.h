// The main window of the merge program. The comparison operations are its members through
// MergeEngine; this class adds what they need of a window: the owner of message boxes, command
// events posted to itself, the wait pointer and the title line.
#pragma once
#include "merge/engine/MergeEngine.h"

#include <QEvent>
#include <QMainWindow>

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
    explicit MergeFrame(QWidget* parent = nullptr);

    // Handles command `id`; true when handled.
    virtual bool command(int id);

  protected:
    bool event(QEvent* e) override;
    void* frameWindow() override { return static_cast<QWidget*>(this); }
    void postCommand(int id) override;
    void setWaitPointer() override;
    void showTitleLine() override;
};
