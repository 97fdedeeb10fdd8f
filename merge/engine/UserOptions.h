// The user's comparison and display options, kept for the whole run and stored in the profile as
// one 96-byte little-endian image (the struct below is that image; the static_asserts in
// UserOptions.cpp prove its layout).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

struct userOptions {
    uint8_t lColour[8];              // colour code (0-15) of each colour role 0-7
    uint16_t fIgnoreLeadingBlanks;   // hashing skips leading blanks (set only when exactly 1)
    uint16_t fIgnoreTrailingBlanks;  // hashing ignores trailing blanks
    uint16_t fIgnoreAllBlanks;       // hashing ignores every blank
    uint16_t fInterleaveUniqueLines; // unique lines of A and B alternate in the composite
    int16_t sPointSize;              // point size of the text font; 0 = the default size
    char szFacename[60];             // face name of the text font, zero-terminated; empty = default
    uint16_t fsFontSelection;        // carried along with the record, used by nothing else
    uint16_t fCaseSensitive;         // capital and small letters differ when hashing
    uint16_t fill1;                  // never interpreted
    int32_t cbTab;                   // columns one tab character stands for
    uint16_t fShowLineNumbers;       // the views show line numbers
    uint16_t fShowExcludedLines;     // the composite view shows excluded lines
    uint16_t fShowInformationArea;   // the information area is shown
    uint16_t fill2;                  // never interpreted
};

constexpr std::size_t kOptionsImageSize = 96;
using OptionsImage = std::array<uint8_t, kOptionsImageSize>;

extern const uint8_t lDefColour[8]; // default colour of each colour role
extern userOptions uoUserOptions;   // the program's one options record

// Settings kept in the profile beside the record, each under a key of its own.
extern bool fShowInnerDifferences; // the views mark what differs inside changed lines (default on)

// The record with every field at its default.
userOptions DefaultUserOptions();

OptionsImage OptionsToImage(const userOptions& options);

// Copies a stored image over `options` when it is exactly 96 bytes long and returns true;
// a value of any other length leaves `options` as it was and returns false.
bool OptionsFromImage(std::string_view stored, userOptions& options);

// Brings a record read from the profile within what the program can use: every Boolean field
// becomes 0 or 1 (any value but 0 is 1, so that a command's exclusive OR switches it off again),
// a point size above kMaxPointSize becomes kMaxPointSize and one below 0 the default size 0.
// Every other byte stays as it was read.
void NormaliseStoredOptions(userOptions& options);

// Writes one trace line per field ("uoUserOptions.cbTab is 4", ...).
void TraceUserOptions(const userOptions& options);
