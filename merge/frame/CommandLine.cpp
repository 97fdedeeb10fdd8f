// The command line: flags, titles, the composite's name and the two file names, the usage and
// version texts, and how a name becomes a full path.
#include "merge/frame/CommandLine.h"

#include "merge/engine/InputFileCheck.h"
#include "merge/engine/LineTables.h"
#include "merge/frame/MergeFrame.h"
#include "merge/toolkit/MessageBox.h"
#include "merge/toolkit/MessageCatalog.h"
#include "merge/toolkit/PathText.h"
#include "merge/toolkit/StringTable.h"
#include "merge/toolkit/Trace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <vector>

namespace {
// The STR_ numbers go to LoadString and FormatString, the MSG_ numbers to GetMessage, so an id
// from one group must not be passed to the functions of the other.
constexpr int STR_NEEDS_PARAMETER = 80;
constexpr int STR_NOT_A_FLAG = 81;
constexpr int STR_PRODUCT_LINE = 137;
constexpr int STR_ERROR = 112;
constexpr int STR_WARNING = 113;
constexpr int MSG_NOT_FOUND = 0;
constexpr int MSG_CANNOT_OPEN = 1;

// Used only to recognise flags: callers keep the original argument for names and titles, whose
// case matters. The cast to unsigned char is needed because std::tolower is undefined for negative
// values, which a plain char can hold for bytes above 127.
std::string lowerCase(std::string text) {
    for (char& ch : text)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// The string id serves twice, as the text with the flag inserted and as the help id of the box.
void flagError(void* owner, int stringId, const std::string& flag) {
    ShowMessageBox({.owner = owner,
                    .title = LoadString(STR_ERROR),
                    .text = FormatString(stringId, flag),
                    .icon = MsgIcon::Error,
                    .helpId = stringId});
}

// This table feeds the usage text only. The parsing in processFlags and NamedFilesToCompare
// compares against literals of its own, so a new flag has to be added in all three places.
constexpr FlagDescription kFlags[] = {
    {"-nologo", nullptr, "start without the product window"},
    {"-replace", nullptr, "save the composite over an existing file without asking"},
    {"-titlea", "TITLE", "show TITLE in place of file A's name"},
    {"-titleb", "TITLE", "show TITLE in place of file B's name"},
    {"-out", "FILE", "save the composite as FILE"},
    {"-base", "FILE", "merge against FILE, the common ancestor of FILE-A and FILE-B"},
    {"-auto", nullptr, "with -base and -out: save, no window, when nothing conflicts"},
};

// The requests answered without a window, each with the flag texts the usage shows for it.
constexpr FlagDescription kRequests[] = {
    {"-h, --help", nullptr, "print this text and end"},
    {"--version", nullptr, "print the name and version and end"},
};

// "  -flag PARAMETER   text" lines, the texts in one column.
std::string flagLines(std::span<const FlagDescription> flags, size_t column) {
    std::string lines;
    for (const FlagDescription& flag : flags) {
        std::string left = std::string("  ") + flag.flag;
        if (flag.parameter)
            left += std::string(" ") + flag.parameter;
        // Pads to the column, but keeps at least two blanks before the text when the left part is
        // long. With column 18, "  -titlea TITLE" (15 characters) is padded to 18, while a left
        // part of 17 would grow to 19 and push its text one place to the right.
        left.resize(std::max(column, left.size() + 2), ' ');
        lines += left + flag.text + "\n";
    }
    return lines;
}

void fileWarning(void* owner, const std::string& text) {
    ShowMessageBox({.owner = owner,
                    .title = LoadString(STR_WARNING),
                    .text = text,
                    .icon = MsgIcon::Warning,
                    .helpId = 0});
}
} // namespace

// The span refers to a constant table with static storage, so callers may keep it for the whole
// run.
std::span<const FlagDescription> CommandLineFlags() {
    return kFlags;
}

std::string UsageText() {
    constexpr size_t kTextColumn = 18;
    std::string text = "Usage: vxmerge [FLAG]... [FILE-A [FILE-B]]\n";
    text += std::string(LoadString(STR_PRODUCT_LINE)) + "\n\n";
    text += "Compares FILE-A with FILE-B line by line in a window, where a merged third\n"
            "file, the composite, is shaped and saved. With fewer than two names, or a name\n"
            "that cannot be compared, the Open Files dialog asks for them. A directory as\n"
            "FILE-B means the file of FILE-A's name in that directory. An empty file or\n"
            "/dev/null (git's side of an added or deleted file) has no lines: every line\n"
            "of the other file is unique.\n\n";
    text += "Flags, in small letters or capitals, mixed with the names in any order:\n";
    text += flagLines(kFlags, kTextColumn);
    text += flagLines(kRequests, kTextColumn);
    text += "A flag's parameter is the next argument and must not begin with \"-\".\n"
            "A flag that is not known or lacks its parameter is reported in a box, and the\n"
            "program ends.\n\n";
    text += "With -base, a line that one side changed and the other left as the base has it\n"
            "is taken and the other side's old line left out; where both sides changed the\n"
            "same lines differently, both versions stay in the composite as a conflict, in\n"
            "the conflict colour, until you include or exclude any of their lines. Ctrl+J\n"
            "and Ctrl+K go to the next and previous conflict.\n\n";
    text += "Exit codes:\n"
            "  0    the window was closed, or the program ended after reporting a wrong flag\n"
            "       or a file that cannot be compared, or after a cancelled Open Files dialog\n"
            "       (with -base: only once the composite was saved, under the -out name\n"
            "       when one was given)\n"
            "  1    with -base: the composite was not saved, or the files could not be\n"
            "       merged; or this text or the version could not be written\n"
            "  255  the help file vxmerge.hlp was not found\n";
    return text;
}

std::string VersionText() {
    return std::string("Varnix Merge ") + VX_VERSION + "\n";
}

std::optional<std::string> RequestedText(const std::vector<std::string>& arguments) {
    // Starts at 1 because argument 0 is the program's name. The scan knows nothing of flag
    // parameters: a request counts at any position, and the first one found decides between the
    // two texts.
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string arg = lowerCase(arguments[i]);
        if (arg == "-h" || arg == "--help")
            return UsageText();
        if (arg == "--version")
            return VersionText();
    }
    return std::nullopt;
}

