// The conflicts of a three-way comparison: runs of composite lines, in list order, that lie where
// both sides changed the base differently. A conflict stays open until the user includes or
// excludes any of its lines; undo opens it again. Program-wide, like the tables it describes: the
// views colour and describe the lines of open conflicts, the frame goes from one to the next.
#pragma once
#include "merge/engine/LineTables.h"

#include <cstdint>
#include <string>
#include <vector>

class ConflictTable {
  public:
    // No conflicts (a two-way comparison, or before a build).
    void clear();
    // No conflicts yet, room for line indexes 0 to `lastLine`.
    void start(LineIndex lastLine);
    // Line `lt` belongs to a new conflict, or (`continues`) to the one added last. Returns the
    // conflict's number, counted from 1.
    int32_t add(LineIndex lt, bool continues);

    // The number of the conflict line `lt` belongs to; 0 for none, also for lines added while
    // editing.
    int32_t conflictOf(LineIndex lt) const;
    // True when line `lt` belongs to a conflict that is still open.
    bool isOpen(LineIndex lt) const;
    bool isOpenConflict(int32_t conflict) const;

    // Closes (resolve) or opens again (reopen) conflict `conflict`; true when that changed it.
    bool resolve(int32_t conflict);
    bool reopen(int32_t conflict);

    int32_t count() const { return static_cast<int32_t>(resolved_.size()); }
    int32_t left() const { return left_; }

  private:
    std::vector<int32_t> lineConflict_; // by line index: its conflict, 0 for none
    std::vector<uint8_t> resolved_;     // by conflict - 1: closed by the user
    int32_t left_ = 0;                  // conflicts still open
};

extern ConflictTable conflicts;

// The composite's title with the conflicts still open: "Composite (2 conflicts)",
// "Composite (EDITED, 1 conflict)"; `title` itself when none is open.
std::string TitleWithConflicts(const std::string& title, int32_t left);
