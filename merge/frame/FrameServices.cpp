/*
 * Connects the frame with its dialogs, help and logo. SetUpHelp() builds the help window and
 * stores it in the frame; ShowHelpCommand() and ShowColourHelp() later reach it through
 * ProgramHelp(), which gives null until then.
 */
#include "merge/frame/FrameServices.h"

#include "merge/dialogs/ActualColorsDlg.h"
#include "merge/dialogs/FileDialog.h"
#include "merge/frame/MergeFrame.h"
#include "merge/frame/MergeLogo.h"
#include "merge/toolkit/CommandIds.h"
#include "merge/toolkit/HelpFile.h"
#include "merge/toolkit/ModalDialog.h"
#include "merge/toolkit/QtMessageBox.h"

namespace {
constexpr int kFrameWindowId = 1000;
constexpr int kOpenFilesWindowId = 100;
} // namespace

bool AskForFileNames(QWidget* owner) {
    FileDialog dialog(owner);
    AssociateHelp(dialog, kOpenFilesWindowId);
    dialog.setFocus();
    return ShowModal(dialog) == 1;
}

namespace {
std::function<std::string()>& helpFileFinder() {
    // Made at the first call, so a finder can be set however early in the program's start.
    static std::function<std::string()> finder;
    return finder;
}
} // namespace

void SetHelpFileFinder(std::function<std::string()> finder) {
    helpFileFinder() = std::move(finder);
}

std::string FindHelpFile() {
    if (helpFileFinder())
        return helpFileFinder()();
    return HelpFile::Find().toStdString();
}

std::string MissingHelpText() {
    return HelpFile::MissingText();
}

void SetUpHelp(MergeFrame& frame, const std::string& path) {
    frame.helpWindow = std::make_unique<HelpWindow>(QString::fromStdString(path));
    // The handler keeps a reference to the frame, so the frame must outlive the help window. Which
    // link was chosen is dropped: each one leads to the same call.
    frame.helpWindow->setApplicationLinkHandler(
        [&frame](const QString&) { frame.hyperlinkSelect(); });
    HelpKeyFilter::Install(frame, kFrameWindowId, *frame.helpWindow);
    // Message boxes get a bare pointer, so replacing helpWindow needs this call and the Install()
    // above again.
    SetMessageBoxHelp(frame.helpWindow.get());
}

HelpWindow* ProgramHelp() {
    return MergeFrame::current() ? MergeFrame::current()->helpWindow.get() : nullptr;
}

void ShowHelpCommand(int id) {
    HelpWindow* help = ProgramHelp();
    if (!help)
        return;
    switch (id) {
    case MID_HELP_INDEX:
        help->showIndex();
        break;
    case MID_HELP_GENERAL:
        help->showGeneralHelp(kFrameWindowId);
        break;
    case MID_HELP_USING:
        help->showUsingHelp();
        break;
    case MID_HELP_CONTENTS:
        help->showContents();
        break;
    default:
        break;
    }
}

void ShowStartupLogo(QWidget* owner) {
    MergeLogo::showLogo(owner);
}

void ShowProductInformation(QWidget* owner) {
    MergeLogo::showAbout(owner);
}

void ShowColourHelp(QWidget* owner) {
    ActualColorsDlg dialog(owner);
    // Without help the dialog still opens, with no help keys installed.
    if (HelpWindow* help = ProgramHelp())
        HelpKeyFilter::Install(dialog, ActualColorsDlg::kWindowId, *help);
    ShowModal(dialog);
}
