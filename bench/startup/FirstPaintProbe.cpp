// vxmerge as it starts for a user, ended at once when the text view has painted its first
// comparison: the process's run time is the time to the first painted comparison.
#include "merge/engine/LineTables.h"
#include "merge/frame/ProgramEntry.h"
#include "merge/toolkit/QtMessageBox.h"
#include "merge/views/TextCanvas.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>

#include <cstdlib>
#include <string>
#include <vector>

namespace {
// Ends the process right after the first paint of a text view over built tables.
class FirstPaint : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && fTablesValid && watched->parent() &&
            qobject_cast<TextCanvas*>(watched->parent()))
            QMetaObject::invokeMethod(
                qApp, [] { std::_Exit(0); }, Qt::QueuedConnection);
        return false;
    }
};
} // namespace

int main(int argc, char** argv) {
    // As vxmerge does: Qt sees only the program's name.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    InstallQtMessageBoxes();
    FirstPaint probe;
    app.installEventFilter(&probe);
    std::vector<std::string> arguments(argv, argv + argc);
    RunMergeProgram(arguments);
    return 1; // the comparison was never painted
}
