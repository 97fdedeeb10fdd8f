/*
 * Tracks which conflict each composite line belongs to and which conflicts are still open. `start`
 * must size the line array before `add` writes into it. Afterwards `resolve` and `reopen` flip a
 * conflict's flag and move `left_` with it, so the count always equals the number of zero flags.
 */
#include "merge/composite/Conflicts.h"

#include "merge/toolkit/StringTable.h"

ConflictTable conflicts;

namespace {
constexpr int STR_ONE_CONFLICT = 183;
constexpr int STR_CONFLICTS = 184;
} // namespace

void ConflictTable::clear() {
    lineConflict_ = {};
    resolved_ = {};
    left_ = 0;
}

void ConflictTable::start(LineIndex lastLine) {
    clear();
    lineConflict_.assign(static_cast<size_t>(lastLine) + 1, 0);
}

int32_t ConflictTable::add(LineIndex lt, bool continues) {
    // The first line added opens conflict 1 even when `continues` is set, as there is none to
    // extend.
    if (!continues || resolved_.empty()) {
        resolved_.push_back(0);
        ++left_;
    }
    lineConflict_[static_cast<size_t>(lt)] = count();
    return count();
}

int32_t ConflictTable::conflictOf(LineIndex lt) const {
    // Lines created after `start` have indexes past the array, hence the bound.
    return lt > 0 && static_cast<size_t>(lt) < lineConflict_.size()
               ? lineConflict_[static_cast<size_t>(lt)]
               : 0;
}

bool ConflictTable::isOpenConflict(int32_t conflict) const {
    return conflict > 0 && conflict <= count() && !resolved_[static_cast<size_t>(conflict - 1)];
}

bool ConflictTable::isOpen(LineIndex lt) const {
    return isOpenConflict(conflictOf(lt));
}

bool ConflictTable::resolve(int32_t conflict) {
    // Number 0 and closed conflicts stop here, so several changed lines of one conflict lower
    // `left_` once.
    if (!isOpenConflict(conflict))
        return false;
    resolved_[static_cast<size_t>(conflict - 1)] = 1;
    --left_;
    return true;
}

bool ConflictTable::reopen(int32_t conflict) {
    // The range is tested separately because `isOpenConflict` is also false for numbers that don't
    // exist.
    if (conflict <= 0 || conflict > count() || isOpenConflict(conflict))
        return false;
    resolved_[static_cast<size_t>(conflict - 1)] = 0;
    ++left_;
    return true;
}

std::string TitleWithConflicts(const std::string& title, int32_t left) {
    if (left <= 0)
        return title;
    const std::string count = left == 1 ? LoadString(STR_ONE_CONFLICT)
                                        : FormatString(STR_CONFLICTS, std::to_string(left));
    // "Composite (EDITED)" becomes "Composite (EDITED, 2 conflicts)".
    if (!title.empty() && title.back() == ')')
        return title.substr(0, title.size() - 1) + ", " + count + ")";
    return title + " (" + count + ")";
}
