// What the frame asks of the dialogs, the help and saving, behind one small surface.
#pragma once

class MergeEngine;
class QWidget;

// The Open Files dialog over files[FILE_A] and files[FILE_B]; true when the user confirmed new
// names (then stored there).
bool AskForFileNames(QWidget* owner);

// The help commands: index, general help, using help, contents.
void ShowHelpCommand(QWidget* owner, int id);

// The Product Information window.
void ShowProductInformation(QWidget* owner);

// The colour-help window reached from a link in the help.
void ShowColourHelp(QWidget* owner);

// On the way out: asks whether to save a changed composite and saves on Yes. True when the
// program may end (unchanged, No, or Yes and saved); false after Cancel or a failed save.
bool SaveCompositeOnExit(MergeEngine& engine);

// The help file's path, or empty when it is nowhere to be found.
#include <string>
std::string FindHelpFile();

// Creates the help window for `frame` over the help file at `path`.
void SetUpHelp(QWidget* frame, const std::string& path);

// The start-up logo, when the profile asks for one; returns when it has closed.
void ShowStartupLogo(QWidget* owner);
