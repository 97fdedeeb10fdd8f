// vxmerge: compares two text files and merges them into a third.
#include "merge/frame/ProgramEntry.h"
#include "merge/toolkit/QtMessageBox.h"

#include <QApplication>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    InstallQtMessageBoxes();
    // Qt has taken its own options out of argv; the rest are ours, as bytes.
    std::vector<std::string> arguments(argv, argv + argc);
    return RunMergeProgram(arguments);
}
