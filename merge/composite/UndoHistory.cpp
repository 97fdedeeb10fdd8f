// Recording the changes to the composite, and taking them back or doing them again on the tables.
#include "merge/composite/UndoHistory.h"

#include "merge/composite/Conflicts.h"
#include "merge/engine/MergeEngine.h"
#include "merge/engine/ViewState.h"
#include "merge/toolkit/Trace.h"

UndoHistory undoHistory;

namespace {
void link(LineIndex ltPrev, LineIndex ltNext) {
    ltLineNext[ltPrev] = ltNext;
    ltLinePrev[ltNext] = ltPrev;
}

// The marked counter that line `lt` counts in.
uint32_t& markedCounter(LineIndex lt) {
    return (fFlag[lt] & FLAG_EXCLUDED) ? ulExcludedMarked : ulIncludedMarked;
}

// Flips the excluded bit of `lt`; lExcluded and the marked counters follow the line's new state.
void flipExcluded(LineIndex lt) {
    if (fFlag[lt] & FLAG_MARKED)
        --markedCounter(lt);
    fFlag[lt] ^= FLAG_EXCLUDED;
    if (fFlag[lt] & FLAG_MARKED)
        ++markedCounter(lt);
    lExcluded += (fFlag[lt] & FLAG_EXCLUDED) ? 1 : -1;
}

// A line that leaves the list stops counting and keeps no flags; one that comes back counts
// with the flags it brings.
void stopCounting(LineIndex lt) {
    if (fFlag[lt] & FLAG_MARKED)
        --markedCounter(lt);
    if (fFlag[lt] & FLAG_EXCLUDED)
        --lExcluded;
    fFlag[lt] = 0;
}

void startCounting(LineIndex lt, uint8_t flags) {
    fFlag[lt] = flags;
    if (flags & FLAG_MARKED)
        ++markedCounter(lt);
    if (flags & FLAG_EXCLUDED)
        ++lExcluded;
}

void applyFlags(const UndoHistory::Step& step) {
    for (const UndoHistory::Run& run : step.runs)
        for (LineIndex lt = run.first; lt < run.first + run.count; ++lt)
            flipExcluded(lt);
}

// The conflicts a step resolved are open again after undo, resolved again after redo.
void applyResolutions(const UndoHistory::Step& step, bool resolve) {
    for (int32_t conflict : step.resolved)
        resolve ? conflicts.resolve(conflict) : conflicts.reopen(conflict);
}

// Takes the new lines of an insertion out of the list; returns the line where they stood (the
// one before them, else the one after, 0 when the list is now empty).
LineIndex unlinkInserted(UndoHistory::Step& step) {
    const LineIndex last = step.line + step.count - 1;
    const LineIndex ltPrev = ltLinePrev[step.line];
    const LineIndex ltNext = ltLineNext[last];
    link(ltPrev, ltNext);
    step.keptFlags.clear();
    for (LineIndex lt = step.line; lt <= last; ++lt) {
        if (fFlag[lt])
            step.keptFlags.emplace_back(lt, fFlag[lt]);
        stopCounting(lt);
        ltLineNext[lt] = ltLinePrev[lt] = 0;
    }
    step.keptFlags.shrink_to_fit();
    lNumLines[COMPOSITE] -= step.count;
    const LineIndex near = ltPrev != 0 ? ltPrev : ltNext;
    if (ltViewTopLine >= step.line && ltViewTopLine <= last)
        ltViewTopLine = near;
    return near;
}

void relinkInserted(UndoHistory::Step& step) {
    const LineIndex last = step.line + step.count - 1;
    const LineIndex ltNext = ltLineNext[step.other];
    LineIndex ltPrev = step.other;
    for (LineIndex lt = step.line; lt <= last; ++lt) {
        link(ltPrev, lt);
        ltPrev = lt;
    }
    link(last, ltNext);
    for (const auto& [lt, flags] : step.keptFlags)
        startCounting(lt, flags);
    step.keptFlags = {};
    lNumLines[COMPOSITE] += step.count;
    if (ltViewTopLine == 0)
        ltViewTopLine = ltLineNext[0];
}

// Line `ltIn` takes the place of `ltOut` in the list, with its flags (the counters stay).
void swapLines(LineIndex ltOut, LineIndex ltIn) {
    link(ltLinePrev[ltOut], ltIn);
    link(ltIn, ltLineNext[ltOut]);
    ltLineNext[ltOut] = ltLinePrev[ltOut] = 0;
    fFlag[ltIn] = fFlag[ltOut];
    fFlag[ltOut] = 0;
    if (ltViewTopLine == ltOut)
        ltViewTopLine = ltIn;
}
} // namespace

