// Loading a file into the text block and giving every line its hash.
#include "merge/engine/CountingRules.h"
#include "merge/engine/MergeEngine.h"
#include "merge/toolkit/MessageCatalog.h"
#include "merge/toolkit/Trace.h"

#include <algorithm>
#include <cstring>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
constexpr int MSG_CANNOT_OPEN = 1;
constexpr int MSG_CANNOT_READ = 2;

// Both files and their two terminators must fit a 32-bit length.
constexpr int64_t kMaxFileLength = 0x7FFFFFFE;

void failWith(int message, const std::string& fileName) {
    SetWriteLine(GetMessage(message, {fileName}));
}
} // namespace

int64_t MergeEngine::OpenFile(const std::string& fileName, InputFileStream& stream) {
    TRACE_FUNCTION("MergeFrame::OpenFile(char*,ifstream&)");
    if (!stream.open(fileName)) {
        TRACE_TEXT("Open failed.");
        failWith(MSG_CANNOT_OPEN, fileName);
        return -1;
    }
    int64_t length = stream.length();
    if (length < 0) {
        TRACE_TEXT("Open failed.");
        stream.close();
        failWith(MSG_CANNOT_OPEN, fileName);
        return -1;
    }
    if (length > kMaxFileLength) {
        TRACE_TEXT("File is too large.");
        stream.close();
        failWith(MSG_CANNOT_READ, fileName);
        return -1;
    }
    return length;
}

bool MergeEngine::ReadFile(InputFileStream& stream, char* pchStartMem, uint32_t* pulFileLength,
                           const std::string& fileName) {
    TRACE_FUNCTION("MergeFrame::ReadFile(ifstream&,char*,unsigned long*,char*)");
    // Read into the program's own memory, not mapped from the file: a mapping shows what the file
    // holds now, so another program that truncated the file or wrote it in place would change the
    // compared lines and the saved composite, or make them fault. A read lease would hold such a
    // program up until the mapped pages were copied, but only for as long as this process answers
    // (the system lets it through after its lease-break time when the process is stopped, as
    // with Ctrl-Z in the terminal it was started from), it refuses non-blocking opens for writing
    // meanwhile, and a page the system dropped is read again from the file (a fault once the
    // medium is gone). Reading costs little beside the build: a pair of 40 MB comes up as fast.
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
    // A Ctrl-Z ends a file's text; a file that had one gives the saved composite one at its end.
    // A file without bytes, or one that starts with a Ctrl-Z, has no lines.
    if (std::memchr(pchStartMem, CTRL_Z, *pulFileLength))
        fEndsWithCtrlZ = true;
    if (*pulFileLength == 0 || pchStartMem[*pulFileLength - 1] != CTRL_Z) {
        pchStartMem[*pulFileLength] = CTRL_Z;
        *pulFileLength += 1;
    }
    return true;
}

