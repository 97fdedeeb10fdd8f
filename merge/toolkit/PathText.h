// Paths formed lexically, from the user's own names: no links are followed, nothing is asked of
// the file system.
#pragma once
#include <string>

// `path` (absolute) with "." and empty parts dropped and "name/.." folded away, without a
// trailing "/" except for the root: "/a/./b//../c/" gives "/a/c", "/.." gives "/".
std::string CleanAbsolutePath(const std::string& path);
