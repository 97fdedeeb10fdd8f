/*
 * Picks the message number for a line and the line numbers to insert in it. The background role
 * gives the main case, the foreground role tells lines without a match from moved ones, and an
 * open conflict is added on top. Table indexes run through file A and then file B, so a B line's
 * own number is its index less file A's line count.
 */
#include "merge/views/InfoMessage.h"

#include "merge/composite/Conflicts.h"
#include "merge/engine/ChangedLines.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"

namespace {
constexpr int MSG_PASTED = 9;
constexpr int MSG_A_MATCHES_B = 10;
constexpr int MSG_B_MATCHES_A = 11;
constexpr int MSG_A_UNIQUE = 12;
constexpr int MSG_B_UNIQUE = 13;
constexpr int MSG_A_MOVED = 14;
constexpr int MSG_B_MOVED = 15;
constexpr int MSG_A_CHANGED = 18;
constexpr int MSG_B_CHANGED = 19;
constexpr int MSG_A_HAS_NO_LINES = 20;
constexpr int MSG_B_HAS_NO_LINES = 21;
constexpr int MSG_A_UNIQUE_B_EMPTY = 22;
constexpr int MSG_B_UNIQUE_A_EMPTY = 23;
constexpr int MSG_NEITHER_HAS_LINES = 24;

std::string Number(int32_t n) {
    return std::to_string(n);
}
} // namespace

namespace {
InfoMessage describeLine(LineIndex lt) {
    const int32_t nA = lNumLines[FILE_A];
    const bool unmatchedFg = usLineCol[lt] == ROLE_UNMATCHED;
    // The partner is read only where a message names it: added lines have no entry.
    auto partner = [lt] { return ltLinePair[lt]; };
    auto bNumber = [lt, nA, &partner] { return lt > nA ? lt - nA : partner() - nA; };
    // The line a unique line is changed from, when differences inside lines are shown.
    auto changedFrom = [lt] {
        // 0 is no line's index, so it stands for "not changed" and the callers fall through to the
        // unique messages.
        const ChangedLine* changed = fShowInnerDifferences ? FindChangedLine(lt) : nullptr;
        return changed ? changed->partner : 0;
    };

    switch (usBackCol[lt]) {
    case ROLE_BACK_MATCHED:
        // Tested before the messages below, because those call partner().
        if (unmatchedFg)
            return {MSG_PASTED, {}};
        // In this view lt is a B line, so its partner is already an A number and needs no offset.
        if (file == FILE_B)
            return {MSG_B_MATCHES_A, {Number(bNumber()), Number(partner())}};
        return {MSG_A_MATCHES_B, {Number(lt), Number(bNumber())}};
    case ROLE_BACK_A:
        if (const LineIndex from = unmatchedFg ? changedFrom() : 0)
            return {MSG_A_CHANGED, {Number(lt), Number(from - nA)}};
        if (unmatchedFg)
            return {lNumLines[FILE_B] == 0 ? MSG_A_UNIQUE_B_EMPTY : MSG_A_UNIQUE, {Number(lt)}};
        return {MSG_A_MOVED, {Number(lt), Number(partner() - nA)}};
    default:
        if (const LineIndex from = unmatchedFg ? changedFrom() : 0)
            return {MSG_B_CHANGED, {Number(bNumber()), Number(from)}};
        if (unmatchedFg)
            return {nA == 0 ? MSG_B_UNIQUE_A_EMPTY : MSG_B_UNIQUE, {Number(bNumber())}};
        return {MSG_B_MOVED, {Number(bNumber()), Number(partner())}};
    }
}
} // namespace

InfoMessage ChooseInfoMessage(LineIndex lt) {
    // 0 means no line and must not reach the table lookups.
    if (lt == 0)
        return {};
    InfoMessage message = describeLine(lt);
    if (conflicts.isOpen(lt)) {
        message.conflict = conflicts.conflictOf(lt);
        message.conflicts = conflicts.count();
    }
    return message;
}

InfoMessage NoLineMessage() {
    switch (file) {
    case FILE_A:
        return lNumLines[FILE_A] == 0 ? InfoMessage{MSG_A_HAS_NO_LINES, {}} : InfoMessage{};
    case FILE_B:
        return lNumLines[FILE_B] == 0 ? InfoMessage{MSG_B_HAS_NO_LINES, {}} : InfoMessage{};
    case COMPOSITE:
        break;
    }
    // The composite counts as empty only when both files are; otherwise the default message is
    // returned.
    return lTotalLines == 0 ? InfoMessage{MSG_NEITHER_HAS_LINES, {}} : InfoMessage{};
}