// Hash of a line: the sum of its counted bytes, each times the multiplier of its place, modulo
// 2^32. Carriage returns never count; blanks do not count under "ignore all blanks"; with
// "ignore trailing blanks" the hash stops growing at the last non-blank byte. Only the first
// 512 counted bytes of a line count. Example, default options: "a\n" = 0x61 * 0xABCDEF01 +
// 0x0A * 0x06D39A06 = 0x5D4B939D.
//
// Two ways to the same values: without "ignore all blanks" every byte but a carriage return
// counts, so a line is hashed run by run between carriage returns with a loop the compiler
// vectorises; with it, byte by byte.
namespace {
struct Multipliers {
    uint32_t ulRandom[kCountedBytes];
    Multipliers() {
        ulRandom[0] = 0xABCDEF01u;
        for (int k = 1; k < kCountedBytes; ++k)
            ulRandom[k] = 5u * ulRandom[k - 1] + 0xABCDEF01u;
    }
};

// Sum of p[k] * ulRandom[k] for k < n, n <= 512: one run of counted bytes.
__attribute__((target_clones("avx2", "default"))) uint32_t
hashRun(const unsigned char* p, size_t n, const uint32_t* ulRandom, bool fCase) {
    uint32_t sum = 0;
    if (fCase) {
        for (size_t k = 0; k < n; ++k)
            sum += p[k] * ulRandom[k];
    } else { // folded(), in a form the compiler vectorises
        for (size_t k = 0; k < n; ++k) {
            uint32_t c = p[k];
            sum += (c - 'A' < 26u ? c + 0x20 : c) * ulRandom[k];
        }
    }
    return sum;
}

struct LineHash {
    uint32_t ulHashVal = 0;
    int usRandomIndex = 0;       // bytes counted
    const unsigned char* pchEnd; // just past the last counted byte
};

// Hashes the bytes of [pch, pchNext) but carriage returns, the first 512 of them.
LineHash hashCountedBytes(const unsigned char* pch, const unsigned char* pchNext,
                          const uint32_t* ulRandom, bool fCase) {
    LineHash line;
    const size_t length = static_cast<size_t>(pchNext - pch);
    unsigned char anyCR = 0; // a flag the compiler can compute many bytes at a time
    for (size_t k = 0; k < length; ++k)
        anyCR |= pch[k] == '\r';
    if (!anyCR) { // the usual line: one run
        size_t n = std::min<size_t>(length, kCountedBytes);
        line.ulHashVal = hashRun(pch, n, ulRandom, fCase);
        line.usRandomIndex = static_cast<int>(n);
        line.pchEnd = pch + n;
        return line;
    }
    line.pchEnd = pch;
    while (pch < pchNext && line.usRandomIndex < kCountedBytes) {
        auto* cr = static_cast<const unsigned char*>(std::memchr(pch, '\r', pchNext - pch));
        const unsigned char* runEnd = cr ? cr : pchNext;
        size_t n = std::min<size_t>(runEnd - pch, kCountedBytes - line.usRandomIndex);
        line.ulHashVal += hashRun(pch, n, ulRandom + line.usRandomIndex, fCase);
        line.usRandomIndex += static_cast<int>(n);
        line.pchEnd = pch + n;
        pch = pch + n == runEnd && cr ? cr + 1 : pch + n;
    }
    return line;
}

// The hash up to the last counted non-blank byte: the trailing counted blanks taken out again.
uint32_t withoutTrailingBlanks(const unsigned char* pchStart, const LineHash& line,
                               const uint32_t* ulRandom) {
    uint32_t ulHashVal = line.ulHashVal;
    int index = line.usRandomIndex;
    for (const unsigned char* pch = line.pchEnd; pch > pchStart && isBlank(pch[-1]);) {
        --pch;
        if (*pch != '\r')
            ulHashVal -= *pch * ulRandom[--index];
    }
    return ulHashVal;
}

// The hash of one line [pch, pchNext) under "ignore all blanks", where trailing blanks cannot
// matter: its non-blank bytes, the first 512 of them.
uint32_t hashNonBlankBytes(const unsigned char* pch, const unsigned char* pchNext,
                           const uint32_t* ulRandom, bool fCase) {
    uint32_t ulHashVal = 0;
    int usRandomIndex = 0;
    for (; pch != pchNext && usRandomIndex < kCountedBytes; ++pch)
        if (!isBlank(*pch))
            ulHashVal += folded(*pch, fCase) * ulRandom[usRandomIndex++];
    return ulHashVal;
}
} // namespace

namespace {
// Line feeds in [p, p + n): a loop the compiler vectorises, in blocks small enough for a 32-bit
// count of each.
__attribute__((target_clones("avx2", "default"))) uint64_t countLineFeeds(const unsigned char* p,
                                                                          size_t n) {
    uint64_t total = 0;
    while (n > 0) {
        const size_t block = std::min<size_t>(n, size_t{1} << 20);
        uint32_t count = 0;
        for (size_t k = 0; k < block; ++k)
            count += p[k] == '\n';
        total += count;
        p += block;
        n -= block;
    }
    return total;
}
// Stores the start of each line of [pch, pchEnd) (which is not empty) from pchLine[ltIndex] on
// and returns the index of the last: the first line starts at pch, every other just after a
// line feed. Sixteen bytes at a time where the processor has the instructions.
LineIndex storeLineStarts(const unsigned char* pch, const unsigned char* pchEnd,
                          LineIndex ltIndex) {
    pchLine[ltIndex] = const_cast<char*>(reinterpret_cast<const char*>(pch));
    auto store = [&](const unsigned char* start) {
        if (start != pchEnd) // a line feed at the very end starts no line
            pchLine[++ltIndex] = const_cast<char*>(reinterpret_cast<const char*>(start));
    };
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    for (; pchEnd - pch >= 16; pch += 16) {
        auto bits = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pch)), lf)));
        for (; bits != 0; bits &= bits - 1)
            store(pch + __builtin_ctz(bits) + 1);
    }
