// The command line: flags, titles, the composite's name and the two file names, and how a name
// becomes a full path.
#include "merge/frame/CommandLine.h"

#include "merge/engine/LineTables.h"
#include "merge/frame/MergeFrame.h"
#include "merge/toolkit/MessageBox.h"
#include "merge/toolkit/MessageCatalog.h"
#include "merge/toolkit/PathText.h"
#include "merge/toolkit/StringTable.h"
#include "merge/toolkit/Trace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <vector>

namespace {
constexpr int STR_NEEDS_PARAMETER = 80;
constexpr int STR_NOT_A_FLAG = 81;
constexpr int STR_ERROR = 112;
constexpr int STR_WARNING = 113;
constexpr int MSG_NOT_FOUND = 0;
constexpr int MSG_CANNOT_OPEN = 1;

std::string lowerCase(std::string text) {
    for (char& ch : text)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

void flagError(void* owner, int stringId, const std::string& flag) {
    ShowMessageBox({.owner = owner,
                    .title = LoadString(STR_ERROR),
                    .text = FormatString(stringId, flag),
                    .icon = MsgIcon::Error,
                    .helpId = stringId});
}

void fileWarning(void* owner, const std::string& text) {
    ShowMessageBox({.owner = owner,
                    .title = LoadString(STR_WARNING),
                    .text = text,
                    .icon = MsgIcon::Warning,
                    .helpId = 0});
}
} // namespace

int MergeFrame::processFlags(const std::vector<std::string>& arguments) {
    TRACE_FUNCTION("MergeFrame::processFlags()");
    const int argc = static_cast<int>(arguments.size());
    int newArgc = 1;
    for (int i = 1; i < argc && newArgc > 0; ++i) {
        const std::string arg = lowerCase(arguments[i]);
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
            ++newArgc;
        } else if (arg == "-nologo") {
            TRACE_TEXT("Setting fNoLogo");
            fNoLogo = true;
        } else if (arg == "-replace") {
            TRACE_TEXT("Setting fReplace");
            fReplace = true;
        } else {
            ++i;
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
            } else {
                flagError(frameWindow(), STR_NOT_A_FLAG, arguments[i - 1]);
                newArgc = -1;
            }
        }
    }
    return newArgc;
}

int MakeFullPath(std::string& fileName, void* owner) {
    TRACE_FUNCTION("MakeFullPath(char*,IWindow*)");
    TRACE_TEXT("fileName is " + fileName);
    std::string full;
    if (!fileName.empty() && fileName[0] == '/') {
        full = CleanAbsolutePath(fileName);
    } else {
        std::string directory;
        if (!fileName.empty() && GetDefaultDir(directory))
            full = CleanAbsolutePath(directory + fileName);
    }
    struct stat status {};
    if (full.empty() || full.size() >= PATH_MAX || ::stat(full.c_str(), &status) != 0) {
        fileWarning(owner, GetMessage(MSG_NOT_FOUND, {fileName}));
        return 1;
    }
    int result = 0;
    if (!S_ISDIR(status.st_mode) && fileName.back() == '/') {
        // "name/" asks for a directory; a file of that name is not one.
        fileWarning(owner, GetMessage(MSG_NOT_FOUND, {fileName}));
        return 1;
    }
    if (S_ISDIR(status.st_mode)) {
        if (full.back() != '/')
            full += '/';
        result = 3;
    } else if (!S_ISREG(status.st_mode)) {
        // A pipe or a device would block or never end when read: only regular files compare.
        fileWarning(owner, GetMessage(MSG_CANNOT_OPEN, {full}));
        return 1;
    }
    fileName = full;
    TRACE_TEXT("fileName is now " + fileName);
    return result;
}

bool GetDefaultDir(std::string& defaultDir) {
    TRACE_FUNCTION("GetDefaultDir(char*)");
    std::vector<char> buffer(PATH_MAX);
    if (::getcwd(buffer.data(), buffer.size()) == nullptr)
        return false;
    defaultDir = buffer.data();
    if (defaultDir.empty() || defaultDir.back() != '/')
        defaultDir += '/';
    return true;
}
