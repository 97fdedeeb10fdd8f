#include "merge/views/LineSearch.h"

#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/toolkit/LineColumns.h"

#include <QLatin1StringView>
#include <QStringDecoder>

#include <algorithm>

namespace {
bool holdsCapital(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isUpper(); });
}

LineColumns textOf(LineIndex lt) {
    return LineColumns(pchLine[lt], LineSpan(lt), uoUserOptions.cbTab);
}

// True when each byte of the text is one character as drawn: ASCII, or drawn as Latin-1.
bool oneByte(const LineColumns& text) {
    return !text.utf8() || std::all_of(text.first(), text.last(), [](char c) { return c >= 0; });
}

QLatin1StringView oneByteText(const LineColumns& text) {
    return QLatin1StringView(text.first(), text.last() - text.first());
}

// Calls visit(lt) for every displayed line of the file shown, in display order.
template <typename Visit> void forEachDisplayedLine(Visit visit) {
    if (!fTablesValid)
        return;
    if (file != COMPOSITE) {
        const LineIndex first = FirstLineOf(file);
        for (LineIndex lt = first; lt < first + lNumLines[file]; ++lt)
            visit(lt);
        return;
    }
    for (LineIndex lt = FirstDisplayedLine(); lt != 0; lt = RelLine(lt, 1))
        visit(lt);
}
} // namespace

LineSearch::LineSearch(const QString& text)
    : text_(text), cs_(holdsCapital(text) ? Qt::CaseSensitive : Qt::CaseInsensitive) {}

// Text of one byte per character is searched where it lies; valid UTF-8 with other characters is
// decoded into a buffer that keeps its capacity from line to line. A byte order mark after the
// first stays a character, as the view draws it.
qsizetype LineSearch::indexIn(LineIndex lt, qsizetype from, bool* decoded) const {
    const LineColumns text = textOf(lt);
    *decoded = !oneByte(text);
    if (!*decoded)
        return oneByteText(text).indexOf(text_, from, cs_);
    const QByteArrayView bytes(text.first(), text.last() - text.first());
    buffer_.resize(bytes.size());
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QChar* end = utf8.appendToBuffer(buffer_.data(), bytes);
    buffer_.resize(end - buffer_.constData());
    return QStringView(buffer_).indexOf(text_, from, cs_);
}

bool LineSearch::matches(LineIndex lt) const {
    bool decoded = false;
    return !empty() && indexIn(lt, 0, &decoded) >= 0;
}

// Columns follow the characters: a tab takes cbTab columns, any other character one, and in
// decoded text a character outside the basic plane is two code units but one column. Example, tab
// 4, "a<TAB>bc" searched for "bc": characters 2-3 are columns 6-7, the span [6, 8).
std::vector<LineSearch::Span> LineSearch::occurrences(LineIndex lt) const {
    std::vector<Span> spans;
    if (empty())
        return spans;
    bool decoded = false;
    qsizetype at = indexIn(lt, 0, &decoded);
    if (at < 0)
        return spans;
    const LineColumns text = textOf(lt);
    const int64_t tab = std::max<int64_t>(uoUserOptions.cbTab, 0);
    auto unit = [&](qsizetype k) -> char16_t {
        return decoded ? buffer_.at(k).unicode() : static_cast<unsigned char>(text.first()[k]);
    };
    qsizetype k = 0;
    int64_t column = 1;
    auto advanceTo = [&](qsizetype target) {
        for (; k < target; ++k) {
            const char16_t c = unit(k);
            if (!QChar::isLowSurrogate(c))
                column += c == u'\t' ? tab : 1;
        }
    };
    while (at >= 0) {
        advanceTo(at);
        const int64_t first = column;
        advanceTo(at + text_.size());
        spans.push_back({first, column});
        at = decoded ? QStringView(buffer_).indexOf(text_, k, cs_)
                     : oneByteText(text).indexOf(text_, k, cs_);
    }
    return spans;
}

LineSearch::Source LineSearch::currentSource() {
    Source source;
    source.file = file;
    source.showExcluded = uoUserOptions.fShowExcludedLines != 0;
    source.lineTable = pchLine;
    source.freeIndex = ltFreeIndex;
    for (int k = 0; k < 3; ++k)
        source.lines[k] = lNumLines[k];
    source.excluded = lExcluded;
    return source;
}

void LineSearch::setText(const QString& text) {
    const bool narrows = found_ && !empty() && text.contains(text_) && source_ == currentSource();
    text_ = text;
    cs_ = holdsCapital(text) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (!narrows) {
        linesChanged();
        return;
    }
    // A line that holds the longer text holds the shorter one, in either case rule: the matches
    // are among the last ones, in the same order.
    size_t kept = 0;
    for (const LineIndex lt : hits_) {
        if (matches(lt)) {
            hits_[kept++] = lt;
            place_[lt] = static_cast<int32_t>(kept);
        } else {
            place_[lt] = 0;
        }
    }
    hits_.resize(kept);
}

void LineSearch::linesChanged() {
    found_ = false;
}

void LineSearch::findMatches() const {
    const Source now = currentSource();
    if (found_ && source_ == now)
        return;
    hits_.clear();
    place_.assign(static_cast<size_t>(std::max<LineIndex>(ltFreeIndex, 1)), 0);
    if (!empty()) {
        forEachDisplayedLine([&](LineIndex lt) {
            if (matches(lt)) {
                hits_.push_back(lt);
                place_[lt] = static_cast<int32_t>(hits_.size());
            }
        });
    }
    source_ = now;
    found_ = true;
}

namespace {
// The displayed line next to `lt` (step 1) or before it (-1) in the file shown; 0 past either end.
LineIndex step(LineIndex lt, int32_t direction) {
    if (file == COMPOSITE)
        return RelLine(lt, direction);
    const LineIndex first = FirstLineOf(file);
    const LineIndex next = lt + direction;
    return next >= first && next < first + lNumLines[file] ? next : 0;
}
} // namespace

// The walk goes both ways at once and stops at the nearer match: the one before gives its own
// place, the one after its place less one; an end reached first settles it too.
int32_t LineSearch::matchesBefore(LineIndex from) const {
    LineIndex back = from, ahead = from;
    for (;;) {
        back = step(back, -1);
        if (back == 0)
            return 0;
        if (place_[back] != 0)
            return place_[back];
        ahead = step(ahead, 1);
        if (ahead == 0)
            return static_cast<int32_t>(hits_.size());
        if (place_[ahead] != 0)
            return place_[ahead] - 1;
    }
}

LineSearch::Found LineSearch::find(LineIndex from, Direction direction) const {
    if (empty() || !fTablesValid)
        return {};
    findMatches();
    const auto count = static_cast<int32_t>(hits_.size());
    if (count == 0)
        return {};
    // A starting line that is not displayed counts as before the first line.
    const bool displayed = IsDisplayedLine(from);
    const int32_t place = displayed ? place_[from] : 0;
    const int32_t before = place != 0 ? place - 1 : displayed ? matchesBefore(from) : 0;
    auto at = [&](int32_t ordinal, bool wrapped) {
        return Found{hits_[static_cast<size_t>(ordinal - 1)], ordinal, count, wrapped};
    };
    switch (direction) {
    case Direction::Here:
        if (place != 0)
            return at(place, false);
        [[fallthrough]];
    case Direction::Next: {
        const int32_t next = before + (place != 0 ? 2 : 1);
        return next <= count ? at(next, false) : at(1, true);
    }
    case Direction::Previous:
        return before > 0 ? at(before, false) : at(count, true);
    }
    return {};
}
