// The start-up sequence, step by step, and the end of the run.
#include "merge/frame/ProgramEntry.h"

#include "common/mbcs/mbcs.h"
#include "merge/composite/Conflicts.h"
#include "merge/engine/InputFileCheck.h"
#include "merge/engine/LineTables.h"
#include "merge/frame/CommandLine.h"
#include "merge/frame/FrameServices.h"
#include "merge/frame/MergeFrame.h"
#include "merge/frame/StartupBuild.h"
#include "merge/frame/StoredOptions.h"
#include "merge/toolkit/MessageBox.h"
#include "merge/toolkit/MessageCatalog.h"
#include "merge/toolkit/StringTable.h"
#include "merge/toolkit/Trace.h"
#include "merge/views/TextCanvas.h"

#include <QEventLoop>

namespace {
constexpr int STR_EXTRA_PARAMETERS = 93;
constexpr int STR_NO_HELP = 94;
constexpr int STR_SAME_FILE = 95;
constexpr int STR_NO_MEMORY = 91;
constexpr int STR_ERROR = 112;
constexpr int STR_WARNING = 113;
constexpr int MSG_CANNOT_OPEN = 1;

// Name resolution outcomes, combined with OR.
constexpr int kBothFiles = 0;
constexpr int kAskUser = 1;
constexpr int kGiveUp = 2;
constexpr int kDirectory = 3;

void showBox(void* owner, int titleId, MsgIcon icon, const std::string& text, int helpId) {
    ShowMessageBox({.owner = owner,
                    .title = LoadString(titleId),
                    .text = text,
                    .icon = icon,
                    .helpId = helpId});
}

// The text after the last "/" of a full path, found double-byte safely.
std::string baseName(const std::string& path) {
    const char* slash = mcstrrchr(path.c_str(), '/');
    return slash ? std::string(slash + 1) : path;
}

// Resolves the two names of the command line into full paths; the outcome says whether they can
// be compared as they are (0), the user must be asked (1 or 3), or the program ends (2).
int resolveNames(int numParms, void* owner) {
    int result;
    if (numParms < 0)
        result = kGiveUp;
    else if (numParms >= 2)
        result = MakeFullPath(files[FILE_A], owner);
    else
        result = GetDefaultDir(files[FILE_A]) ? kAskUser : kGiveUp;
    if (result == kGiveUp)
        return result;

    if (numParms < 3) {
        files[FILE_B] = files[FILE_A];
        return kAskUser;
    }
    const int resultA = result;
    result = resultA | MakeFullPath(files[FILE_B], owner);
    if (result == kDirectory && resultA == kBothFiles) {
        // File B named a directory: compare with the file of A's name there.
        files[FILE_B] += baseName(files[FILE_A]);
        result = resultA | MakeFullPath(files[FILE_B], owner);
    }
    return result;
}

// Makes the base's name a full path; false after a box when it names nothing that can be read as a
// file (a directory included: unlike file B, it cannot stand for a file inside it).
bool resolveBase(void* owner) {
    const int result = MakeFullPath(baseFile, owner);
    if (result == kDirectory)
        showBox(owner, STR_WARNING, MsgIcon::Warning, GetMessage(MSG_CANNOT_OPEN, {baseFile}), 0);
    return result == kBothFiles;
}
} // namespace

int RunMergeProgram(const std::vector<std::string>& arguments, StartupBuild* early) {
    // The build started before Qt hands the tables over before anything here touches them; tables
    // that the comparison does not take are released on every way out.
    if (early)
        early->join();
    struct ReleaseUntaken {
        StartupBuild* early;
        ~ReleaseUntaken() {
            if (early)
                early->discard();
        }
    } releaseUntaken{early};
    TRACE_FUNCTION("main(int,char**)");
    // 1, 2. Code pages and the stored options.
    mcinit();
    ReadUserOptions();

    // 4. The frame.
    MergeFrame frame;
    void* owner = static_cast<QWidget*>(&frame);

    // 5. Help; without it the program does not start.
    const std::string helpPath = FindHelpFile();
    if (helpPath.empty()) {
        showBox(owner, STR_ERROR, MsgIcon::Error, MissingHelpText(), STR_NO_HELP);
        return -1;
    }
    SetUpHelp(frame, helpPath);

    // 6 to 8. The command line and the logo.
    const int numParms = frame.processFlags(arguments);
    // -auto may end the program without a window: the product window is not one to show either.
    if (!fNoLogo && !(fAuto && !baseFile.empty()))
        ShowStartupLogo(&frame);
    if (numParms > 3)
        showBox(owner, STR_WARNING, MsgIcon::Warning, LoadString(STR_EXTRA_PARAMETERS),
                STR_EXTRA_PARAMETERS);

    // A merge against a base ends with 1 wherever it ends without the merge saved.
    const bool fThreeWay = !baseFile.empty();
    const int notMerged = fThreeWay ? 1 : 0;
    if (fThreeWay && numParms >= 0 && !resolveBase(owner))
        return notMerged;

    // 9 to 11. The two names.
    int result = resolveNames(numParms, owner);
    if (result == kBothFiles && IsSameInputFile(files[FILE_A], files[FILE_B])) {
        showBox(owner, STR_WARNING, MsgIcon::Warning, LoadString(STR_SAME_FILE), STR_SAME_FILE);
        result = kAskUser;
    }

    // 12. Ask when the names are missing or wrong.
    bool fShowWindow = result == kBothFiles;
    if (result == kAskUser || result == kDirectory)
        fShowWindow = AskForFileNames(&frame);
    if (!fShowWindow)
        return notMerged;

    // 13. Compare.
    if (titles[FILE_A].empty())
        titles[FILE_A] = files[FILE_A];
    if (titles[FILE_B].empty())
        titles[FILE_B] = files[FILE_B];
    frame.start(early);
    if (!fTablesValid) {
        TRACE_TEXT("File is empty.");
        // A shortage of memory leaves no text of its own behind.
        const std::string text = pWriteLine[0] ? pWriteLine : LoadString(STR_NO_MEMORY);
        showBox(owner, STR_WARNING, MsgIcon::Warning, text, 0);
        return notMerged;
    }

    // 13b. Nothing for the user to decide: the merge is saved without a window.
    if (fAuto && fThreeWay && !files[COMPOSITE].empty() && conflicts.left() == 0) {
        TRACE_TEXT("No conflict: saving the merge without a window");
        if (frame.SaveFile(files[COMPOSITE], fReplace))
            return 0;
    }
    QEventLoop loop;
    QObject::connect(&frame, &MergeFrame::closed, &loop, &QEventLoop::quit);
    frame.show();
    frame.activateWindow();
    frame.textCanvas->setFocus();
    loop.exec();
    WriteUserOptions();
    return fThreeWay && !frame.mergeSaved() ? 1 : 0;
}
