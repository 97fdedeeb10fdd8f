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

// One walk: the matches before the starting line are counted, and the first and last match on
// either side of it kept, so that every direction and the count come from the same pass.
LineSearch::Found LineSearch::find(LineIndex from, Direction direction) const {
    int32_t count = 0;
    int32_t before = 0; // matches before the starting line
    bool passed = from == 0;
    bool fromMatches = false;
    LineIndex first = 0, last = 0, lastBefore = 0, firstAfter = 0;
    if (!empty()) {
        forEachDisplayedLine([&](LineIndex lt) {
            const bool isFrom = lt == from;
            if (!matches(lt)) {
                passed = passed || isFrom;
                return;
            }
            ++count;
            if (first == 0)
                first = lt;
            last = lt;
            if (isFrom) {
                passed = true;
                fromMatches = true;
            } else if (!passed) {
                ++before;
                lastBefore = lt;
            } else if (firstAfter == 0) {
                firstAfter = lt;
            }
        });
    }
    if (count == 0)
        return {};
    if (!passed) {
        // The starting line is not displayed: every match counts as after it.
        firstAfter = first;
        lastBefore = 0;
        before = 0;
    }
    switch (direction) {
    case Direction::Here:
        if (fromMatches)
            return {from, before + 1, count, false};
        [[fallthrough]];
    case Direction::Next:
        if (firstAfter != 0)
            return {firstAfter, before + (fromMatches ? 2 : 1), count, false};
        return {first, 1, count, true};
    case Direction::Previous:
        if (lastBefore != 0)
            return {lastBefore, before, count, false};
        return {last, count, count, true};
    }
    return {};
}
