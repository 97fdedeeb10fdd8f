// Finding a text in the file shown, as the user sees it: the displayed lines only (hidden
// excluded lines are passed over), each line's text decoded as the text view draws it (UTF-8 when
// its bytes are valid UTF-8, else Latin-1; a byte order mark and the line end are not text).
// The search ignores case unless the text holds a capital letter ("main" finds "Main", "Main"
// does not find "main").
//
// A match is a line: the marker stands on lines, so a line holding the text twice is one match.
// Matches are counted in display order, 1 for the first displayed line that holds the text.
//
// Example: displayed lines "alpha", "beta", "Alpha", "gamma", searched for "alpha" from the
// current line "beta": Here finds "Alpha", match 2 of 2; Next from there wraps round to "alpha",
// match 1 of 2.
//
// The matching lines are found once and kept, in display order with each line's place, so that a
// search from another line costs no text search. They are kept until linesChanged() says the
// displayed lines or their texts changed, and found again when the file shown, the tables or the
// count of lines differ from those they were found in. A text that holds the last one (a key typed
// at the end of the find field) is searched for in the last one's matching lines only.
#pragma once
#include "merge/engine/LineTables.h"

#include <QString>

#include <cstdint>
#include <vector>

class LineSearch {
  public:
    // Where the search goes from its starting line.
    enum class Direction {
        Here,     // the starting line when it matches, else the next match after it
        Next,     // the next match after the starting line
        Previous, // the last match before the starting line
    };

    // What a search found. `line` is 0 when no displayed line holds the text (then `ordinal` is 0
    // too); `wrapped` says the search went past an end of the file and came round from the other.
    struct Found {
        LineIndex line = 0;
        int32_t ordinal = 0; // 1-based place of `line` among the matches
        int32_t count = 0;   // matching displayed lines
        bool wrapped = false;
    };

    // Text columns [first, end) of one occurrence, 1-based as LineColumns counts them.
    struct Span {
        int64_t first;
        int64_t end;
    };

    explicit LineSearch(const QString& text = QString());

    // Searches for `text` from now on; when it holds the current text, only the lines that match
    // the current text are searched again.
    void setText(const QString& text);
    // The displayed lines of the file shown or their texts changed: the matches are found again.
    void linesChanged();

    const QString& text() const { return text_; }
    bool empty() const { return text_.isEmpty(); }
    // True when the text holds a capital letter, so that case counts.
    bool caseSensitive() const { return cs_ == Qt::CaseSensitive; }

    // True when line `lt`'s text, as drawn, holds the search text. An empty search matches
    // nothing.
    bool matches(LineIndex lt) const;
    // The columns every occurrence in line `lt` takes, left to right, not overlapping; a tab
    // counts uoUserOptions.cbTab columns.
    std::vector<Span> occurrences(LineIndex lt) const;

    // Searches the displayed lines of the file shown from line `from` (0 or a line not displayed:
    // before the first line) in `direction`, round the ends, and counts every match. With the
    // matches kept, it walks the displayed lines from `from` to the nearest match only.
    Found find(LineIndex from, Direction direction) const;

  private:
    // What the matches were found in; any difference finds them again.
    struct Source {
        FileNumber file = COMPOSITE;
        bool showExcluded = false;
        char** lineTable = nullptr;
        LineIndex freeIndex = 0;
        int32_t lines[3] = {0, 0, 0};
        int32_t excluded = 0;
        bool operator==(const Source&) const = default;
    };
    static Source currentSource();
    // The matches for the displayed lines as they are now, found when not kept.
    void findMatches() const;
    // The matches among the displayed lines before `from`, a displayed line that does not match.
    int32_t matchesBefore(LineIndex from) const;

    // The position in the line's decoded text of the first occurrence at or after `from`, or -1;
    // the decoded text is left in buffer_ for lines that needed decoding.
    qsizetype indexIn(LineIndex lt, qsizetype from, bool* decoded) const;

    QString text_;
    Qt::CaseSensitivity cs_;
    mutable QString buffer_;              // a UTF-8 line decoded, reused from line to line
    mutable bool found_ = false;          // the matches below are kept
    mutable Source source_;               // what they were found in
    mutable std::vector<LineIndex> hits_; // the matching displayed lines in display order
    mutable std::vector<int32_t> place_;  // by line index: 1-based place in hits_, 0: no match
};
