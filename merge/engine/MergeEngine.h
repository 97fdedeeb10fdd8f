// The comparison operations on the program-wide line tables: reading and hashing both files,
// matching their lines, colouring matched blocks, building the composite list and the memory
// they use. MergeFrame derives from this class, so these operations are the frame's members; a
// test builds tables with a plain MergeEngine (or a subclass that records what the frame would
// be told) and no window.
#pragma once
#include "merge/engine/InputFileStream.h"
#include "merge/engine/LineTables.h"

#include <cstdint>
#include <string>

// Command events that report the outcome of a table build to the frame.
constexpr int UM_FAIL = 1024;        // building failed; the failure text is in pWriteLine
constexpr int UM_TABLES_MADE = 1025; // the tables are complete

class MergeEngine {
  public:
    MergeEngine() = default;
    virtual ~MergeEngine() = default;
    MergeEngine(const MergeEngine&) = delete;
    MergeEngine& operator=(const MergeEngine&) = delete;

    // --- Memory (Memory.cpp) ---
    // A new block of ulSize bytes, or null after the out-of-memory box.
    void* AllocMemory(uint32_t ulSize);
    // Resizes `address` keeping its contents; null after the out-of-memory box, the old block
    // then stays valid.
    void* ReallocMemory(void* address, uint32_t ulSize);
    // Releases the text blocks and every per-line array; safe when nothing was built.
    void ReleaseMemory();

    // --- Reading and hashing (ReadingAndHashing.cpp) ---
    // Opens fileName on `stream`; its length, or 0 with the failure text in pWriteLine.
    uint32_t OpenFile(const std::string& fileName, InputFileStream& stream);
    // Reads *pulFileLength bytes to pchStartMem, closes the stream and makes sure the text ends
    // in a Ctrl-Z (adding 1 to *pulFileLength when one is appended). False with the failure text.
    bool ReadFile(InputFileStream& stream, char* pchStartMem, uint32_t* pulFileLength,
                  const std::string& fileName);
    // Splits the text at pchChar into lines numbered from ltIndex, fills pchLine and ulLineHash
    // and returns the index of the last line stored (65536 when the tables ran out of room).
    LineIndex MakeHashValues(char* pchChar, LineIndex ltIndex);

    // --- Line matching (LineMatching.cpp) ---
    void ChainIdenticalLines();
    void ExpandUniquePairs();
    void MatchDuplicates();

    // --- Table building (TableBuilding.cpp) ---
    // Builds (fsTableAction 3) and posts UM_TABLES_MADE or UM_FAIL; does nothing when closing.
    void MakeTables();
    // 1 when the tables are complete, 0 when not.
    int CreateTables();
    void SetColours();
    void CalcMaxLength();
    void ClearTables();

    // --- Composite (merge/composite/CompositeConstruction.cpp) ---
    void Composite(LineIndex ltTopA, LineIndex ltBottomA, LineIndex ltTopB, LineIndex ltBottomB,
                   LineIndex ltPrecLine, LineIndex ltFolLine);
    void Add(LineIndex* pltIndex, LineIndex* pltPrecLine);
    bool OverwriteComposite();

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

  private:
    void outOfMemory();
};
