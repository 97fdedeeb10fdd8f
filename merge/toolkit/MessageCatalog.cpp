/*
 * Looks messages up in a text file that is read on first use, with the string table behind it.
 * GetMessage gets the map from messages(), then sends a hit through fillInserts and a miss through
 * pairedWording. Path and map share one static Catalog, and SetCatalogPath only marks it stale, so
 * later edits of the file go unnoticed until that is called again.
 */
#include "merge/toolkit/MessageCatalog.h"

#include "merge/toolkit/ProductFiles.h"
#include "merge/toolkit/StringTable.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>

namespace {

// The catalog as last read; `loaded` is false until the first lookup after a path change.
struct Catalog {
    std::string path = ProductDataDir() + "VXMERGE.MSG";
    bool loaded = false;
    std::map<int, std::string> messages;
};

Catalog& catalog() {
    static Catalog instance;
    return instance;
}

// Splits "0007 File %1 already exists." into 7 and its text; false for any other kind of line.
bool parseLine(std::string line, int& number, std::string& text) {
    // The file is opened in binary mode, so a CR LF line still ends in its carriage return here.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const char* first = line.data();
    const char* last = first + line.size();
    auto [end, error] = std::from_chars(first, last, number);
    // For "0007 File" the number ends at the blank. A line holding only "12" stops at `last` and
    // must be refused before *end is read. from_chars accepts a minus sign, hence the test for
    // negatives.
    if (error != std::errc() || end == last || (*end != ' ' && *end != '\t') || number < 0)
        return false;
    text.assign(end + 1, last);
    return !text.empty();
}

std::map<int, std::string> readCatalog(const std::string& path) {
    std::map<int, std::string> messages;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        int number = 0;
        std::string text;
        if (line.starts_with('#') || !parseLine(line, number, text))
            continue;
        // emplace leaves an existing entry alone, which is what makes the first of two equal
        // numbers count.
        messages.emplace(number, std::move(text));
    }
    return messages;
}

const std::map<int, std::string>& messages() {
    Catalog& current = catalog();
    if (!current.loaded) {
        current.messages = readCatalog(current.path);
        // Set even when the file could not be opened, so a missing catalog is not tried again at
        // every lookup.
        current.loaded = true;
    }
    return current.messages;
}

// Fills %1 ... %9, %% and %n of a catalog text in one pass.
std::string fillInserts(const std::string& text, const std::vector<std::string>& inserts) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        // A % at the very end of the text gets '\0' as its follower and is therefore copied as it
        // stands.
        char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] != '%' || !(next == '%' || next == 'n' || (next >= '1' && next <= '9'))) {
            result += text[i];
            continue;
        }
        // Steps over the character after the %. The digit '1' means index 0, so %3 with two
        // inserts adds nothing.
        ++i;
        if (next == '%')
            result += '%';
        else if (next == 'n')
            result += '\n';
        else if (size_t k = next - '1'; k < inserts.size())
            result += inserts[k];
    }
    return result;
}

// The string-table wording of message `number`, its places filled from the inserts. String 117
// already names the program, so message 8's first insert is left out.
std::string pairedWording(int number, const std::vector<std::string>& inserts) {
    int stringId = 0;
    size_t firstInsert = 0;
    if (number >= 0 && number <= 6) {
        // Each range maps by a fixed offset: message 3 gives string 86, and message 20 gives 71 +
        // 2 = 73.
        stringId = 83 + number;
    } else if (number == 7) {
        stringId = 111;
    } else if (number == 8) {
        stringId = 117;
        firstInsert = 1;
    } else if (number >= 9 && number <= 15) {
        stringId = 64 + (number - 9);
    } else if (number == 16 || number == 17) {
        stringId = 96 + (number - 16);
    } else if (number >= 18 && number <= 24) {
        stringId = 71 + (number - 18);
    } else {
        return {};
    }
    // Message 8 without inserts would otherwise start copying one past the end of the vector.
    firstInsert = std::min(firstInsert, inserts.size());
    return FormatString(stringId,
                        std::vector<std::string>(inserts.begin() + firstInsert, inserts.end()));
}
} // namespace

void SetCatalogPath(const std::string& path) {
    Catalog& current = catalog();
    current.path = path.empty() ? ProductDataDir() + "VXMERGE.MSG" : path;
    current.loaded = false;
    current.messages.clear();
}

std::string GetMessage(int number, const std::vector<std::string>& inserts) {
    const auto& all = messages();
    auto it = all.find(number);
    return it != all.end() ? fillInserts(it->second, inserts) : pairedWording(number, inserts);
}
