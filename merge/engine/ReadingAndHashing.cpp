// Loading a file into the text block and giving every line its hash.
#include "merge/engine/MergeEngine.h"
#include "merge/frame/MessageCatalog.h"
#include "merge/frame/Trace.h"
#include "merge/frame/UserOptions.h"

#include <string>

namespace {
constexpr int MSG_CANNOT_OPEN = 1;
constexpr int MSG_CANNOT_READ = 2;
constexpr int MSG_EMPTY = 6;

// Both files and their two terminators must fit a 32-bit length.
constexpr int64_t kMaxFileLength = 0x7FFFFFFE;

constexpr int kHashedBytes = 512; // only this many counted bytes of a line reach its hash

void failWith(int message, const std::string& fileName) {
    SetWriteLine(GetMessage(message, {fileName}));
}

// A blank is any byte from 0x00 to 0x20: space, tab, CR, LF and the other control bytes.
inline bool isBlank(unsigned char c) {
    return c <= 0x20;
}
} // namespace

uint32_t MergeEngine::OpenFile(const std::string& fileName, InputFileStream& stream) {
    TRACE_FUNCTION("MergeFrame::OpenFile(char*,ifstream&)");
    if (!stream.open(fileName)) {
        TRACE_TEXT("Open failed.");
        failWith(MSG_CANNOT_OPEN, fileName);
        return 0;
    }
    int64_t length = stream.length();
    if (length < 0) {
        TRACE_TEXT("Open failed.");
        stream.close();
        failWith(MSG_CANNOT_OPEN, fileName);
        return 0;
    }
    if (length == 0) {
        TRACE_TEXT("File is empty.");
        stream.close();
        failWith(MSG_EMPTY, fileName);
        return 0;
    }
    if (length > kMaxFileLength) {
        TRACE_TEXT("File is too large.");
        stream.close();
        failWith(MSG_CANNOT_READ, fileName);
        return 0;
    }
    return static_cast<uint32_t>(length);
}

bool MergeEngine::ReadFile(InputFileStream& stream, char* pchStartMem, uint32_t* pulFileLength,
                           const std::string& fileName) {
    TRACE_FUNCTION("MergeFrame::ReadFile(ifstream&,char*,unsigned long*,char*)");
    bool failed = false;
    uint64_t bytesRead = stream.read(pchStartMem, *pulFileLength, failed);
    if (failed) {
        TRACE_TEXT("Read failed, number of bytes read is " + std::to_string(bytesRead));
        failWith(MSG_CANNOT_READ, fileName);
        stream.close();
        return false;
    }
    if (bytesRead < *pulFileLength) // the file shrank since it was opened
        *pulFileLength = static_cast<uint32_t>(bytesRead);
    stream.close();
    // A file that shrank to nothing is as empty as one that starts with a Ctrl-Z.
    if (*pulFileLength == 0 || pchStartMem[0] == CTRL_Z) {
        TRACE_TEXT("File is empty");
        failWith(MSG_EMPTY, fileName);
        return false;
    }
    if (pchStartMem[*pulFileLength - 1] != CTRL_Z) {
        pchStartMem[*pulFileLength] = CTRL_Z;
        *pulFileLength += 1;
    }
    return true;
}

// Hash of a line: the sum of its counted bytes, each times the multiplier of its place, modulo
// 2^32. Carriage returns never count; blanks do not count under "ignore all blanks"; with
// "ignore trailing blanks" the hash stops growing at the last non-blank byte. Example, default
// options: "a\n" = 0x61 * 0xABCDEF01 + 0x0A * 0x06D39A06 = 0x5D4B939D.
LineIndex MergeEngine::MakeHashValues(char* pchChar, LineIndex ltIndex) {
    TRACE_FUNCTION("MergeFrame::MakeHashValues(char*,long)");
    uint32_t ulRandom[kHashedBytes];
    ulRandom[0] = 0xABCDEF01u;
    for (int k = 1; k < kHashedBytes; ++k)
        ulRandom[k] = 5u * ulRandom[k - 1] + 0xABCDEF01u;

    const bool fLeading = uoUserOptions.fIgnoreLeadingBlanks == 1;
    const bool fTrailing = uoUserOptions.fIgnoreTrailingBlanks != 0;
    const bool fAll = uoUserOptions.fIgnoreAllBlanks != 0;
    const bool fCase = uoUserOptions.fCaseSensitive != 0;

    const unsigned char* pch = reinterpret_cast<const unsigned char*>(pchChar);
    if (*pch == CTRL_Z)
        return ltIndex - 1;
    while (*pch != CTRL_Z) {
        if (ltIndex >= kMaxLines)
            return kMaxLines;
        pchLine[ltIndex] = const_cast<char*>(reinterpret_cast<const char*>(pch));
        uint32_t ulHashVal = 0;
        uint32_t ulLastNonBlankHashVal = 0;
        int usRandomIndex = 0;
        if (fLeading)
            while (isBlank(*pch) && *pch != '\n' && *pch != CTRL_Z)
                ++pch;
        for (;;) {
            unsigned char c = *pch;
            if (c == CTRL_Z)
                break;
            bool counts = !(fAll && isBlank(c)) && c != '\r' && usRandomIndex < kHashedBytes;
            if (counts) {
                if (!fCase && c >= 'A' && c <= 'Z')
                    c += 0x20;
                ulHashVal += c * ulRandom[usRandomIndex++];
                if (fTrailing && !isBlank(c))
                    ulLastNonBlankHashVal = ulHashVal;
            }
            ++pch;
            if (c == '\n')
                break;
        }
        ulLineHash[ltIndex] = fTrailing && !fAll ? ulLastNonBlankHashVal : ulHashVal;
        ++ltIndex;
    }
    return ltIndex - 1;
}
