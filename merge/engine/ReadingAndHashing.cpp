// Loading a file into the text block and giving every line its hash.
#include "merge/engine/CountingRules.h"
#include "merge/engine/MergeEngine.h"
#include "merge/toolkit/LineColumns.h"
#include "merge/toolkit/MessageCatalog.h"
#include "merge/toolkit/Trace.h"

#include <algorithm>
#include <cstring>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef __x86_64__
#include <cpuid.h>
#include <immintrin.h>
#endif

// Functions built twice, for AVX2 and for any x86-64, the version chosen when the program is
// loaded. ThreadSanitizer's runtime is not ready when the loader makes that choice, so a build
// under it keeps the plain version only.
#if defined(__SANITIZE_THREAD__)
#define VX_CLONES_AVX2
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VX_CLONES_AVX2
#endif
#endif
#ifndef VX_CLONES_AVX2
#define VX_CLONES_AVX2 __attribute__((target_clones("avx2", "default")))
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

bool MergeEngine::ReadText::failedFor(const std::string& fileName) const {
    if (!failed)
        return false;
    TRACE_TEXT("Read failed, number of bytes read is " + std::to_string(bytesRead));
    failWith(MSG_CANNOT_READ, fileName);
    return true;
}

// Read into the program's own memory, not mapped from the file: a mapping shows what the file
// holds now, so another program that truncated the file or wrote it in place would change the
// compared lines and the saved composite, or make them fault. A read lease would hold such a
// program up until the mapped pages were copied, but only for as long as this process answers
// (the system lets it through after its lease-break time when the process is stopped, as with
// Ctrl-Z in the terminal it was started from), it refuses non-blocking opens for writing
// meanwhile, and a page the system dropped is read again from the file (a fault once the medium
// is gone). Reading costs little beside the build: a pair of 40 MB comes up as fast.
MergeEngine::ReadText MergeEngine::ReadText::From(InputFileStream& stream, char* pchStartMem,
                                                  uint32_t fileLength) {
    ReadText read;
    read.bytesRead = stream.read(pchStartMem, fileLength, read.failed);
    stream.close();
    if (read.failed)
        return read;
    // The file may have shrunk since it was opened.
    read.length = static_cast<uint32_t>(std::min<uint64_t>(read.bytesRead, fileLength));
    // A Ctrl-Z ends a file's text; a file that had one gives the saved composite one at its end
    // (one before its last byte is found when its lines are counted: EndsText). A file without
    // bytes, or one that starts with a Ctrl-Z, has no lines.
    if (read.length == 0 || pchStartMem[read.length - 1] != CTRL_Z) {
        pchStartMem[read.length] = CTRL_Z;
        read.length += 1;
    } else {
        read.endsWithCtrlZ = true;
    }
    return read;
}

// Hash of a line: the sum of its counted bytes, each times the multiplier of its place, modulo
// 2^32. Carriage returns never count; blanks do not count under "ignore all blanks"; with
// "ignore trailing blanks" the hash stops growing at the last non-blank byte. Only the first
// 512 counted bytes of a line count. Example, default options: "a\n" = 0x61 * 0xABCDEF01 +
// 0x0A * 0x06D39A06 = 0x5D4B939D.
//
// Three ways to the same values: without "ignore all blanks" every byte but a carriage return
// counts, so a line is hashed run by run between carriage returns with a loop the compiler
// vectorises; with it, byte by byte; and when no blank is ignored, the usual line without a
// carriage return is found and hashed in the same pass, 64 bytes at a time (hashPlainLines).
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
VX_CLONES_AVX2 uint32_t hashRun(const unsigned char* p, size_t n, const uint32_t* ulRandom,
                                bool fCase) {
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
VX_CLONES_AVX2 uint64_t countLineFeeds(const unsigned char* p, size_t n) {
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

namespace {
#ifdef __x86_64__
// The usual lines under the usual options (no blank ignored), found and hashed in one pass, 64
// bytes at a time: from pch on, each line without a carriage return in its first 512 bytes is
// hashed here, every other line by hashCountedBytes. Stores each line's start and hash from
// pchLine[lt] on, lt following, and returns the start of the first line not stored: pchCtrlZ when
// every line is, else a line less than 64 bytes before pchCtrlZ (the loads stay inside the text,
// before its Ctrl-Z).
constexpr std::ptrdiff_t kPlainReach = 64;

// Bit k set where byte k of the 64 bytes low, high equals each byte of `byte`.
__attribute__((target("avx2"), always_inline)) inline uint64_t bitsOf(__m256i low, __m256i high,
                                                                      __m256i byte) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, byte))) |
           uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, byte)))}
               << 32;
}

