/*
 * Storage for the program-wide state of one comparison, which starts with no text, no lines and
 * tables not valid, plus two helpers: one sizes the line-number column from the file counts, the
 * other fills the shared text buffer.
 */
#include "merge/engine/LineTables.h"

#include <algorithm>
#include <cstring>

char* pchMemBase = nullptr;
char* pchStartFileB = nullptr;
std::vector<char*> pchAddedBlocks;
const char* pchBaseText = nullptr;
uint64_t ulBaseLength = 0;

char** pchLine = nullptr;
uint32_t* ulLineHash = nullptr;
LineIndex* ltLinePair = nullptr;
LineIndex* ltLineNext = nullptr;
LineIndex* ltLinePrev = nullptr;
int16_t* usLineCol = nullptr;
int16_t* usBackCol = nullptr;
uint8_t* fFlag = nullptr;
LineIndex* HashTable = nullptr;

int32_t lNumLines[3] = {0, 0, 0};
int32_t lTotalLines = 0;
LineIndex ltFreeIndex = 0;
uint64_t ulCompositeLength = 0;
int32_t lExcluded = 0;
uint32_t ulExcludedMarked = 0;
uint32_t ulIncludedMarked = 0;
int32_t lMaxLength = 0;
int32_t lMaxLines = 0;
bool fCompositeChanged = false;
bool fTablesValid = false;
bool fWritten = false;
bool fEndsWithCtrlZ = false;
int32_t fsTableAction = TABLE_ACTION_BUILD;
char pWriteLine[kWriteLineSize] = {};
std::string files[3];
std::string titles[3];
bool fNoLogo = false;
bool fReplace = false;
std::string baseFile;
bool fAuto = false;

int32_t LineNumberWidth() {
    int32_t width = 5;
    // Five places cover counts up to 99,999; each digit left after the division adds one: 250,000
    // leaves 2, one round, width 6.
    for (int32_t n = std::max(lNumLines[FILE_A], lNumLines[FILE_B]) / 100000; n > 0; n /= 10)
        ++width;
    return width;
}

void SetWriteLine(const std::string& text) {
    // One byte is held back for the terminator, so at most 4095 are copied.
    std::size_t n = text.size() < kWriteLineSize - 1 ? text.size() : kWriteLineSize - 1;
    std::memcpy(pWriteLine, text.data(), n);
    // Bytes of a longer earlier text stay behind this zero.
    pWriteLine[n] = '\0';
}
