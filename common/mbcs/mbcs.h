// Code page detection and the double-byte-safe search for the last occurrence of a character.
#pragma once
#include <cstdint>

// 1 after mcinit for a single-byte code page, 0 for a double-byte one, -1 before mcinit ran.
extern int32_t singleByteCP;
// 1 for a single-byte code page, 0 for a double-byte one.
extern int16_t SBCSmode;
// Up to ten lead-byte ranges (first, last), ended by the first pair of two zero bytes.
extern unsigned char DbcsCodeRange[20];

int mcinit();