// Returns one more than the number of names found, or -1 after a flag error. For the arguments
// "-out c.txt a b" the result is 3, with c.txt as the composite's name. Flags and names stored
// before an error keep their values.
int MergeFrame::processFlags(const std::vector<std::string>& arguments) {
    TRACE_FUNCTION("MergeFrame::processFlags()");
    const int argc = static_cast<int>(arguments.size());
    int newArgc = 1;
    // The test of newArgc ends the walk at the first flag error, so at most one box is shown.
    for (int i = 1; i < argc && newArgc > 0; ++i) {
        const std::string arg = lowerCase(arguments[i]);
        // An empty argument counts as a name; testing for it first also keeps arg[0] from being
        // read on an empty string.
        if (arg.empty() || arg[0] != '-') {
            if (newArgc == 1) {
                TRACE_TEXT("Setting files[ FILE_A ] to " + arguments[i]);
                files[FILE_A] = arguments[i];
            } else if (newArgc == 2) {
                TRACE_TEXT("Setting files[ FILE_B ] to " + arguments[i]);
                files[FILE_B] = arguments[i];
            } else {
                TRACE_TEXT("Too many command line arguments");
            }
            // A third or later name is counted but not stored, so a result above 3 tells the
            // caller that there were too many.
            ++newArgc;
        } else if (arg == "-nologo") {
            TRACE_TEXT("Setting fNoLogo");
            fNoLogo = true;
        } else if (arg == "-replace") {
            TRACE_TEXT("Setting fReplace");
            fReplace = true;
        } else if (arg == "-auto") {
            TRACE_TEXT("Setting fAuto");
            fAuto = true;
        } else {
            // From here on the flag takes a parameter, so i moves to it and the loop's own step
            // then goes past it. In both error reports arguments[i - 1] is the flag as the user
            // typed it, not the lower-case copy.
            ++i;
            // The test for the end must come first, since arguments[argc] does not exist. An empty
            // parameter is accepted, so a title can be set to empty text.
            if (i == argc || (!arguments[i].empty() && arguments[i][0] == '-')) {
                flagError(frameWindow(), STR_NEEDS_PARAMETER, arguments[i - 1]);
                newArgc = -1;
            } else if (arg == "-titlea") {
                TRACE_TEXT("Setting titles[ FILE_A ] to " + arguments[i]);
                titles[FILE_A] = arguments[i];
            } else if (arg == "-titleb") {
                TRACE_TEXT("Setting titles[ FILE_B ] to " + arguments[i]);
                titles[FILE_B] = arguments[i];
            } else if (arg == "-out") {
                TRACE_TEXT("Setting files[ COMPOSITE ] to " + arguments[i]);
                files[COMPOSITE] = arguments[i];
            } else if (arg == "-base") {
                TRACE_TEXT("Setting baseFile to " + arguments[i]);
                baseFile = arguments[i];
            } else {
                flagError(frameWindow(), STR_NOT_A_FLAG, arguments[i - 1]);
                newArgc = -1;
            }
        }
    }
    return newArgc;
}

