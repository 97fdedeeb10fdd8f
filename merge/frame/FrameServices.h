// What the frame asks of the Open Files dialog, the help and the logo, behind one small surface.
#pragma once
#include "merge/toolkit/HelpKeyFilter.h"
#include "merge/toolkit/HelpWindow.h"

#include <functional>
#include <string>

class MergeFrame;
class QWidget;

// The Open Files dialog over files[FILE_A] and files[FILE_B]; true when the user confirmed new
// names (then stored there).
bool AskForFileNames(QWidget* owner);

// The help file's path, or empty when it is nowhere to be found; the text of the box that says so.
std::string FindHelpFile();
std::string MissingHelpText();
// Replaces the search for the help file (tests); an empty function restores it.
void SetHelpFileFinder(std::function<std::string()> finder);

// Creates the help window of `frame` over the help file at `path`: F1 in the frame, its menus,
// its dialogs and boxes shows the panel the help tables name; application links reach
// hyperlinkSelect.
void SetUpHelp(MergeFrame& frame, const std::string& path);

// The help window of the running program, or null before SetUpHelp.
HelpWindow* ProgramHelp();

// F1 in `dialog` and its Help button show the panels of window `windowId`, once help exists.
template <typename Dialog> void AssociateHelp(Dialog& dialog, int windowId) {
    HelpWindow* help = ProgramHelp();
    if (!help)
        return;
    HelpKeyFilter::Install(dialog, windowId, *help);
    dialog.helpRequested = [help](int id) { help->showGeneralHelp(id); };
}

// The help commands: index, general help, using help, contents.
void ShowHelpCommand(int id);

// The start-up logo when the profile asks for one, and the Product Information window.
void ShowStartupLogo(QWidget* owner);
void ShowProductInformation(QWidget* owner);

// The colour-help window reached from a link in the help, owned by `owner` and shown modally.
void ShowColourHelp(QWidget* owner);