// folded() on 32 bytes: the bytes from 'A' to 'Z' take 0x20 more.
__attribute__((target("avx2"), always_inline)) inline __m256i foldedBytes(__m256i v) {
    const __m256i fromA = _mm256_sub_epi8(v, _mm256_set1_epi8('A'));
    const __m256i capital = _mm256_cmpeq_epi8(_mm256_min_epu8(fromA, _mm256_set1_epi8(25)), fromA);
    return _mm256_add_epi8(v, _mm256_and_si256(capital, _mm256_set1_epi8(0x20)));
}

// sum + the low eight bytes of `bytes`, each times its factor.
__attribute__((target("avx2"), always_inline)) inline __m256i addBytes(__m256i sum, __m128i bytes,
                                                                       const uint32_t* factors) {
    const __m256i words = _mm256_cvtepu8_epi32(bytes);
    return _mm256_add_epi32(
        sum,
        _mm256_mullo_epi32(words, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(factors))));
}

__attribute__((target("avx2,bmi"))) const unsigned char*
hashPlainLines(const unsigned char* pch, const unsigned char* pchCtrlZ, LineIndex& lt,
               const uint32_t* ulRandom, bool fCase) {
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i offsets =
        _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                         21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    const __m256i half = _mm256_set1_epi8(32);
    while (pchCtrlZ - pch >= kPlainReach) {
        // Block by block of 64 bytes, each multiplied whole: the line's bytes by their factors,
        // the bytes after its line feed, set to 0, by theirs.
        __m256i even = _mm256_setzero_si256(), odd = _mm256_setzero_si256();
        const unsigned char* next = nullptr;
        int block = 0;
        for (; block < kCountedBytes / kPlainReach; ++block) {
            const unsigned char* at = pch + kPlainReach * block;
            if (pchCtrlZ - at < kPlainReach)
                break;
            __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
            __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
            const uint64_t lfBits = bitsOf(low, high, lf);
            const auto count = static_cast<int>(_tzcnt_u64(lfBits)) + 1; // 65: no line feed
            const uint64_t inLine = count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
            if ((bitsOf(low, high, cr) & inLine) != 0)
                break;
            if (!fCase) {
                low = foldedBytes(low);
                high = foldedBytes(high);
            }
            const __m256i length = _mm256_set1_epi8(static_cast<char>(count));
            low = _mm256_and_si256(low, _mm256_cmpgt_epi8(length, offsets));
            high =
                _mm256_and_si256(high, _mm256_cmpgt_epi8(length, _mm256_add_epi8(offsets, half)));
            const uint32_t* random = ulRandom + kPlainReach * block;
            const __m128i b0 = _mm256_castsi256_si128(low), b2 = _mm256_extracti128_si256(low, 1);
            const __m128i b4 = _mm256_castsi256_si128(high), b6 = _mm256_extracti128_si256(high, 1);
            even = addBytes(even, b0, random);
            odd = addBytes(odd, _mm_srli_si128(b0, 8), random + 8);
            even = addBytes(even, b2, random + 16);
            odd = addBytes(odd, _mm_srli_si128(b2, 8), random + 24);
            even = addBytes(even, b4, random + 32);
            odd = addBytes(odd, _mm_srli_si128(b4, 8), random + 40);
            even = addBytes(even, b6, random + 48);
            odd = addBytes(odd, _mm_srli_si128(b6, 8), random + 56);
            if (lfBits != 0) {
                next = at + count;
                break;
            }
        }
        if (block == kCountedBytes / kPlainReach) {
            // Longer than 512 bytes, none of them a carriage return: they are the counted bytes
            // the hash takes.
            const auto* lineFeed = static_cast<const unsigned char*>(std::memchr(
                pch + kCountedBytes, '\n', static_cast<size_t>(pchCtrlZ - pch - kCountedBytes)));
            next = lineFeed ? lineFeed + 1 : pchCtrlZ;
        }
        if (next) {
            const __m256i sum = _mm256_add_epi32(even, odd);
            __m128i total =
                _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
            total = _mm_add_epi32(total, _mm_shuffle_epi32(total, 0x4E));
            total = _mm_add_epi32(total, _mm_shuffle_epi32(total, 0xB1));
            pchLine[lt] = const_cast<char*>(reinterpret_cast<const char*>(pch));
            ulLineHash[lt] = static_cast<uint32_t>(_mm_cvtsi128_si32(total));
            ++lt;
            pch = next;
            continue;
        }
        // A carriage return, or a line that runs into the last bytes.
        const auto* lineFeed = static_cast<const unsigned char*>(
            std::memchr(pch, '\n', static_cast<size_t>(pchCtrlZ - pch)));
        next = lineFeed ? lineFeed + 1 : pchCtrlZ;
        pchLine[lt] = const_cast<char*>(reinterpret_cast<const char*>(pch));
        ulLineHash[lt] = hashCountedBytes(pch, next, ulRandom, fCase).ulHashVal;
        ++lt;
        pch = next;
    }
    return pch;
}
#endif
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

