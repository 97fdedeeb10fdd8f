// The comparison operations on the program-wide line tables: reading and hashing both files,
// matching their lines, colouring matched blocks, building the composite list and the memory
// they use. MergeFrame derives from this class, so these operations are the frame's members; a
// test builds tables with a plain MergeEngine (or a subclass that records what the frame would
// be told) and no window.
#pragma once
#include "merge/engine/InputFileStream.h"
#include "merge/engine/LineTables.h"
#include "merge/engine/ThreeWay.h"
#include "merge/toolkit/StringTable.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// How far an include, exclude or toggle reaches from its starting line.
enum Scope { SCOPE_LINE, SCOPE_BLOCK, SCOPE_FILE };

// Command events that report the outcome of a table build to the frame.
constexpr int UM_FAIL = 1024;        // building failed; the failure text is in pWriteLine
constexpr int UM_TABLES_MADE = 1025; // the tables are complete

// Asks the kernel for the pages of a large block now, in one call, rather than one page fault at
// a time as the block is first written.
void PrefaultBlock(void* block, std::size_t size);
// Only asks for a large block to come in huge pages where the kernel offers them, each page still
// taken on first touch: for a block that several threads write first, each its own pages.
void AdviseHugePages(void* block, std::size_t size);

class BuildCrew;

class MergeEngine {
  public:
    MergeEngine();
    virtual ~MergeEngine();
    MergeEngine(const MergeEngine&) = delete;
    MergeEngine& operator=(const MergeEngine&) = delete;

    // --- Memory (Memory.cpp) ---
    // A new block of ulSize bytes, or null after the out-of-memory box.
    void* AllocMemory(std::size_t ulSize);
    // Resizes `address` keeping its contents; null after the out-of-memory box, the old block
    // then stays valid.
    void* ReallocMemory(void* address, std::size_t ulSize);
    // The out-of-memory box, for an action that needs more than can be had (also more lines than
    // a line index can number). A build on a thread of its own overrides it: it shows no box.
    virtual void outOfMemory();
    // Bytes of the per-line tables that the last build allocated, the tables it releases again
    // before it ends included (the text block not). Grows with the lines of the two files: a
    // pair of small files costs little.
    std::size_t TableBytes() const { return tableBytes; }
    // Releases the text blocks and every per-line array; safe when nothing was built.
    void ReleaseMemory();

