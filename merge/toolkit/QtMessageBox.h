// Shows the program's message boxes as Qt message boxes.
#pragma once
#include <memory>

class HelpWindow;
class QMessageBox;
struct MessageBoxRequest;

// Installs the Qt handler behind ShowMessageBox.
void InstallQtMessageBoxes();

// Gives the boxes a help window (null: none, the default): F1 in a box whose help id the help
// tables know shows that panel there.
void SetMessageBoxHelp(HelpWindow* help);

// The box that ShowMessageBox shows for `request`, not yet shown: title and text as plain text,
// the request's buttons and icon, modal to its owner only (so that the help window stays usable),
// with F1 help for its help id.
std::unique_ptr<QMessageBox> MakeQtMessageBox(const MessageBoxRequest& request);
