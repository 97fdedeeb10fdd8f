// libFuzzer target for the comparison: builds the line tables from two files and an options record
// taken from the input, and checks the tables (and the changed lines after the build) after every
// step (support/TableInvariants.h).
//
// Input encoding:
//   byte 0   option bits: 0x01 ignore leading blanks, 0x02 ignore trailing blanks, 0x04 ignore all
//            blanks, 0x08 case-sensitive, 0x10 interleave unique lines; 0x20 adds 2 to the
//            leading-blanks field (the stored value 2 or 3 must leave the option off); 0x40 reads
//            file A from /dev/null, 0x80 file B (their bytes in the input are then left out)
//   byte 1   tab width (cbTab) as a signed byte; 127 stands for INT32_MAX, -128 for INT32_MIN
//   then     file A's bytes, the separator "<<B>>", file B's bytes
// Without a separator file B is empty. An empty file, /dev/null and a file that starts with a
// Ctrl-Z have no lines. A second separator ends file B; the bytes after it are the
// steps on the composite, one after another, each at least four bytes (missing bytes count as 0):
//   byte 0   bits 0-4 the operation (modulo 20): 0-3 include block, line, file A, file B;
//            4-7 exclude block, line, file A, file B; 8, 9 toggle block, line; 10-12 mark block,
//            line, all; 13-15 unmark block, line, all; 16 add lines; 17 edit (replace) a line;
//            18 undo; 19 redo.
//            Bit 5 shows excluded lines (otherwise they are hidden) during this step.
//   bytes 1, 2   the current line's displayed position: 1 + (byte 1 * 256 + byte 2) modulo the
//                number of displayed lines (no current line when none is displayed)
//   byte 3   how many rows below the view's top the current line stands, modulo its position
//   add and edit only: one byte of length (low 3 bits), then that many bytes of text; in an
//            edited line's text a CR, LF or NUL is read as a blank (the edit field holds none).
// Shorter inputs count as all zero options and empty files.
#include "fuzz/ScratchDirectory.h"
#include "merge/composite/NewLines.h"
#include "merge/composite/UndoHistory.h"
#include "merge/engine/MergeEngine.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/toolkit/CommandIds.h"
#include "support/TableInvariants.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {
constexpr std::string_view kSeparator = "<<B>>";

struct FuzzInput {
    userOptions options = DefaultUserOptions();
    std::string_view fileA, fileB, steps;
    bool nullA = false, nullB = false; // the file is /dev/null
};

FuzzInput Decode(const uint8_t* data, size_t size) {
    FuzzInput input;
    const uint8_t bits = size > 0 ? data[0] : 0;
    const auto tab = static_cast<int8_t>(size > 1 ? data[1] : 0);
    userOptions& o = input.options;
    o.fIgnoreLeadingBlanks = static_cast<uint16_t>((bits & 0x01) + ((bits & 0x20) ? 2 : 0));
    o.fIgnoreTrailingBlanks = (bits >> 1) & 1;
    o.fIgnoreAllBlanks = (bits >> 2) & 1;
    o.fCaseSensitive = (bits >> 3) & 1;
    o.fInterleaveUniqueLines = (bits >> 4) & 1;
    o.cbTab = tab == 127    ? std::numeric_limits<int32_t>::max()
              : tab == -128 ? std::numeric_limits<int32_t>::min()
                            : tab;

    std::string_view rest(reinterpret_cast<const char*>(data), size);
    rest.remove_prefix(std::min<size_t>(size, 2));
    size_t at = rest.find(kSeparator);
    input.fileA = rest.substr(0, at);
    if (at == std::string_view::npos)
        return input;
    rest.remove_prefix(at + kSeparator.size());
    at = rest.find(kSeparator);
    input.fileB = rest.substr(0, at);
    if (at != std::string_view::npos)
        input.steps = rest.substr(at + kSeparator.size());
    input.nullA = (bits & 0x40) != 0;
    input.nullB = (bits & 0x80) != 0;
    if (input.nullA)
        input.fileA = {};
    if (input.nullB)
        input.fileB = {};
    return input;
}