    // --- Reading and hashing (ReadingAndHashing.cpp) ---
    // Opens fileName on `stream`; its length (0 for an empty file or /dev/null), or -1 with the
    // failure text in pWriteLine.
    int64_t OpenFile(const std::string& fileName, InputFileStream& stream);
    // Reading a file: fileLength bytes to pchStartMem, the stream closed, and the text made to
    // end in a Ctrl-Z (one more byte when one is appended). A text that is empty or starts with a
    // Ctrl-Z has no lines; the text ends at its first Ctrl-Z, the appended one or one before it,
    // which MeasureLines finds. A file that holds a Ctrl-Z sets fEndsWithCtrlZ: from
    // endsWithCtrlZ when it ends in one, by EndsText when the first comes earlier. Nothing here
    // touches the tables, so two files can be read side by side.
    struct ReadText {
        bool failed = false;
        bool endsWithCtrlZ = false; // the file's last byte was a Ctrl-Z
        uint64_t bytesRead = 0;
        uint32_t length = 0; // the bytes now at the start, the Ctrl-Z at their end included
        static ReadText From(InputFileStream& stream, char* pchStartMem, uint32_t fileLength);
        // The failure text, into pWriteLine; false when the read did not fail.
        bool failedFor(const std::string& fileName) const;
    };
    // Takes in that the text read up to pchRead ends at pchEnd, its first Ctrl-Z.
    static void EndsText(const char* pchEnd, const char* pchRead) {
        if (pchEnd != pchRead)
            fEndsWithCtrlZ = true;
    }
    // Number of lines of the text at pchChar, which ends at its first Ctrl-Z: exactly the lines
    // MakeHashValues stores.
    static int64_t CountLines(const char* pchChar);
    // The same count, and the columns of the widest of those lines as a view draws them
    // (LineColumns, a tab `tab` columns): what CalcMaxLength finds among them once they are
    // stored, in the same pass over the text.
    // And the text's end, its first Ctrl-Z: MeasureLines looks for it up to `pchEnd` when that is
    // given, else up to the first Ctrl-Z. `pchEnd` is a Ctrl-Z or the start of a line (just after
    // a line feed): then the text up to there is measured as the same lines of the whole text.
    struct TextLines {
        int64_t lines;
        int64_t widest;
        const char* end;
        bool carriageReturns = true; // false when the text holds none
    };
    static TextLines MeasureLines(const char* pchChar, int64_t tab, const char* pchEnd = nullptr);
    // True when the texts at x and y, each up to its first Ctrl-Z, are the same bytes.
    static bool SameBytes(const char* x, const char* y, const char* endX = nullptr,
                          const char* endY = nullptr);
    // For two files of the same bytes: fills pchLine for the lines of both, without hashes, and
    // returns the number of lines of each.
    LineIndex SplitLines(char* pchChar, const char* pchEnd = nullptr);
    // Splits the text at pchChar into lines numbered from ltIndex, fills pchLine and ulLineHash
    // and returns the index of the last line stored (ltIndex - 1 for a text with no lines). The
    // tables must have room for every line CountLines counts. `pchEnd`, when given, is the text's
    // first Ctrl-Z or the start of a line: the lines before it are stored as the whole text's.
    LineIndex MakeHashValues(char* pchChar, LineIndex ltIndex, const char* pchEnd = nullptr);
    // The same without a trace line, for a text hashed beside another.
    static LineIndex HashLines(char* pchChar, LineIndex ltIndex, const char* pchEnd = nullptr);

    // --- Line matching (LineMatching.cpp) ---
    // Entries of HashTable for `lines` lines: twice as many (at least one), so that it is never
    // more than half full.
    static std::size_t HashBuckets(int64_t lines) {
        return lines > 0 ? 2 * static_cast<std::size_t>(lines) : 1;
    }
    void ChainIdenticalLines();
    void ExpandUniquePairs();
    void MatchDuplicates();
    // True when file A and file B have as many lines and each line of file A is the same line as
    // the line of file B in its place (under the options); needs ulLineHash.
    static bool LinesAlikeInPlace();
    // What the three passes give such files, without them: every line paired with the line in
    // its place, roles and links as the passes leave them.
    void PairInPlace();
    // Whether a build may take the ways round matching that give the same tables (files alike
    // line for line; the base's lines chained once for both sides); tests turn them off to
    // compare with the full matching.
    bool fShortcuts = true;
    // Threads a build may use: 0 as many as pay on this machine, 1 only the caller's. The tables
    // are the same either way; files of fewer than kThreadedLines lines use one.
    int buildThreads = 0;
    static constexpr int64_t kThreadedLines = 150000;
    // Files of fewer bytes together are read, measured and hashed on one thread; of fewer than
    // kThreadedReadBytes, read on one thread and measured and hashed on several.
    static constexpr int64_t kThreadedBytes = 1 << 20;
    static constexpr int64_t kThreadedReadBytes = 2 << 20;
    // Parts the passes over `lines` lines split into (BuildParts.h), 1 for small files.
    int BuildParts(int64_t lines) const;
    // Ends the helpers kept for the next build (an engine that builds no more); a later large
    // build starts its own.
    void ReleaseHelpers();

    // --- Table building (TableBuilding.cpp) ---
    // Builds (fsTableAction 3) and posts UM_TABLES_MADE or UM_FAIL; does nothing when closing.
    void MakeTables();
    // 1 when the tables are complete, 0 when not.
    int CreateTables();
    void SetColours();
    void CalcMaxLength();
    // lMaxLength from the widest line of file A and file B, `widestFileLine` columns, and the
    // added lines of the composite list.
    void SetMaxLength(int64_t widestFileLine);
    void ClearTables();