// --- The history ---

void UndoHistory::clear() {
    steps_ = {};
    position_ = 0;
    saved_ = 0;
    open_ = false;
    pending_ = {};
}

void UndoHistory::push(Step step) {
    // A change after an undo ends the steps that were undone; the saved state may go with them.
    steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(position_), steps_.end());
    if (saved_ > static_cast<std::ptrdiff_t>(position_))
        saved_ = -1;
    steps_.push_back(std::move(step));
    position_ = steps_.size();
}

void UndoHistory::beginFlags(int command) {
    pending_ = {};
    pending_.command = command;
    open_ = true;
}

// Walks give lines in list order, up or down, and neighbouring lines mostly have neighbouring
// indexes: a line next to the last run's either end extends it.
void UndoHistory::noteFlip(LineIndex lt) {
    if (!open_)
        return;
    if (pending_.runs.empty()) {
        pending_.line = lt;
    } else {
        Run& last = pending_.runs.back();
        if (lt == last.first + last.count) {
            ++last.count;
            return;
        }
        if (lt == last.first - 1) {
            --last.first;
            ++last.count;
            return;
        }
    }
    pending_.runs.push_back({lt, 1});
}

void UndoHistory::noteResolved(int32_t conflict, LineIndex lt) {
    if (!open_)
        return;
    if (pending_.runs.empty() && pending_.resolved.empty())
        pending_.line = lt;
    pending_.resolved.push_back(conflict);
}

void UndoHistory::endFlags() {
    if (!open_)
        return;
    open_ = false;
    if (pending_.runs.empty() && pending_.resolved.empty())
        return;
    pending_.runs.shrink_to_fit();
    push(std::move(pending_));
    pending_ = {};
}

void UndoHistory::recordInsert(int command, LineIndex ltPrev, LineIndex first, int32_t count) {
    if (count <= 0)
        return;
    Step step;
    step.kind = Step::Insert;
    step.command = command;
    step.line = first;
    step.other = ltPrev;
    step.count = count;
    push(std::move(step));
}

void UndoHistory::recordReplace(int command, LineIndex ltOld, LineIndex ltNew, int32_t resolved) {
    Step step;
    step.kind = Step::Replace;
    step.command = command;
    step.line = ltOld;
    step.other = ltNew;
    if (resolved != 0)
        step.resolved.push_back(resolved);
    push(std::move(step));
}

UndoHistory::Step* UndoHistory::stepBack() {
    if (!canUndo())
        return nullptr;
    return &steps_[--position_];
}

UndoHistory::Step* UndoHistory::stepForward() {
    if (!canRedo())
        return nullptr;
    return &steps_[position_++];
}

size_t UndoHistory::bytesUsed() const {
    size_t bytes = steps_.capacity() * sizeof(Step) + pending_.runs.capacity() * sizeof(Run);
    for (const Step& step : steps_)
        bytes += step.runs.capacity() * sizeof(Run) +
                 step.keptFlags.capacity() * sizeof(step.keptFlags[0]) +
                 step.resolved.capacity() * sizeof(step.resolved[0]);
    return bytes;
}

// --- Undo and redo on the tables ---

LineIndex MergeEngine::Undo() {
    TRACE_FUNCTION("MergeFrame::Undo()");
    UndoHistory::Step* step = undoHistory.stepBack();
    if (!step)
        return 0;
    LineIndex focus = step->line;
    applyResolutions(*step, false);
    switch (step->kind) {
    case UndoHistory::Step::Flags:
        applyFlags(*step);
        break;
    case UndoHistory::Step::Insert:
        focus = unlinkInserted(*step);
        CalcMaxLength();
        break;
    case UndoHistory::Step::Replace:
        swapLines(step->other, step->line);
        CalcMaxLength();
        break;
    }
    showChangedState();
    return focus;
}

LineIndex MergeEngine::Redo() {
    TRACE_FUNCTION("MergeFrame::Redo()");
    UndoHistory::Step* step = undoHistory.stepForward();
    if (!step)
        return 0;
    LineIndex focus = step->line;
    applyResolutions(*step, true);
    switch (step->kind) {
    case UndoHistory::Step::Flags:
        applyFlags(*step);
        break;
    case UndoHistory::Step::Insert:
        relinkInserted(*step);
        CalcMaxLength();
        break;
    case UndoHistory::Step::Replace:
        swapLines(step->line, step->other);
        focus = step->other;
        CalcMaxLength();
        break;
    }
    showChangedState();
    return focus;
}

// Back at the state last saved or built, the composite has no changes to save.
void MergeEngine::showChangedState() {
    setCompositeChanged(!undoHistory.atSavedState());
}