namespace {
// The lines of a text and the columns of the widest: plain lines (no carriage return, no byte
// above 0x7F) from their length and tabs, the others by LineColumns.
struct LineMeasure {
    int64_t tab;
    int64_t lines = 0;
    int64_t widest = 0;
    bool carriageReturns = false;

    // The line [start, lineFeed] (lineFeed is its line feed, or the text's end), holding `tabs`
    // tabs, and carriage returns or bytes above 0x7F when `others`. Its length with each tab
    // counted `tab` times is its columns when it is plain and more than them when not (a
    // carriage return ends its text early, UTF-8 takes a column for several bytes): a line that
    // cannot be wider than the widest so far is not measured further.
    void add(const unsigned char* start, const unsigned char* lineFeed, int64_t tabs, bool others,
             const unsigned char* pchCtrlZ) {
        ++lines;
        const int64_t length = lineFeed - start;
        const int64_t columns = length - tabs + tabs * tab;
        if (columns > widest)
            widest = others ? std::max(widest, measured(start, length, pchCtrlZ)) : columns;
    }

    // Columns of a line that is not plain.
    __attribute__((noinline)) int64_t measured(const unsigned char* start, int64_t length,
                                               const unsigned char* pchCtrlZ) const {
        return LineColumns(reinterpret_cast<const char*>(start),
                           start + length == pchCtrlZ ? -1 : length + 1, tab)
            .count();
    }

