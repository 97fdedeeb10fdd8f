/*
 * Holds the program's options record and turns it into its stored image and back by plain memory
 * copy, which is why the compile-time checks pin the layout. A stored value passes through
 * OptionsFromImage, which tests only its length, and then through NormaliseStoredOptions, which
 * brings the flags and the point size into range. The record starts out with the defaults, so it
 * is usable before anything is loaded.
 */
#include "merge/engine/UserOptions.h"

#include "merge/toolkit/PointSize.h"
#include "merge/toolkit/Trace.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

// The image is copied without swapping bytes, so on a big-endian machine every field wider than
// one byte would be stored the wrong way round.
static_assert(std::endian::native == std::endian::little, "the stored image is little-endian");
static_assert(sizeof(userOptions) == kOptionsImageSize);
static_assert(offsetof(userOptions, lColour) == 0);
static_assert(offsetof(userOptions, fIgnoreLeadingBlanks) == 8);
static_assert(offsetof(userOptions, fIgnoreTrailingBlanks) == 10);
static_assert(offsetof(userOptions, fIgnoreAllBlanks) == 12);
static_assert(offsetof(userOptions, fInterleaveUniqueLines) == 14);
static_assert(offsetof(userOptions, sPointSize) == 16);
static_assert(offsetof(userOptions, szFacename) == 18);
static_assert(offsetof(userOptions, fsFontSelection) == 78);
static_assert(offsetof(userOptions, fCaseSensitive) == 80);
// The two filler fields stand where padding would otherwise go: fill1 at 82 brings the four-byte
// cbTab to 84, and fill2 at 94 ends the record at 96.
static_assert(offsetof(userOptions, fill1) == 82);
static_assert(offsetof(userOptions, cbTab) == 84);
static_assert(offsetof(userOptions, fShowLineNumbers) == 88);
static_assert(offsetof(userOptions, fShowExcludedLines) == 90);
static_assert(offsetof(userOptions, fShowInformationArea) == 92);
static_assert(offsetof(userOptions, fill2) == 94);

const uint8_t lDefColour[8] = {1, 12, 11, 8, 7, 6, 5, 0};

userOptions DefaultUserOptions() {
    // The braces zero the whole record, so whatever is not set below starts as 0 or as an empty
    // face name.
    userOptions options{};
    std::memcpy(options.lColour, lDefColour, sizeof options.lColour);
    options.fCaseSensitive = 1;
    options.cbTab = 4;
    options.fShowExcludedLines = 1;
    options.fShowInformationArea = 1;
    return options;
}

userOptions uoUserOptions = DefaultUserOptions();
bool fShowInnerDifferences = true;

OptionsImage OptionsToImage(const userOptions& options) {
    OptionsImage image;
    std::memcpy(image.data(), &options, image.size());
    return image;
}

bool OptionsFromImage(std::string_view stored, userOptions& options) {
    // Tested before the copy, so a value of 95 or 97 bytes never touches the record.
    if (stored.size() != kOptionsImageSize)
        return false;
    std::memcpy(&options, stored.data(), kOptionsImageSize);
    return true;
}

void NormaliseStoredOptions(userOptions& options) {
    // The list is written out by hand: a new Boolean field must be added here too. A stored 2
    // becomes 1.
    for (uint16_t* flag :
         {&options.fIgnoreLeadingBlanks, &options.fIgnoreTrailingBlanks, &options.fIgnoreAllBlanks,
          &options.fInterleaveUniqueLines, &options.fCaseSensitive, &options.fShowLineNumbers,
          &options.fShowExcludedLines, &options.fShowInformationArea})
        *flag = *flag != 0;
    options.sPointSize = std::clamp<int16_t>(options.sPointSize, 0, kMaxPointSize);
}

void TraceUserOptions(const userOptions& options) {
    if (!fTraceOn)
        return;
    auto line = [](const char* name, long value) {
        TraceText(std::string("uoUserOptions.") + name + " is " + std::to_string(value));
    };
    for (int i = 0; i < 8; ++i)
        TraceText("uoUserOptions.lColour[ " + std::to_string(i) + " ] is " +
                  std::to_string(options.lColour[i]));
    line("fIgnoreLeadingBlanks", options.fIgnoreLeadingBlanks);
    line("fIgnoreTrailingBlanks", options.fIgnoreTrailingBlanks);
    line("fIgnoreAllBlanks", options.fIgnoreAllBlanks);
    line("fInterleaveUniqueLines", options.fInterleaveUniqueLines);
    line("sPointSize", options.sPointSize);
    // The stored face name may fill all 60 bytes without a closing zero, so the length is bounded
    // by the array.
    std::string face(options.szFacename, strnlen(options.szFacename, sizeof options.szFacename));
    TraceText("uoUserOptions.szFacename is " + face);
    line("fsFontSelection", options.fsFontSelection);
    line("fCaseSensitive", options.fCaseSensitive);
    line("cbTab", options.cbTab);
    line("fShowLineNumbers", options.fShowLineNumbers);
    line("fShowExcludedLines", options.fShowExcludedLines);
    line("fShowInformationArea", options.fShowInformationArea);
}
