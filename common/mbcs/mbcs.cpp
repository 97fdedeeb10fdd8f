/*
 * Turns the locale's character set name into a code page, and that into the lead-byte ranges by
 * which mcstrrchr steps over whole characters. The ranges and both mode variables are globals
 * shared by all callers. Until mcinit or mcinitCodePage fills them, the ranges are all zero, so
 * isdbcs1 returns false and the search goes byte by byte.
 */
#include "common/mbcs/mbcs.h"

#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>

int32_t singleByteCP = -1;
int16_t SBCSmode = 0;
unsigned char DbcsCodeRange[20] = {};

namespace {
// Lead-byte ranges of the double-byte code pages, each list ended by a zero pair.
struct DbcsCodePage {
    uint32_t codePage;
    // Holds at most two ranges, since the last pair must stay zero to end the list.
    unsigned char ranges[6];
};

constexpr DbcsCodePage kDbcsCodePages[] = {
    {932, {0x81, 0x9F, 0xE0, 0xFC, 0, 0}}, // Japanese
    {942, {0x81, 0x9F, 0xE0, 0xFC, 0, 0}},
    {934, {0x81, 0xBF, 0, 0}}, // Korean
    {944, {0x81, 0xBF, 0, 0}},
    {936, {0x81, 0xFC, 0, 0}}, // Simplified Chinese
    {938, {0x81, 0xFC, 0, 0}}, // Traditional Chinese
    {948, {0x81, 0xFC, 0, 0}},
};

struct CodesetName {
    const char* name;
    uint32_t codePage;
};

constexpr CodesetName kDbcsCodesets[] = {
    {"Shift_JIS", 932}, {"SJIS", 932},   {"CP932", 932}, {"Windows-31J", 932}, {"GBK", 936},
    {"GB18030", 936},   {"GB2312", 936}, {"CP936", 936}, {"Big5", 938},        {"Big5-HKSCS", 938},
};
} // namespace

uint32_t CodePageOfCodeset(const char* codeset) {
    for (const CodesetName& entry : kDbcsCodesets)
        if (strcasecmp(codeset, entry.name) == 0)
            return entry.codePage;
    return 0;
}

uint32_t GetKBCodePage() {
    // A locale object of its own, so that asking leaves the program's locale as it is.
    locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0))
        return 0;
    // The name belongs to the locale object, so it is looked up before freelocale.
    uint32_t codePage = CodePageOfCodeset(nl_langinfo_l(CODESET, user));
    freelocale(user);
    return codePage;
}

int mcinitCodePage(uint32_t codePage) {
    SBCSmode = 0;
    // Removes the ranges of an earlier call; the single-byte path below writes none itself.
    std::memset(DbcsCodeRange, 0, sizeof DbcsCodeRange);
    for (const DbcsCodePage& entry : kDbcsCodePages) {
        if (entry.codePage == codePage) {
            std::memcpy(DbcsCodeRange, entry.ranges, sizeof entry.ranges);
            singleByteCP = 0;
            return 0;
        }
    }
    singleByteCP = 1;
    SBCSmode = 1;
    return 1;
}

int mcinit() {
    return mcinitCodePage(GetKBCodePage());
}

bool isdbcs1(unsigned char c) {
    // With 932, 0x83 falls in the first range, while 0xB1 matches neither and stops at the zero
    // pair.
    for (size_t i = 0; i + 1 < sizeof DbcsCodeRange; i += 2) {
        unsigned char first = DbcsCodeRange[i];
        unsigned char last = DbcsCodeRange[i + 1];
        if (first == 0 && last == 0)
            return false;
        if (c >= first && c <= last)
            return true;
    }
    return false;
}

const char* mcstrrchr(const char* s, uint16_t c) {
    if (c == 0)
        return s + std::strlen(s);
    const unsigned char lead = c >> 8;
    const unsigned char low = c & 0xFF;
    const char* result = nullptr;
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    // With 932, searching 61 5C 83 5C 62 (hex) for 0x5C gives offset 1: the 5C at offset 3 is
    // skipped as the second byte of 83 5C.
    while (*p != 0) {
        if (isdbcs1(*p)) {
            // A step of two from here would jump over the terminating zero.
            if (p[1] == 0)
                break;
            if (lead != 0 && p[0] == lead && p[1] == low)
                result = reinterpret_cast<const char*>(p);
            p += 2;
        } else {
            if (lead == 0 && *p == low)
                result = reinterpret_cast<const char*>(p);
            ++p;
        }
    }
    return result;
}