// Lines of a file's text for the comparison: up to the first Ctrl-Z, each ending after a line
// feed or at that Ctrl-Z.
int64_t CountLines(std::string_view text) {
    text = text.substr(0, text.find(CTRL_Z));
    int64_t lines = 0;
    for (size_t at = 0; at < text.size(); ++lines) {
        size_t lf = text.find('\n', at);
        at = lf == std::string_view::npos ? text.size() : lf + 1;
    }
    return lines;
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "comparison fuzzer: %s\n", what.c_str());
    std::abort();
}

void Check(const char* step, const std::string& problem) {
    if (!problem.empty())
        Fail(std::string(step) + ": " + problem);
}

// The two input files live in a directory of their own under TMPDIR for the whole run.
class Files {
  public:
    // Writes the input file `which` and names it in files[], or names /dev/null when `null`.
    void Write(FileNumber which, std::string_view bytes, bool null) const {
        files[which] = null ? "/dev/null" : dir_.path() + (which == FILE_A ? "/a.txt" : "/b.txt");
        if (null)
            return;
        FILE* out = std::fopen(files[which].c_str(), "wb");
        if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
            std::fclose(out) != 0)
            Fail("cannot write " + files[which]);
    }

  private:
    ScratchDirectory dir_;
};

// --- Steps on the composite ---------------------------------------------------------------------
//
// The fuzzer keeps its own account of the composite, kept apart from the engine's code: each
// line's stored bytes up to its LF or its first Ctrl-Z, by line index (from the input files and the
// texts it inserted), and the order of the composite list (taken once after the build, then changed
// only by its own adds and edits). After each step the engine's list, flags, copied and saved
// bytes must agree with it.

constexpr int kOperations = 20;
constexpr int kMaxSteps = 256;
constexpr int kAddLines = 16;
constexpr int kEditLine = 17;
constexpr int kUndo = 18;
constexpr int kRedo = 19;
constexpr int kCommands[] = {
    MID_INCLUDE_BLOCK, MID_INCLUDE_LINE, MID_INCLUDE_FILEA, MID_INCLUDE_FILEB,
    MID_EXCLUDE_BLOCK, MID_EXCLUDE_LINE, MID_EXCLUDE_FILEA, MID_EXCLUDE_FILEB,
    MID_TOGGLE_BLOCK,  MID_TOGGLE_LINE,  MID_MARK_BLOCK,    MID_MARK_LINE,
    MID_MARK_ALL,      MID_UNMARK_BLOCK, MID_UNMARK_LINE,   MID_UNMARK_ALL};

struct Step {
    int operation = 0;
    bool showExcluded = false;
    uint32_t position = 0;
    uint32_t rowsAbove = 0;
    std::string text;
};

// Reads the next step from `in`; false when no bytes are left.
bool NextStep(std::string_view& in, Step& step) {
    if (in.empty())
        return false;
    auto next = [&in]() -> uint8_t {
        if (in.empty())
            return 0;
        const auto byte = static_cast<uint8_t>(in.front());
        in.remove_prefix(1);
        return byte;
    };
    const uint8_t op = next();
    step.operation = (op & 0x1F) % kOperations;
    step.showExcluded = (op & 0x20) != 0;
    step.position = static_cast<uint32_t>(next()) << 8;
    step.position |= next();
    step.rowsAbove = next();
    step.text.clear();
    if (step.operation == kAddLines || step.operation == kEditLine) {
        const size_t length = std::min<size_t>(next() & 7, in.size());
        for (char c : in.substr(0, length)) {
            const bool refused =
                step.operation == kEditLine && (c == '\r' || c == '\n' || c == '\0');
            step.text += refused ? ' ' : c;
        }
        in.remove_prefix(length);
    }
    return true;
}

// Each file's lines as stored: up to the first Ctrl-Z, each up to and including its line feed.
void AppendLines(std::string_view text, std::vector<std::string>& lines) {
    text = text.substr(0, text.find(CTRL_Z));
    while (!text.empty()) {
        const size_t lf = text.find('\n');
        const size_t length = lf == std::string_view::npos ? text.size() : lf + 1;
        lines.emplace_back(text.substr(0, length));
        text.remove_prefix(length);
    }
}

std::string WithoutCtrlZ(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), CTRL_Z), text.end());
    return text;
}

bool EndsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// One change to the composite as undo and redo must replay it: the list and the excluded bits
// by line index before and after, and for an edit the line replaced and its replacement.
struct Change {
    std::vector<LineIndex> orderBefore, orderAfter;
    std::vector<uint8_t> excludedBefore, excludedAfter;
    LineIndex replaced = 0, replacement = 0;
};

