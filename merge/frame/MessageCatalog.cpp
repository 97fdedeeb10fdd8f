/*
 * Builds a message from string 83 + number and its first insert: message 1 with "a.txt" gives
 * "Unable to open a.txt."
 */
#include "merge/frame/MessageCatalog.h"

#include "merge/frame/StringTable.h"

namespace {
std::string catalogPath;
}

void SetCatalogPath(const std::string& path) {
    catalogPath = path;
}

std::string GetMessage(int number, const std::vector<std::string>& inserts) {
    // Messages 0 to 6 pair with strings 83 to 89.
    if (number >= 0 && number <= 6 && !inserts.empty())
        return FormatString(83 + number, inserts[0]);
    return {};
}
