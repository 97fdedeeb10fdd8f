// vxmerge as it starts for a user, ended once its window has settled over the built comparison
// (LastPaint.h): the time printed is that of the last repaint of the first painted comparison.
#include "bench/startup/LastPaint.h"
#include "merge/engine/LineTables.h"
#include "merge/frame/ProgramEntry.h"
#include "merge/frame/StartupBuild.h"
#include "merge/toolkit/FontConfiguration.h"
#include "merge/toolkit/QtMessageBox.h"

#include <QApplication>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    // As vxmerge does: the font configuration is loaded and the comparison is built while Qt
    // starts, and Qt sees only the program's name.
    std::vector<std::string> arguments(argv, argv + argc);
    EarlyFontConfiguration fonts;
    StartupBuild early(arguments);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    fonts.join();
    InstallQtMessageBoxes();
    LastPaint probe([](QObject* watched) { return fTablesValid && watched->isWidgetType(); });
    RunMergeProgram(arguments, &early);
    return 1; // the comparison was never painted
}