struct Model {
    std::vector<std::string> text; // stored bytes by line index
    std::vector<LineIndex> order;  // the composite list
    std::vector<Change> changes;   // the history: changes[0, done) are done, the rest undone
    size_t done = 0;
    std::vector<uint8_t> keptMark; // marked bits of lines an undo or redo took out of the list
    bool endsWithCtrlZ = false;    // file A or B held a Ctrl-Z

    // The line end that new lines after `ltPrev` take: that of the nearest line at or before it
    // in the list that has one, else LF.
    std::string_view lineEndAfter(LineIndex ltPrev) const {
        auto at = ltPrev == 0 ? order.begin() : std::find(order.begin(), order.end(), ltPrev) + 1;
        while (at != order.begin()) {
            const std::string& line = text[static_cast<size_t>(*--at)];
            if (EndsWith(line, "\n"))
                return EndsWith(line, "\r\n") ? "\r\n" : "\n";
        }
        return "\n";
    }

    bool hidden(LineIndex lt, bool showExcluded) const {
        return !showExcluded && (fFlag[lt] & FLAG_EXCLUDED);
    }
    std::vector<LineIndex> displayed(bool showExcluded) const {
        std::vector<LineIndex> lines;
        for (LineIndex lt : order)
            if (!hidden(lt, showExcluded))
                lines.push_back(lt);
        return lines;
    }

    // The saved file: every line that is not excluded, a run of adjacent CRs as one CR, a line
    // without an end followed by another line given the nearest earlier line end (else LF),
    // and one Ctrl-Z after the last line when file A or B held one.
    std::string saved() const {
        std::string out;
        std::string_view lastEnd = "\n";
        bool openLine = false;
        for (LineIndex lt : order) {
            if (fFlag[lt] & FLAG_EXCLUDED)
                continue;
            if (openLine)
                out += lastEnd;
            std::string line;
            for (char c : text[lt])
                if (c != '\r' || line.empty() || line.back() != '\r')
                    line += c;
            openLine = !EndsWith(line, "\n");
            if (!openLine)
                lastEnd = EndsWith(line, "\r\n") ? "\r\n" : "\n";
            out += line;
        }
        if (endsWithCtrlZ)
            out += CTRL_Z;
        return out;
    }

    // What Copy takes: every marked line that is displayed, as stored, a line without an end
    // followed by another copied line given the nearest earlier copied line end (else LF).
    std::string copied(bool showExcluded) const {
        std::string out;
        std::string_view lastEnd = "\n";
        bool openLine = false;
        for (LineIndex lt : order) {
            if (!(fFlag[lt] & FLAG_MARKED) || hidden(lt, showExcluded))
                continue;
            if (openLine)
                out += lastEnd;
            openLine = !EndsWith(text[lt], "\n");
            if (!openLine)
                lastEnd = EndsWith(text[lt], "\r\n") ? "\r\n" : "\n";
            out += text[lt];
        }
        return out;
    }
};

std::string Describe(const char* what, LineIndex lt, int got, int expected) {
    return std::string(what) + " of line " + std::to_string(lt) + " is " + std::to_string(got) +
           ", expected " + std::to_string(expected);
}

// The displayed lines next to position `at` of `shown` with the background role of that line.
std::vector<LineIndex> BlockAround(const std::vector<LineIndex>& shown, size_t at) {
    const int16_t role = usBackCol[shown[at]];
    size_t first = at, last = at;
    while (first > 0 && usBackCol[shown[first - 1]] == role)
        --first;
    while (last + 1 < shown.size() && usBackCol[shown[last + 1]] == role)
        ++last;
    return {shown.begin() + static_cast<std::ptrdiff_t>(first),
            shown.begin() + static_cast<std::ptrdiff_t>(last) + 1};
}

std::vector<uint8_t> ExcludedBits(size_t lines) {
    std::vector<uint8_t> bits(lines);
    for (size_t lt = 1; lt < lines && lt < static_cast<size_t>(ltFreeIndex); ++lt)
        bits[lt] = fFlag[lt] & FLAG_EXCLUDED;
    return bits;
}

// The bits of the lines in `order` only.
std::vector<uint8_t> ExcludedOf(const std::vector<uint8_t>& bits,
                                const std::vector<LineIndex>& order) {
    std::vector<uint8_t> kept(bits.size());
    for (LineIndex lt : order)
        kept[static_cast<size_t>(lt)] = bits[static_cast<size_t>(lt)];
    return kept;
}

