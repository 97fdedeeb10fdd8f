/*
 * Finds fixed texts by id and fills in an insert. An unknown id gives an empty text, so
 * FormatString then returns an empty string too.
 */
#include "merge/frame/StringTable.h"

#include <map>

namespace {
const std::map<int, const char*>& table() {
    // Built on the first call. The texts are literals, so pointers from LoadString stay valid for
    // the whole run.
    static const std::map<int, const char*> strings = {
        {48, "Composite"},
        {84, "Unable to open %s."},
        {90, "Too many lines - must be less than 65536 in total."},
        {91, "Unable to allocate enough memory to complete the action."},
        {110, "This action will rebuild the composite file, discarding any changes you have made.  "
              "Do you want to continue?"},
        {112, "Error"},
        {113, "Warning"},
    };
    return strings;
}
} // namespace

const char* LoadString(int id) {
    auto it = table().find(id);
    return it == table().end() ? "" : it->second;
}

std::string FormatString(int id, const std::string& insert) {
    std::string text = LoadString(id);
    auto pos = text.find("%s");
    // The insert is not scanned again: a "%s" inside it stays as it is.
    if (pos != std::string::npos)
        text.replace(pos, 2, insert);
    return text;
}
