// Code page detection and the double-byte-safe search for the last occurrence of a character.
//
// In a double-byte code page a lead byte and the byte after it form one character; that second
// byte may have any value, a backslash or a slash included. Searching byte by byte would find
// such a second byte; mcstrrchr steps over whole characters instead.
#pragma once
#include <cstdint>

// 1 after mcinit for a single-byte code page, 0 for a double-byte one, -1 before mcinit ran.
extern int32_t singleByteCP;
// 1 for a single-byte code page, 0 for a double-byte one.
extern int16_t SBCSmode;
// Up to ten lead-byte ranges (first, last), ended by the first pair of two zero bytes.
extern unsigned char DbcsCodeRange[20];

// Detects the code page of the user's locale and sets the three variables above. Returns 1 for a
// single-byte code page, 0 for a double-byte one.
int mcinit();

// As mcinit, for the given code page. Japanese 932/942, Korean 934/944, Simplified Chinese 936
// and Traditional Chinese 938/948 are double-byte; every other code page counts as single-byte.
int mcinitCodePage(uint32_t codePage);

// The code page of the user's locale: 932, 936 or 938 for the double-byte character sets, 0 for
// every other set, which this library treats as single-byte.
uint32_t GetKBCodePage();

// The code page a locale character set name stands for (932, 936, 938), or 0; case is ignored.
uint32_t CodePageOfCodeset(const char* codeset);

// True when the byte `c` is a lead byte of the current code page.
bool isdbcs1(unsigned char c);

// The last occurrence of `c` in the zero-terminated string `s`, or null when there is none; for
// `c` = 0, the terminating zero. A `c` with a high byte of 0 is a single-byte character, otherwise
// a double-byte character: lead byte high, second byte low. A lead byte directly before the
// terminating zero ends the search.
const char* mcstrrchr(const char* s, uint16_t c);
inline char* mcstrrchr(char* s, uint16_t c) {
    return const_cast<char*>(mcstrrchr(static_cast<const char*>(s), c));
}