// Undo (redo false) or redo in the model: the list and the excluded bits become those on the
// other side of the change; marks stay where they are. A line that leaves the list keeps its
// mark for a redo that brings it back; an edited line and its replacement hand theirs over.
// Fills `expected` with the flags of the lines in the new list.
void ReplayChange(Model& model, const Change& change, bool redo, std::vector<uint8_t>& expected) {
    const std::vector<LineIndex>& order = redo ? change.orderAfter : change.orderBefore;
    const std::vector<uint8_t>& excluded = redo ? change.excludedAfter : change.excludedBefore;
    const LineIndex entering = redo ? change.replacement : change.replaced;
    const LineIndex leaving = redo ? change.replaced : change.replacement;
    model.keptMark.resize(model.text.size());
    std::vector<uint8_t> inList(model.text.size());
    for (LineIndex lt : model.order)
        inList[static_cast<size_t>(lt)] = 1;
    std::vector<uint8_t> inNew(model.text.size());
    for (LineIndex lt : order)
        inNew[static_cast<size_t>(lt)] = 1;
    for (LineIndex lt : model.order)
        if (!inNew[static_cast<size_t>(lt)])
            model.keptMark[static_cast<size_t>(lt)] = fFlag[lt] & FLAG_MARKED;
    for (LineIndex lt : order) {
        const auto at = static_cast<size_t>(lt);
        uint8_t mark = inList[at]                       ? fFlag[lt] & FLAG_MARKED
                       : lt == entering && leaving != 0 ? fFlag[leaving] & FLAG_MARKED
                                                        : model.keptMark[at];
        expected[at] = static_cast<uint8_t>(excluded[at] | mark);
    }
    model.order = order;
}

