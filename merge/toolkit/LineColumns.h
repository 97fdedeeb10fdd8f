// How the text of a line takes columns on the screen, shared by the width that sets the
// horizontal scroll range and by the rows that are drawn, which must agree column for column.
//
// A line's text is its bytes up to the first CR, LF or Ctrl-Z. A tab stands for a fixed number of
// blank columns (not a tab stop). Text that is valid UTF-8 is drawn decoded: each character takes
// one column, and a byte order mark at its start takes none. Any other text is drawn as Latin-1:
// each byte takes one column. Example, tab 4: "a<TAB>é" in UTF-8 takes 1 + 4 + 1 = 6 columns; the
// same bytes with a stray 0xFF after them take 1 + 4 + 2 + 1 = 8.
#pragma once
#include <cstdint>

// True when [first, last) is valid UTF-8 as Qt's strict decoder reads it: no overlong form, no
// surrogate, nothing above U+10FFFF, no cut or stray continuation byte.
bool IsValidUtf8(const char* first, const char* last);

// The columns of the line [pch, pch + span) when it is plain: its last byte is an LF and the
// bytes before it are ASCII without CR, LF or Ctrl-Z, so that every byte but a tab takes one
// column. -1 for any other line, which LineColumns measures. What LineColumns(pch, span,
// tab).count() gives for a plain line, in one pass of sixteen bytes at a time, where LineColumns
// makes several. Reads the line's bytes only: the line may end its buffer.
int64_t PlainColumns(const char* pch, int64_t span, int64_t tab);

class LineColumns {
  public:
    // The text starting at `pch`. `span` is the number of bytes the line may take at most (its
    // bytes up to the next line, which bounds the search for its end), or -1 when unknown.
    // `tab` is the number of columns a tab takes; less than 0 counts as 0.
    LineColumns(const char* pch, int64_t span, int64_t tab);

    bool utf8() const { return fUtf8_; }
    // First byte of the text that takes a column (past a byte order mark) and the end of the text.
    const char* first() const { return first_; }
    const char* last() const { return last_; }
    // Columns of the whole text.
    int64_t count() const { return columns_; }
    // True when every byte of the text takes exactly one column: the character at byte offset i
    // (from first()) starts at column i + 1.
    bool oneColumnPerByte() const { return fOneByte_ && (!fTabs_ || tab_ == 1); }

    // Where column `column` (1-based) lies: the first byte of the character or tab that takes it,
    // and the column that character or tab starts at (before `column` only inside a tab). At or
    // past the end: last() and count() + 1.
    struct Position {
        const char* pch;
        int64_t column;
    };
    Position at(int64_t column) const;

    // Columns the character at `pch` takes, and its bytes.
    int64_t columnsOf(const char* pch) const { return *pch == '\t' ? tab_ : 1; }
    int lengthOf(const char* pch) const;

  private:
    const char* first_;
    const char* last_;
    int64_t tab_;
    int64_t columns_ = 0;
    bool fUtf8_ = false;
    bool fOneByte_ = false; // each byte is a character: ASCII, or drawn as Latin-1
    bool fTabs_ = false;
};