    // --- Three-way comparison (BaseComparison.cpp) ---
    // The base file's bytes followed by one Ctrl-Z (its text ends at the first one), in memory
    // that the read fills without clearing it first; an empty file is a base with no lines.
    struct BaseText {
        enum Failure : uint8_t { None, CannotOpen, CannotRead, NoMemory } failure = None;
        std::unique_ptr<char[]> bytes;
        size_t size = 0;
        uint64_t bytesRead = 0;
        char* begin() const { return bytes.get(); }
        // Reads the base opened as `stream` (`length` from its open, -1 when it would not open)
        // without a word to the tables or the trace, so that it can be read beside file A and
        // file B.
        static BaseText From(InputFileStream& stream, int64_t length);
        // The failure text, into pWriteLine; false when there is none.
        bool failed(const std::string& fileName) const;
    };
    // Compares file A and file B each with the base by the passes above, on tables of their own;
    // the program-wide tables are as they were afterwards. Needs the line starts and hashes of
    // file A and file B (CreateTables' step 4), and those of the base's nBase lines, which
    // CreateTables stores from entry baseFirst on, after file B's.
    void CompareSidesWithBase(const BaseText& base, LineIndex baseFirst, LineIndex nBase,
                              BaseAlignment& alignA, BaseAlignment& alignB);
    // After matching file A with file B: unpairs each pair whose two lines differ in bytes the
    // comparison does not count (a carriage return, blanks it is told to ignore) where file B's
    // line is not the base's. The composite holds only file A's copy of a matched line, so the
    // merge could not take file B's change, nor show both changes as a conflict; unpaired, both
    // copies are in it for the decisions to take or leave.
    void UnpairUncountedChanges(const BaseAlignment& alignB);

    // --- Composite (merge/composite/CompositeConstruction.cpp) ---
    // The composite list of the lines given; `linked` false marks only which pairs it places as
    // matched (usBackCol), the lines left unlinked.
    void Composite(LineIndex ltTopA, LineIndex ltBottomA, LineIndex ltTopB, LineIndex ltBottomB,
                   LineIndex ltPrecLine, LineIndex ltFolLine, bool linked = true);
    void Add(LineIndex* pltIndex, LineIndex* pltPrecLine);
    bool OverwriteComposite();

    // --- Three-way decisions (merge/composite/BaseDecisions.cpp) ---
    // After Composite: excludes the lines the merge of the two alignments leaves out, counts them
    // in lExcluded, records the conflicts (Conflicts.h) and gives the composite's title their
    // count.
    // The alignments are changed on the way (DecideWithBase).
    void ApplyBaseDecisions(BaseAlignment& alignA, BaseAlignment& alignB);
    // Records whether the composite has changes not yet saved: fCompositeChanged, the composite's
    // title ("Composite (EDITED)" or "Composite", with the count of open conflicts) and the title
    // line follow `changed`, whichever command changed or saved the composite.
    void setCompositeChanged(bool changed);

    // --- Include and exclude (merge/composite/IncludeExclude.cpp) ---
    // Includes (431-434), excludes (441-444) or toggles (451, 452) the lines `scope` reaches from
    // the current line lCursorPos, keeps the counters, resolves the open conflicts of those lines,
    // marks a changed composite with its edited title and, while excluded lines are hidden,
    // repositions the view state so that a displayed line stays current; then repaintView(). Does
    // nothing when lCursorPos is 0.
    void IncludeExclude(LineIndex lCursorPos, int cmd, Scope scope);
    // Gives the lines of background role lColor from ltIndex on the excluded bit newFlag
    // (FLAG_EXCLUDED or 0), walking in direction sInc (+1 or -1): displayed lines of one block
    // (SCOPE_BLOCK), the one line (SCOPE_LINE), or the whole list (SCOPE_FILE). lExcludedInc is +1
    // when excluding, -1 when including. Returns where the walk stopped (0 at the list's end).
    LineIndex FlagLines(LineIndex ltIndex, int16_t lColor, uint8_t newFlag, int32_t lExcludedInc,
                        int32_t sInc, Scope scope);

