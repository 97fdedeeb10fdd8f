/*
 * Splits the path at its slashes and keeps the parts on a stack, so that ".." takes off the part
 * before it: "/a/b/../c" leaves a and c.
 */
#include "merge/toolkit/PathText.h"

#include <vector>

std::string CleanAbsolutePath(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            // At the root there is nothing to take off, so a leading ".." is dropped.
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    return result.empty() ? "/" : result;
}