#endif
    for (; pch != pchEnd; ++pch)
        if (*pch == '\n')
            store(pch + 1);
    return ltIndex;
}
} // namespace

// Every line feed ends a line; text after the last one is one more line.
// Example: "a\nb" and "a\nb\n" hold two lines each, "" none.
int64_t MergeEngine::CountLines(const char* pchChar) {
    const auto* pch = reinterpret_cast<const unsigned char*>(pchChar);
    const auto* pchCtrlZ = static_cast<const unsigned char*>(rawmemchr(pch, CTRL_Z));
    const auto length = static_cast<size_t>(pchCtrlZ - pch);
    const uint64_t lineFeeds = countLineFeeds(pch, length);
    return static_cast<int64_t>(lineFeeds) + (length > 0 && pchCtrlZ[-1] != '\n' ? 1 : 0);
}

bool MergeEngine::SameBytes(const char* x, const char* y) {
    const auto* endX = static_cast<const char*>(rawmemchr(x, CTRL_Z));
    const auto* endY = static_cast<const char*>(rawmemchr(y, CTRL_Z));
    return endX - x == endY - y && std::memcmp(x, y, static_cast<size_t>(endX - x)) == 0;
}

// File B's lines start where file A's do, shifted by the distance between the two texts.
LineIndex MergeEngine::SplitLines(char* pchChar) {
    TRACE_FUNCTION("MergeFrame::SplitLines(char*)");
    const auto* pch = reinterpret_cast<const unsigned char*>(pchChar);
    const auto* pchCtrlZ = static_cast<const unsigned char*>(rawmemchr(pch, CTRL_Z));
    const LineIndex lines = pch == pchCtrlZ ? 0 : storeLineStarts(pch, pchCtrlZ, 1);
    const std::ptrdiff_t toFileB = pchStartFileB - pchMemBase;
    for (LineIndex lt = 1; lt <= lines; ++lt)
        pchLine[lines + lt] = pchLine[lt] + toFileB;
    return lines;
}

LineIndex MergeEngine::MakeHashValues(char* pchChar, LineIndex ltIndex) {
    TRACE_FUNCTION("MergeFrame::MakeHashValues(char*,long)");
    static const Multipliers multipliers;
    const uint32_t* ulRandom = multipliers.ulRandom;

    const CountingRules rules = CountingRules::FromOptions();

    const unsigned char* pch = reinterpret_cast<const unsigned char*>(pchChar);
    // The text always ends in a Ctrl-Z; the first one ends it for the comparison.
    const auto* pchCtrlZ = static_cast<const unsigned char*>(rawmemchr(pch, CTRL_Z));
    if (pch == pchCtrlZ)
        return ltIndex - 1;
    // First where each line starts, then each line's hash: a line ends where the next starts.
    const LineIndex ltLast = storeLineStarts(pch, pchCtrlZ, ltIndex);
    for (LineIndex lt = ltIndex; lt <= ltLast; ++lt) {
        const auto* pchNext =
            lt < ltLast ? reinterpret_cast<const unsigned char*>(pchLine[lt + 1]) : pchCtrlZ;
        pch = rules.skipLeadingBlanks(reinterpret_cast<const unsigned char*>(pchLine[lt]));
        if (rules.fAll) {
            ulLineHash[lt] = hashNonBlankBytes(pch, pchNext, ulRandom, rules.fCase);
        } else {
            LineHash line = hashCountedBytes(pch, pchNext, ulRandom, rules.fCase);
            ulLineHash[lt] =
                rules.fTrailing ? withoutTrailingBlanks(pch, line, ulRandom) : line.ulHashVal;
        }
    }
    return ltLast;
}
