// vxmerge: compares two text files and merges them into a third.
#include "merge/frame/CommandLine.h"
#include "merge/frame/ProgramEntry.h"
#include "merge/frame/StartupBuild.h"
#include "merge/toolkit/FontConfiguration.h"
#include "merge/toolkit/QtMessageBox.h"

#include <QApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Every argument is the program's, as bytes.
    std::vector<std::string> arguments(argv, argv + argc);

    // The usage and the version need no window, so no display either.
    if (const std::optional<std::string> text = RequestedText(arguments)) {
        if (std::fputs(text->c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
            std::fprintf(stderr, "vxmerge: cannot write to standard output: %s\n",
                         std::strerror(errno));
            return 1;
        }
        return 0;
    }

    // The font configuration is loaded, and the comparison the command line names is built, while
    // Qt starts.
    EarlyFontConfiguration fonts;
    StartupBuild early(arguments);

    // Qt sees the program's name only: none of its own command-line options (-reverse, -title,
    // -platform ...) is taken out of the program's arguments or acted on. Its environment
    // variables still apply.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    fonts.join();
    InstallQtMessageBoxes();
    return RunMergeProgram(arguments, &early);
}