// Runs one step and returns the first way the engine disagrees with the model, or "".
std::string RunStep(MergeEngine& engine, Model& model, const Step& step) {
    uoUserOptions.fShowExcludedLines = step.showExcluded;
    file = COMPOSITE;
    const std::vector<LineIndex> shown = model.displayed(step.showExcluded);
    LineIndex current = 0;
    int32_t rowsAbove = 0;
    size_t at = 0;
    if (shown.empty()) {
        ltViewTopLine = 0;
        lViewTopRow = lViewCursorRow = 1;
    } else {
        at = step.position % shown.size();
        rowsAbove = static_cast<int32_t>(step.rowsAbove % (at + 1));
        current = shown[at];
        ltViewTopLine = shown[at - static_cast<size_t>(rowsAbove)];
        lViewCursorRow = static_cast<int32_t>(at) + 1;
        lViewTopRow = lViewCursorRow - rowsAbove;
    }
    std::vector<uint8_t> expected(fFlag, fFlag + ltFreeIndex);
    const int32_t excludedBefore = lExcluded;
    const bool changedBefore = fCompositeChanged;
    Change change;
    change.orderBefore = model.order;
    change.excludedBefore = ExcludedBits(model.text.size());

    if (step.operation == kUndo || step.operation == kRedo) {
        const bool redo = step.operation == kRedo;
        const bool possible = redo ? model.done < model.changes.size() : model.done > 0;
        if (possible) {
            const Change& replayed = model.changes[redo ? model.done++ : --model.done];
            ReplayChange(model, replayed, redo, expected);
        }
        const LineIndex focus = redo ? engine.Redo() : engine.Undo();
        if (!possible && focus != 0)
            return "nothing to undo or redo, but the change reached line " + std::to_string(focus);
        if (possible && (focus == 0) != model.order.empty())
            return "the change reached line " + std::to_string(focus);
        if (focus != 0 &&
            std::find(model.order.begin(), model.order.end(), focus) == model.order.end())
            return "the change reached line " + std::to_string(focus) + ", not in the list";
        if (ltViewTopLine != 0 &&
            std::find(model.order.begin(), model.order.end(), ltViewTopLine) == model.order.end())
            return "the view's top line " + std::to_string(ltViewTopLine) + " is not in the list";
        if (fCompositeChanged != (model.done != 0))
            return std::string("after ") + (redo ? "redo" : "undo") + " to step " +
                   std::to_string(model.done) + " the composite is " +
                   (fCompositeChanged ? "" : "not ") + "marked as changed";
    } else if (step.operation < 10) {
        const int cmd = kCommands[step.operation];
        const Scope scope =
            cmd == MID_INCLUDE_BLOCK || cmd == MID_EXCLUDE_BLOCK || cmd == MID_TOGGLE_BLOCK
                ? SCOPE_BLOCK
            : cmd == MID_INCLUDE_LINE || cmd == MID_EXCLUDE_LINE || cmd == MID_TOGGLE_LINE
                ? SCOPE_LINE
                : SCOPE_FILE;
        if (current != 0) {
            const bool exclude = cmd >= MID_EXCLUDE_BLOCK && cmd <= MID_EXCLUDE_FILEB ? true
                                 : cmd >= MID_TOGGLE_BLOCK ? (fFlag[current] & FLAG_EXCLUDED) == 0
                                                           : false;
            std::vector<LineIndex> changed;
            if (scope == SCOPE_LINE)
                changed = {current};
            else if (scope == SCOPE_BLOCK)
                changed = BlockAround(shown, at);
            else {
                const bool fileA = cmd == MID_INCLUDE_FILEA || cmd == MID_EXCLUDE_FILEA;
                for (LineIndex lt : model.order)
                    if (usBackCol[lt] == (fileA ? ROLE_BACK_A : ROLE_BACK_B))
                        changed.push_back(lt);
            }
            for (LineIndex lt : changed)
                expected[lt] = static_cast<uint8_t>((expected[lt] & ~FLAG_EXCLUDED) |
                                                    (exclude ? FLAG_EXCLUDED : 0));
        }
        engine.IncludeExclude(current, cmd, scope);
        if (lExcluded != excludedBefore && !fCompositeChanged)
            return "the excluded lines changed, but the composite is not marked as changed";
        if (!changedBefore && lExcluded == excludedBefore && fCompositeChanged)
            return "nothing was excluded or included, but the composite is marked as changed";
        // With excluded lines hidden a displayed line stays current, as far below the top as
        // before where there are that many lines above it.
        if (!step.showExcluded && current != 0) {
            const std::vector<LineIndex> now = model.displayed(false);
            LineIndex cursor = current;
            if (fFlag[current] & FLAG_EXCLUDED) {
                const auto from = std::find(model.order.begin(), model.order.end(), current);
                const auto after = std::find_if(from, model.order.end(), [](LineIndex lt) {
                    return (fFlag[lt] & FLAG_EXCLUDED) == 0;
                });
                const auto before =
                    std::find_if(std::make_reverse_iterator(from), model.order.rend(),
                                 [](LineIndex lt) { return (fFlag[lt] & FLAG_EXCLUDED) == 0; });
                cursor = after != model.order.end()     ? *after
                         : before != model.order.rend() ? *before
                                                        : 0;
            }
            if (cursor == 0) {
                if (ltViewTopLine != 0)
                    return "nothing is displayed, but the view's top line is " +
                           std::to_string(ltViewTopLine);
            } else {
                const auto cursorAt =
                    static_cast<int32_t>(std::find(now.begin(), now.end(), cursor) - now.begin());
                const int32_t topAt = std::max(0, cursorAt - rowsAbove);
                if (ltViewTopLine != now[static_cast<size_t>(topAt)] || lViewTopRow != topAt + 1 ||
                    lViewCursorRow != cursorAt + 1)
                    return "the view shows line " + std::to_string(ltViewTopLine) + " in row " +
                           std::to_string(lViewTopRow) + " and the cursor in row " +
                           std::to_string(lViewCursorRow) + ", expected line " +
                           std::to_string(now[static_cast<size_t>(topAt)]) + " in row " +
                           std::to_string(topAt + 1) + " and the cursor in row " +
                           std::to_string(cursorAt + 1);
            }
        }
    } else if (step.operation < kAddLines) {
        const int cmd = kCommands[step.operation];
        const bool mark = cmd == MID_MARK_BLOCK || cmd == MID_MARK_LINE || cmd == MID_MARK_ALL;
        std::vector<LineIndex> changed;
        if (cmd == MID_MARK_ALL || cmd == MID_UNMARK_ALL) {
            changed = model.order;
            engine.MarkAll(mark);
        } else if (cmd == MID_MARK_LINE || cmd == MID_UNMARK_LINE) {
            if (current != 0)
                changed = {current};
            engine.MarkLine(current, rowsAbove, mark);
        } else {
            if (current != 0)
                changed = BlockAround(shown, at);
            engine.MarkBlock(current, rowsAbove, mark);
        }
        for (LineIndex lt : changed)
            expected[lt] =
                static_cast<uint8_t>((expected[lt] & ~FLAG_MARKED) | (mark ? FLAG_MARKED : 0));
        if (lExcluded != excludedBefore || fCompositeChanged != changedBefore)
            return "marking changed the excluded count or the changed state";
    } else if (step.operation == kAddLines) {
        const LineIndex ltPrev = current;
        const std::string_view lineEnd = model.lineEndAfter(ltPrev);
        if (NewLineEnd(ltPrev) != lineEnd)
            return "new lines after line " + std::to_string(ltPrev) + " take the wrong line end";
        const bool wasEmpty = ltViewTopLine == 0;
        std::vector<LineIndex> added;
        // One line after each LF; a last line without one gets the line end. Ctrl-Z bytes are
        // left out.
        const std::string kept = WithoutCtrlZ(step.text);
        std::string_view rest = kept;
        while (!rest.empty()) {
            const size_t lf = rest.find('\n');
            std::string piece(rest.substr(0, lf == std::string_view::npos ? rest.size() : lf + 1));
            rest.remove_prefix(piece.size());
            if (lf == std::string_view::npos)
                piece += lineEnd;
            added.push_back(static_cast<LineIndex>(model.text.size()));
            model.text.push_back(piece);
            expected.push_back(0);
        }
        const auto where = ltPrev == 0
                               ? model.order.begin()
                               : std::find(model.order.begin(), model.order.end(), ltPrev) + 1;
        model.order.insert(where, added.begin(), added.end());
        if (!InsertNewLines(engine, ltPrev, step.text, lineEnd))
            return "InsertNewLines failed";
        if (!added.empty() && !fCompositeChanged)
            return "lines were added, but the composite is not marked as changed";
        if (wasEmpty && !added.empty() && ltViewTopLine != ltLineNext[0])
            return "lines were added to an empty view, but its top line is " +
                   std::to_string(ltViewTopLine);
    } else if (current != 0) {
        const std::string& old = model.text[current];
        const size_t shownLength =
            std::min(old.find_first_of(std::string_view("\r\n\0", 3)), old.size());
        const auto replacement = static_cast<LineIndex>(model.text.size());
        model.text.push_back(WithoutCtrlZ(step.text) + old.substr(shownLength));
        expected.push_back(expected[current]);
        expected[current] = 0;
        *std::find(model.order.begin(), model.order.end(), current) = replacement;
        if (!ReplaceLine(engine, current, step.text))
            return "ReplaceLine failed";
        change.replaced = current;
        change.replacement = replacement;
    }

    // A change to the list or to an excluded bit is a step of the history; it ends the steps
    // that were undone.
    if (step.operation != kUndo && step.operation != kRedo) {
        change.orderAfter = model.order;
        change.excludedAfter.resize(model.text.size());
        for (LineIndex lt : model.order)
            change.excludedAfter[static_cast<size_t>(lt)] =
                expected[static_cast<size_t>(lt)] & FLAG_EXCLUDED;
        change.excludedBefore.resize(model.text.size());
        if (change.orderAfter != change.orderBefore ||
            change.excludedAfter != ExcludedOf(change.excludedBefore, change.orderBefore)) {
            model.changes.resize(model.done);
            model.changes.push_back(std::move(change));
            model.done = model.changes.size();
        }
    }
    if (undoHistory.canUndo() != (model.done > 0) ||
        undoHistory.canRedo() != (model.done < model.changes.size()))
        return "the history can " + std::string(undoHistory.canUndo() ? "" : "not ") +
               "undo and can " + (undoHistory.canRedo() ? "" : "not ") + "redo; expected " +
               std::to_string(model.done) + " steps done of " +
               std::to_string(model.changes.size());

    if (static_cast<size_t>(ltFreeIndex) != model.text.size())
        return "ltFreeIndex is " + std::to_string(ltFreeIndex) + ", expected " +
               std::to_string(model.text.size());
    size_t place = 0;
    for (LineIndex lt = ltLineNext[0]; lt != 0 && place <= model.order.size();
         lt = ltLineNext[lt], ++place)
        if (place == model.order.size() || model.order[place] != lt)
            return "place " + std::to_string(place) + " of the composite list holds line " +
                   std::to_string(lt) + ", expected " +
                   (place < model.order.size() ? std::to_string(model.order[place]) : "its end");
    if (place != model.order.size())
        return "the composite list ends after " + std::to_string(place) + " lines, expected " +
               std::to_string(model.order.size());
    for (LineIndex lt : model.order)
        if (fFlag[lt] != expected[static_cast<size_t>(lt)])
            return Describe("the flags", lt, fFlag[lt], expected[static_cast<size_t>(lt)]);
    return {};
}