    // --- Marking (merge/composite/Marking.cpp) ---
    // Sets (fMarkLine) or clears the marked bit of ltMarkLine and keeps the marked counters.
    // lCursorPos is not used.
    void MarkLine(LineIndex ltMarkLine, int32_t lCursorPos, bool fMarkLine);
    // Marks (fMark) or unmarks the block of displayed lines around the current line ltCurrent,
    // which stands lCursorPos rows below ltViewTopLine.
    void MarkBlock(LineIndex ltCurrent, int32_t lCursorPos, bool fMark);
    // Marks or unmarks every line of the composite list, hidden lines included.
    void MarkAll(bool fMark);

    // --- Saving (merge/composite/Saving.cpp) ---
    // Writes the composite to fileName. An existing file is replaced without asking when
    // fSaveReplace is set or when it is the file the last save wrote, unchanged since. The old file
    // is replaced only once the whole new one is on disk; on any failure it stays as it was and the
    // error box names the file. True when saved.
    bool SaveFile(const std::string& fileName, bool fSaveReplace);
    // The bytes the composite file holds: the non-excluded lines in list order, each up to and
    // including its line feed, runs of CR written as one CR, a line without a line end given the
    // nearest earlier line end (else LF) when another line follows, and one Ctrl-Z at the end.
    // Writes to `out` when it is not null; returns the number of bytes either way.
    static uint64_t FormatComposite(char* out);

    // --- Undo and redo (merge/composite/UndoHistory.cpp) ---
    // Takes back the last change to the composite that is not undone yet, or does again the
    // first one undone; returns a line the change reached (0 when there was nothing to do, or
    // when the composite is now empty). Back at the state last saved or built the composite
    // counts as unchanged again, and its title says so.
    LineIndex Undo();
    LineIndex Redo();

    std::string compositeTitle = LoadString(48);   // "Composite"
    std::string compChangedTitle = LoadString(49); // "Composite (EDITED)"

    // --- View state (merge/engine/ViewState.cpp) ---
    // RelLine with entry and exit trace lines.
    LineIndex RelLine(LineIndex ltBaseLine, int32_t sInc);

  protected:
    // What the engine needs of the window that owns it; the frame overrides these.
    virtual void* frameWindow() { return nullptr; } // owner of message boxes
    virtual void postCommand(int /*id*/) {}         // delivered after the running handler returns
    virtual void setWaitPointer() {}
    // Puts the title of the file the views show on the title line above the view.
    virtual void showTitleLine() {}
    // Shows the composite again after its lines changed: view state to the screen, full repaint.
    virtual void repaintView() {}

  private:
    void showChangedState();
    // A per-line table of `entries` elements of `size` bytes, counted in tableBytes: through
    // AllocMemory when `withBox`, else a plain allocation that fails silently.
    void* allocTable(std::size_t entries, std::size_t size, bool withBox);

    std::size_t tableBytes = 0;
    // The threads that help the build under way, when it has any.
    BuildCrew* crew_ = nullptr;
    // The helpers of large builds, kept for the next build until one runs on a single thread.
    std::unique_ptr<BuildCrew> helpers_;
    // While file A's lines are chained with file B's: neither text holds a carriage return.
    bool textsWithoutReturns_ = false;
    // The chains of the first file's lines on their own, in `buckets` buckets, kept by one
    // comparison for the next that starts with the same lines (the base, compared with each side
    // in turn): the buckets, and each line's hash (its bucket once a later line of its text took
    // its place) and links. Empty until the first comparison fills it.
    struct KeptChains {
        uint32_t buckets = 0;
        LineIndex lines = 0;
        std::vector<LineIndex> table, prev, next;
        std::vector<uint32_t> hash;
    };
    // Where the comparison under way keeps or finds the chains of its first file's lines.
    KeptChains* keptChains_ = nullptr;
};