    // One byte at a time, from the start of a line.
    void scalar(const unsigned char* line, const unsigned char* pchCtrlZ) {
        int64_t tabs = 0;
        bool others = false;
        for (const unsigned char* pch = line; pch != pchCtrlZ; ++pch) {
            if (*pch == '\n') {
                add(line, pch, tabs, others, pchCtrlZ);
                line = pch + 1;
                tabs = 0;
                others = false;
            } else {
                tabs += *pch == '\t';
                others |= *pch == '\r' || *pch >= 0x80;
                carriageReturns |= *pch == '\r';
            }
        }
        if (line != pchCtrlZ)
            add(line, pchCtrlZ, tabs, others, pchCtrlZ);
    }
};

#ifdef __x86_64__
// The same, 64 bytes at a time: the line feeds, tabs and other bytes of each block as bit masks,
// and running counts of tabs and other bytes, so that a line's come from two counts.

__attribute__((target("avx2,bmi,lzcnt,popcnt"))) LineMeasure
measureBlocks(LineMeasure measure, const unsigned char* pch, const unsigned char*& pchCtrlZ) {
    constexpr int kBlock = 64;
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i tabByte = _mm256_set1_epi8('\t');
    const __m256i ctrlZ = _mm256_set1_epi8(CTRL_Z);
    const unsigned char* line = pch;
    int64_t tabs = 0, others = 0;             // before pch
    int64_t tabsAtLine = 0, othersAtLine = 0; // before line
    for (; pchCtrlZ - pch >= kBlock; pch += kBlock) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pch));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pch + 32));
        if (const uint64_t ctrlZBits = bitsOf(low, high, ctrlZ)) {
            // An earlier Ctrl-Z: the text ends there, and its last bytes go one at a time.
            pchCtrlZ = pch + _tzcnt_u64(ctrlZBits);
            break;
        }
        uint64_t lfBits = bitsOf(low, high, lf);
        const uint64_t tabBits = bitsOf(low, high, tabByte);
        const uint64_t crBits = bitsOf(low, high, cr);
        measure.carriageReturns |= crBits != 0;
        const uint64_t otherBits = crBits | static_cast<uint32_t>(_mm256_movemask_epi8(low)) |
                                   uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(high))}
                                       << 32;
        if ((tabBits | otherBits) == 0 && tabs == tabsAtLine && others == othersAtLine &&
            measure.widest >= kBlock) {
            // The usual block: no tab and no other byte in it or in the line it goes on, and a
            // widest line that no line inside the block can beat. Only the line its first line
            // feed ends counts, without a branch on where the line feeds lie.
            const int64_t first = pch + _tzcnt_u64(lfBits) - line;
            const unsigned char* next = pch + (kBlock - _lzcnt_u64(lfBits));
            measure.widest = lfBits != 0 && first > measure.widest ? first : measure.widest;
            line = lfBits != 0 ? next : line;
            measure.lines += static_cast<int64_t>(_mm_popcnt_u64(lfBits));
            continue;
        }
        for (; lfBits != 0; lfBits &= lfBits - 1) {
            const auto at = static_cast<unsigned>(_tzcnt_u64(lfBits));
            const uint64_t before = (uint64_t{1} << at) - 1;
            const auto tabsHere = tabs + static_cast<int64_t>(_mm_popcnt_u64(tabBits & before));
            const auto othersHere =
                others + static_cast<int64_t>(_mm_popcnt_u64(otherBits & before));
            measure.add(line, pch + at, tabsHere - tabsAtLine, othersHere != othersAtLine,
                        pchCtrlZ);
            line = pch + at + 1;
            tabsAtLine = tabsHere;
            othersAtLine = othersHere;
        }
        tabs += static_cast<int64_t>(_mm_popcnt_u64(tabBits));
        others += static_cast<int64_t>(_mm_popcnt_u64(otherBits));
    }
    // The rest of the line that the last block left open, then the last bytes one at a time, up
    // to the first Ctrl-Z among them.
    if (const void* first = std::memchr(pch, CTRL_Z, static_cast<size_t>(pchCtrlZ - pch)))
        pchCtrlZ = static_cast<const unsigned char*>(first);
    int64_t lineTabs = tabs - tabsAtLine;
    bool lineOthers = others != othersAtLine;
    for (; pch != pchCtrlZ; ++pch) {
        if (*pch == '\n') {
            measure.add(line, pch, lineTabs, lineOthers, pchCtrlZ);
            line = pch + 1;
            lineTabs = 0;
            lineOthers = false;
        } else {
            lineTabs += *pch == '\t';
            lineOthers |= *pch == '\r' || *pch >= 0x80;
            measure.carriageReturns |= *pch == '\r';
        }
    }
    if (line != pchCtrlZ)
        measure.add(line, pchCtrlZ, lineTabs, lineOthers, pchCtrlZ);
    return measure;
}
#endif
} // namespace

