// The one seam through which every modal dialog of the merge program is shown (Open Files, the
// settings dialogs, font and save-as choosers, the logo). The default shows the dialog with its
// own event loop; a test installs a handler that fills in the dialog's controls, presses its
// buttons and returns the result, without a nested event loop.
#pragma once
#include <functional>

class QDialog;

using ModalDialogHandler = std::function<int(QDialog&)>;

// Installs `handler` (an empty one restores the default) and returns the one it replaces.
ModalDialogHandler SetModalDialogHandler(ModalDialogHandler handler);

// Shows `dialog` modally and returns its result (QDialog::Accepted, Rejected or a value given to
// done()). A dialog with an owner (a parent) and no modality of its own is made modal to that
// owner only, so that the help window stays usable.
int ShowModal(QDialog& dialog);
