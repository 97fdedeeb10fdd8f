// The sixteen colour codes that the colour table uoUserOptions.lColour holds for each colour role,
// and their RGB values.
#pragma once
#include <cstdint>

using ColourCode = uint8_t;

constexpr ColourCode COLOUR_WHITE = 0;
constexpr ColourCode COLOUR_BLACK = 7;

// 0 white, 1 blue, 2 red, 3 pink, 4 green, 5 cyan, 6 yellow, 7 black, 8 dark gray, 9 dark blue,
// 10 dark red, 11 dark pink, 12 dark green, 13 dark cyan, 14 brown, 15 pale gray.
constexpr uint32_t kColourRgb[16] = {
    0xFFFFFF, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0x000000,
    0x808080, 0x000080, 0x800000, 0x800080, 0x008000, 0x008080, 0x808000, 0xC0C0C0,
};

// RGB of `code`. The colour table comes from the user's profile, so a code above 15 is possible;
// only its low four bits are used.
constexpr uint32_t ColourRgb(ColourCode code) {
    return kColourRgb[code & 0x0F];
}
