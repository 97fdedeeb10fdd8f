// The history of changes to the composite, for undo and redo. A step holds only what its command
// changed: the lines whose excluded bit flipped, the range of line indexes a paste or an Add Lines
// linked in, or the pair of lines an Edit Line swapped, and the conflicts it resolved. Undoing and
// redoing replay that on the tables (MergeEngine::Undo, MergeEngine::Redo); nothing is copied
// from them.
//
// The history is program-wide, like the tables it describes. A new composite list (every build)
// starts a new one. Marks are not changes: they are neither recorded nor undone.
#pragma once
#include "merge/engine/LineTables.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class UndoHistory {
  public:
    // Lines first, first + 1, ..., first + count - 1.
    struct Run {
        LineIndex first;
        int32_t count;
    };
    struct Step {
        enum Kind : uint8_t { Flags, Insert, Replace } kind = Flags;
        int command = 0;       // the command that made the change (431 to 452, 42, 48 or 49)
        LineIndex line = 0;    // Flags: the first line changed; Insert: the first new line;
                               // Replace: the line that was replaced
        LineIndex other = 0;   // Insert: the line the new lines follow (0: the head); Replace: the
                               // new line that took its place
        int32_t count = 0;     // Insert: the number of new lines
        std::vector<Run> runs; // Flags: every line whose excluded bit flipped
        // Insert, while undone: those new lines that had flags, with them, given back on redo.
        std::vector<std::pair<LineIndex, uint8_t>> keptFlags;
        std::vector<int32_t> resolved; // Flags, Replace: the conflicts the command resolved
    };

    // Forgets every step; the state now is the saved one.
    void clear();

    // A command that flips excluded bits opens a step, notes each line it flips and each conflict
    // it resolves (at line lt), and closes it; a step that changed neither is dropped. A note
    // outside an open step is ignored.
    void beginFlags(int command);
    void noteFlip(LineIndex lt);
    void noteResolved(int32_t conflict, LineIndex lt);
    void endFlags();
    // `count` new lines from `first` on, linked in one after another after `ltPrev`.
    void recordInsert(int command, LineIndex ltPrev, LineIndex first, int32_t count);
    // Line `ltNew` took the place of `ltOld`, resolving conflict `resolved` (0: none).
    void recordReplace(int command, LineIndex ltOld, LineIndex ltNew, int32_t resolved = 0);

    bool canUndo() const { return position_ > 0; }
    bool canRedo() const { return position_ < steps_.size(); }
    // The command of the step that undo or redo would take back or do again; 0 when none.
    int undoCommand() const { return canUndo() ? steps_[position_ - 1].command : 0; }
    int redoCommand() const { return canRedo() ? steps_[position_].command : 0; }

    // The step undo takes back, moving back over it; null when there is none.
    Step* stepBack();
    // The step redo does again, moving forward over it; null when there is none.
    Step* stepForward();

    // The composite was saved (or built) in the state it has now.
    void markSaved() { saved_ = static_cast<std::ptrdiff_t>(position_); }
    // True when undo and redo have brought the composite back to the state last saved or built.
    bool atSavedState() const { return saved_ == static_cast<std::ptrdiff_t>(position_); }

    size_t size() const { return steps_.size(); }
    // Bytes the history holds on the heap, by capacity.
    size_t bytesUsed() const;

  private:
    void push(Step step);

    std::vector<Step> steps_;
    size_t position_ = 0;      // steps_[0, position_) are done, the rest undone
    std::ptrdiff_t saved_ = 0; // position of the saved state; -1 once no position holds it
    Step pending_{};           // the Flags step being recorded
    bool open_ = false;        // pending_ is open
};

extern UndoHistory undoHistory;
