// The command line: the flags it knows and the texts it prints, and how the names of the command
// line and of the Open Files dialog become full paths.
#pragma once
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

// One flag of MergeFrame::processFlags, as the usage text describes it.
struct FlagDescription {
    const char* flag;      // in small letters; capitals are accepted as well
    const char* parameter; // the name of its parameter, null when it takes none
    const char* text;      // what it does, in a few words
};

// Every flag MergeFrame::processFlags knows, in the order the usage text lists them. A new flag
// gets a row here and its branch in processFlags.
std::span<const FlagDescription> CommandLineFlags();

// What "-h" or "--help" prints: the form of the command line, each flag, the exit codes.
std::string UsageText();

// What "--version" prints: the product's name and version.
std::string VersionText();

// The text the command line asks for in place of a window: the usage when an argument is "-h"
// or "--help", the version when it is "--version" (any case; the first such argument counts,
// wherever it stands), otherwise nothing.
std::optional<std::string> RequestedText(const std::vector<std::string>& arguments);

// Makes `fileName` a full path (a relative name lies in the current directory; "." and ".." are
// folded without following links) and classifies it: 0 an existing regular file or /dev/null, 3 a
// directory (the name then ends in "/"), 1 anything else, after a warning box owned by `owner`
// (message 0 when nothing is there, message 1 for a pipe, other device or the like); then
// `fileName` is unchanged.
int MakeFullPath(std::string& fileName, void* owner);

// The full paths of file A and file B when `arguments` (argument 0 is the program) name two files
// that the start-up compares as they are: no flag error and no base, both names existing files
// (file B may name a directory holding a file of file A's name), not one file twice. Nothing is
// shown or set; otherwise nothing.
std::optional<std::array<std::string, 2>>
NamedFilesToCompare(const std::vector<std::string>& arguments);

// The current directory ending in "/"; false (and `defaultDir` unchanged) when it is unknown.
bool GetDefaultDir(std::string& defaultDir);
