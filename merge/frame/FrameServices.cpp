#include "merge/frame/FrameServices.h"

#include "merge/engine/LineTables.h"
#include "merge/engine/MergeEngine.h"
#include "merge/toolkit/MessageBox.h"
#include "merge/toolkit/StringTable.h"

namespace {
constexpr int STR_SAVE_QUESTION = 109;
constexpr int STR_EXIT_TITLE = 115;
} // namespace

bool AskForFileNames(QWidget* /*owner*/) {
    return false;
}

void ShowHelpCommand(QWidget* /*owner*/, int /*id*/) {}

void ShowProductInformation(QWidget* /*owner*/) {}

void ShowColourHelp(QWidget* /*owner*/) {}

bool SaveCompositeOnExit(MergeEngine& /*engine*/) {
    if (!fCompositeChanged)
        return true;
    MessageBoxRequest request;
    request.title = LoadString(STR_EXIT_TITLE);
    request.text = LoadString(STR_SAVE_QUESTION);
    request.buttons = MsgButtons::YesNoCancel;
    request.icon = MsgIcon::Query;
    request.helpId = STR_SAVE_QUESTION;
    switch (ShowMessageBox(request)) {
    case MsgAnswer::No:
        return true;
    default:
        return false;
    }
}

std::string FindHelpFile() {
    return "vxmerge.hlp";
}

void SetUpHelp(QWidget* /*frame*/, const std::string& /*path*/) {}

void ShowStartupLogo(QWidget* /*owner*/) {}