namespace {
// MakeFullPath without its box: for outcome 1, `message` and `insert` are the warning's.
int classifyPath(std::string& fileName, int& message, std::string& insert) {
    // Results: 0 for a file that can be compared, 3 for a directory, 1 for a name to warn about.
    // `fileName` is replaced by the full path for 0 and 3 and stays as given for 1.
    std::string full;
    if (!fileName.empty() && fileName[0] == '/') {
        full = CleanAbsolutePath(fileName);
    } else {
        std::string directory;
        // GetDefaultDir ends its result with "/", so the name can be appended directly. An empty
        // name or an unknown current directory leaves `full` empty, which is reported below as not
        // found.
        if (!fileName.empty() && GetDefaultDir(directory))
            full = CleanAbsolutePath(directory + fileName);
    }
    struct stat status {};
    // The length limit counts the terminating zero, hence >=. stat follows symbolic links, so a
    // link is judged by what it points to, and `status` is valid only once this test has been
    // passed.
    if (full.empty() || full.size() >= PATH_MAX || ::stat(full.c_str(), &status) != 0) {
        message = MSG_NOT_FOUND;
        insert = fileName;
        return 1;
    }
    int result = 0;
    // back() needs a name that is not empty; an empty one has already returned above, because it
    // leaves `full` empty.
    if (!S_ISDIR(status.st_mode) && fileName.back() == '/') {
        // "name/" asks for a directory; a file of that name is not one.
        message = MSG_NOT_FOUND;
        insert = fileName;
        return 1;
    }
    if (S_ISDIR(status.st_mode)) {
        // A directory's path ends with exactly one added "/" at most, the root keeping its own, so
        // that a caller can append a file name directly.
        if (full.back() != '/')
            full += '/';
        result = 3;
    } else if (!S_ISREG(status.st_mode) && !IsNullDevice(status)) {
        // A pipe or a device would block or never end when read: only regular files compare,
        // and /dev/null as a file with no lines.
        message = MSG_CANNOT_OPEN;
        // This message shows the full path, whereas the not-found ones show the name as it was
        // given.
        insert = full;
        return 1;
    }
    fileName = full;
    return result;
}

// The text after the last "/" of a path.
std::string lastName(const std::string& path) {
    // "/old/a.txt" gives "a.txt"; a path without "/" is returned whole, and one that ends in "/"
    // gives an empty name.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

int MakeFullPath(std::string& fileName, void* owner) {
    TRACE_FUNCTION("MakeFullPath(char*,IWindow*)");
    TRACE_TEXT("fileName is " + fileName);
    int message = 0;
    std::string insert;
    // Only result 1 shows a box. A directory comes back silently as 3, leaving it to the caller to
    // decide whether one is acceptable.
    const int result = classifyPath(fileName, message, insert);
    if (result == 1) {
        fileWarning(owner, GetMessage(message, {insert}));
        return 1;
    }
    TRACE_TEXT("fileName is now " + fileName);
    return result;
}

// The walk of processFlags and the naming rules of the start-up, without a box or a trace and
// without setting anything.
std::optional<std::array<std::string, 2>>
NamedFilesToCompare(const std::vector<std::string>& arguments) {
    // This walk must take the same arguments as names and as parameters as processFlags does; a
    // flag added there without a parameter also belongs in the condition below, or its next
    // argument would be skipped here.
    const size_t argc = arguments.size();
    std::vector<std::string> names;
    for (size_t i = 1; i < argc; ++i) {
        const std::string arg = lowerCase(arguments[i]);
        if (arg.empty() || arg[0] != '-') {
            names.push_back(arguments[i]);
        } else if (arg != "-nologo" && arg != "-replace" && arg != "-auto") {
            ++i;
            // A flag error ends the program; a base makes it a merge against the base.
            if (i == argc || (!arguments[i].empty() && arguments[i][0] == '-') ||
                (arg != "-titlea" && arg != "-titleb" && arg != "-out"))
                return std::nullopt;
        }
    }
    if (names.size() < 2)
        return std::nullopt;
    std::array<std::string, 2> paths = {names[0], names[1]};
    int message = 0;
    std::string insert;
    // File A has to be a file: a directory (3) ends the attempt just as a warning (1) does.
    if (classifyPath(paths[0], message, insert) != 0)
        return std::nullopt;
    int resultB = classifyPath(paths[1], message, insert);
    if (resultB == 3) {
        // With A as "/new/a.txt" and B as "/old/", B becomes "/old/a.txt". The second
        // classification is needed because that file may be absent or may itself be a directory;
        // both are turned down below.
        paths[1] += lastName(paths[0]);
        resultB = classifyPath(paths[1], message, insert);
    }
    if (resultB != 0 || IsSameInputFile(paths[0], paths[1]))
        return std::nullopt;
    return paths;
}

bool GetDefaultDir(std::string& defaultDir) {
    TRACE_FUNCTION("GetDefaultDir(char*)");
    std::vector<char> buffer(PATH_MAX);
    // On failure, which includes a current directory too long for the buffer, `defaultDir` is left
    // as it was.
    if (::getcwd(buffer.data(), buffer.size()) == nullptr)
        return false;
    defaultDir = buffer.data();
    // The root directory already is "/", so adding another would double it.
    if (defaultDir.empty() || defaultDir.back() != '/')
        defaultDir += '/';
    return true;
}
