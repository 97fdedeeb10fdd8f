// Test main for the merge program's tests: one QApplication for the widget tests, offscreen
// unless the caller chose a platform.
#include "merge/toolkit/ModalDialog.h"
#include "merge/toolkit/Profile.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // No test writes the user's own profile.
    QTemporaryDir profileDir;
    Profile::SetPath(profileDir.filePath(QStringLiteral("vxmerge.ini")));
    // No test waits for a person: a dialog nobody answers is cancelled.
    SetModalDialogHandler([](QDialog&) { return 0; });
    return RUN_ALL_TESTS();
}