// The bytes Copy takes against the model's.
std::string CheckCopied(const Model& model) {
    std::string copied;
    for (std::string_view piece : MarkedLinePieces())
        copied += piece;
    const std::string expected = model.copied(uoUserOptions.fShowExcludedLines != 0);
    if (copied != expected)
        return "Copy takes " + std::to_string(copied.size()) + " bytes, expected " +
               std::to_string(expected.size());
    return {};
}

// The saved bytes against the model's.
std::string CheckSaved(const Model& model) {
    const std::string expected = model.saved();
    const uint64_t size = MergeEngine::FormatComposite(nullptr);
    std::string saved(size, '\0');
    if (MergeEngine::FormatComposite(saved.data()) != size)
        return "FormatComposite gives two sizes";
    if (saved == expected)
        return {};
    const size_t differ = static_cast<size_t>(
        std::mismatch(saved.begin(), saved.end(), expected.begin(), expected.end()).first -
        saved.begin());
    return "the saved composite has " + std::to_string(saved.size()) + " bytes, expected " +
           std::to_string(expected.size()) + "; they differ from byte " + std::to_string(differ);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Files directory;
    static MergeEngine engine;
    const FuzzInput input = Decode(data, size);
    uoUserOptions = input.options;
    directory.Write(FILE_A, input.fileA, input.nullA);
    directory.Write(FILE_B, input.fileB, input.nullB);

    // Step 1: build. It fails exactly for more lines than a line index numbers, and then leaves a
    // failure text. A file with no lines (empty, /dev/null, or nothing before its first Ctrl-Z) is
    // built like any other.
    const int64_t linesA = CountLines(input.fileA);
    const int64_t linesB = CountLines(input.fileB);
    const bool buildable = linesA + linesB <= kMostLines;
    fTablesValid = false;
    const int built = engine.CreateTables();
    if (built != (buildable ? 1 : 0))
        Fail("CreateTables returned " + std::to_string(built));
    if (!buildable) {
        if (pWriteLine[0] == '\0')
            Fail("a failed build left no failure text");
        engine.ReleaseMemory();
        return 0;
    }
    if (lNumLines[FILE_A] != linesA || lNumLines[FILE_B] != linesB)
        Fail("the files have " + std::to_string(linesA) + " and " + std::to_string(linesB) +
             " lines, the tables " + std::to_string(lNumLines[FILE_A]) + " and " +
             std::to_string(lNumLines[FILE_B]));
    Check("build", CheckTableInvariants());
    Check("build", CheckFreshBuild());
    Check("build", CheckChangedLines());
    fCompositeChanged = false;

    // The saved bytes of the fresh composite, then the steps, each followed by the table
    // invariants and the model's list, flags, copied and saved bytes.
    Model model;
    model.text.emplace_back();
    AppendLines(input.fileA, model.text);
    AppendLines(input.fileB, model.text);
    model.endsWithCtrlZ = input.fileA.find(CTRL_Z) != std::string_view::npos ||
                          input.fileB.find(CTRL_Z) != std::string_view::npos;
    for (LineIndex lt = ltLineNext[0]; lt != 0; lt = ltLineNext[lt])
        model.order.push_back(lt);
    Check("save", CheckSaved(model));
    std::string_view steps = input.steps;
    Step step;
    for (int n = 1; n <= kMaxSteps && NextStep(steps, step); ++n) {
        const std::string name =
            "step " + std::to_string(n) + " (operation " + std::to_string(step.operation) + ")";
        Check(name.c_str(), RunStep(engine, model, step));
        Check(name.c_str(), CheckTableInvariants());
        Check(name.c_str(), CheckSaved(model));
        Check(name.c_str(), CheckCopied(model));
    }

    engine.ReleaseMemory();
    return 0;
}
