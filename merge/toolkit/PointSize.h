// Point sizes of the display font: what the font dialog takes, 1 to kMaxPointSize; a stored 0
// stands for the fixed-width font's default size.
#pragma once
#include <cstdint>

constexpr int16_t kMaxPointSize = 512;
