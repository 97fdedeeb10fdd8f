// Shows the program's message boxes as Qt message boxes.
#pragma once

// Installs the Qt handler behind ShowMessageBox.
void InstallQtMessageBoxes();