namespace {
const unsigned char* textEnd(const char* pchChar, const char* pchEnd) {
    return reinterpret_cast<const unsigned char*>(pchEnd ? pchEnd : rawmemchr(pchChar, CTRL_Z));
}
} // namespace

MergeEngine::TextLines MergeEngine::MeasureLines(const char* pchChar, int64_t tab,
                                                 const char* pchEnd) {
    const auto* pch = reinterpret_cast<const unsigned char*>(pchChar);
    const auto* pchCtrlZ = textEnd(pchChar, pchEnd);
    LineMeasure measure{std::max<int64_t>(tab, 0)};
#ifdef __x86_64__
    // Not every compiler names LZCNT to __builtin_cpu_supports: its bit is asked of the processor.
    static const bool avx2 = [] {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        const bool lzcnt = __get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx) && (ecx & bit_LZCNT);
        return lzcnt && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
               __builtin_cpu_supports("popcnt");
    }();
    if (avx2) {
        measure = measureBlocks(measure, pch, pchCtrlZ);
        return {measure.lines, measure.widest, reinterpret_cast<const char*>(pchCtrlZ),
                measure.carriageReturns};
    }
#endif
    if (const void* ctrlZ = std::memchr(pch, CTRL_Z, static_cast<size_t>(pchCtrlZ - pch)))
        pchCtrlZ = static_cast<const unsigned char*>(ctrlZ);
    measure.scalar(pch, pchCtrlZ);
    return {measure.lines, measure.widest, reinterpret_cast<const char*>(pchCtrlZ),
            measure.carriageReturns};
}

bool MergeEngine::SameBytes(const char* x, const char* y, const char* endX, const char* endY) {
    endX = reinterpret_cast<const char*>(textEnd(x, endX));
    endY = reinterpret_cast<const char*>(textEnd(y, endY));
    return endX - x == endY - y && std::memcmp(x, y, static_cast<size_t>(endX - x)) == 0;
}

// File B's lines start where file A's do, shifted by the distance between the two texts.
LineIndex MergeEngine::SplitLines(char* pchChar, const char* pchEnd) {
    TRACE_FUNCTION("MergeFrame::SplitLines(char*)");
    const auto* pch = reinterpret_cast<const unsigned char*>(pchChar);
    const auto* pchCtrlZ = textEnd(pchChar, pchEnd);
    const LineIndex lines = pch == pchCtrlZ ? 0 : storeLineStarts(pch, pchCtrlZ, 1);
    const std::ptrdiff_t toFileB = pchStartFileB - pchMemBase;
    for (LineIndex lt = 1; lt <= lines; ++lt)
        pchLine[lines + lt] = pchLine[lt] + toFileB;
    return lines;
}

LineIndex MergeEngine::MakeHashValues(char* pchChar, LineIndex ltIndex, const char* pchEnd) {
    TRACE_FUNCTION("MergeFrame::MakeHashValues(char*,long)");
    return HashLines(pchChar, ltIndex, pchEnd);
}

LineIndex MergeEngine::HashLines(char* pchChar, LineIndex ltIndex, const char* pchEnd) {
    static const Multipliers multipliers;
    const uint32_t* ulRandom = multipliers.ulRandom;

    const CountingRules rules = CountingRules::FromOptions();

    const unsigned char* pch = reinterpret_cast<const unsigned char*>(pchChar);
    // The text always ends in a Ctrl-Z; the first one ends it for the comparison.
    const auto* pchCtrlZ = textEnd(pchChar, pchEnd);
    if (pch == pchCtrlZ)
        return ltIndex - 1;
#ifdef __x86_64__
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
    if (avx2 && !rules.fLeading && !rules.fTrailing && !rules.fAll) {
        pch = hashPlainLines(pch, pchCtrlZ, ltIndex, ulRandom, rules.fCase);
        if (pch == pchCtrlZ)
            return ltIndex - 1;
    }
#endif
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
