// Allocation of the line tables and their release.
#include "merge/engine/ChangedLines.h"
#include "merge/engine/MergeEngine.h"
#include "merge/toolkit/MessageBox.h"
#include "merge/toolkit/StringTable.h"
#include "merge/toolkit/Trace.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace {
template <typename T> void releaseBlock(T*& block) {
    std::free(block);
    block = nullptr;
}
} // namespace

// The box shown when the memory for an action cannot be had (string 91, help id 91).
void MergeEngine::outOfMemory() {
    ShowMessageBox({.owner = frameWindow(),
                    .title = LoadString(112),
                    .text = LoadString(91),
                    .buttons = MsgButtons::Ok,
                    .icon = MsgIcon::Error,
                    .helpId = 91});
}

void* MergeEngine::AllocMemory(std::size_t ulSize) {
    TRACE_FUNCTION("MergeFrame::AllocMemory(unsigned long)");
    void* block = std::malloc(ulSize ? ulSize : 1);
    if (!block)
        outOfMemory();
    return block;
}

// A large block is fresh memory the kernel hands out a page at a time, on the first touch of
// each. For a block about to be written from end to end, asking for its pages in one call is
// cheaper, and asking for huge pages (2 MB where the kernel offers them on request) cheaper still:
// a page fault, and under virtualisation a fault of the host as well, for every 2 MB rather than
// every 4 KB. Reading 40 MB into fresh memory took 500 ms in 4 KB pages on the virtual machine
// where this was measured, 60 ms in huge pages. Only hints: where the kernel cannot, the pages
// come on first touch as before.
namespace {
// The whole pages of a block of at least 64 KB; false for a smaller one.
bool wholePages(void* block, std::size_t size, std::uintptr_t& start, std::uintptr_t& end) {
    constexpr std::size_t kWorthIt = 64 * 1024;
    if (!block || size < kWorthIt)
        return false;
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    start = (reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1);
    end = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(page - 1);
    return end > start;
}

void adviseHugePages(std::uintptr_t start, std::uintptr_t end) {
#ifdef MADV_HUGEPAGE
    constexpr std::size_t kHugePage = 2 * 1024 * 1024;
    if (end - start >= kHugePage)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)start;
    (void)end;
#endif
}

// True when the first, the middle and the last page of [start, end) are in memory: a block that
// malloc gives again after an earlier build freed it, whose pages the kernel would only look up.
bool pagesPresent(std::uintptr_t start, std::uintptr_t end) {
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t pages[3] = {start, start + ((end - start) / 2 & ~(page - 1)), end - page};
    for (const std::uintptr_t at : pages) {
        unsigned char present = 0;
        if (mincore(reinterpret_cast<void*>(at), page, &present) != 0 || (present & 1) == 0)
            return false;
    }
    return true;
}
} // namespace

void PrefaultBlock(void* block, std::size_t size) {
    std::uintptr_t start = 0, end = 0;
    if (!wholePages(block, size, start, end) || pagesPresent(start, end))
        return;
    adviseHugePages(start, end);
#ifdef MADV_POPULATE_WRITE
    madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#endif
}

void AdviseHugePages(void* block, std::size_t size) {
    std::uintptr_t start = 0, end = 0;
    if (wholePages(block, size, start, end))
        adviseHugePages(start, end);
}

void* MergeEngine::ReallocMemory(void* address, std::size_t ulSize) {
    TRACE_FUNCTION("MergeFrame::ReallocMemory(void*,unsigned long)");
    void* block = std::realloc(address, ulSize ? ulSize : 1);
    if (!block)
        outOfMemory();
    return block;
}

// Also releases the blocks of added lines and the build-time tables, so that nothing a build
// or an edit allocated outlives the next build.
void MergeEngine::ReleaseMemory() {
    TRACE_FUNCTION("MergeFrame::ReleaseMemory()");
    releaseBlock(pchMemBase);
    pchStartFileB = nullptr;
    for (char* block : pchAddedBlocks)
        std::free(block);
    pchAddedBlocks.clear();
    releaseBlock(pchLine);
    releaseBlock(ulLineHash);
    releaseBlock(HashTable);
    releaseBlock(ltLinePrev);
    releaseBlock(ltLineNext);
    releaseBlock(ltLinePair);
    releaseBlock(usLineCol);
    releaseBlock(usBackCol);
    releaseBlock(fFlag);
    ForgetChangedLines();
}
