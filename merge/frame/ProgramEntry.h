// The merge program from its command line to its exit code.
#pragma once
#include <string>
#include <vector>

class StartupBuild;

// Runs the program on `arguments` (argument 0 is the program; all others are the program's, Qt
// takes none of them) in the running QApplication: reads the options, creates the frame, finds the
// help, resolves the two names (asking in the Open Files dialog when needed), builds the comparison
// and runs until the frame closes, then stores the options. Returns -1 when the help file is
// missing, 0 otherwise. `early`, when given, is the build the program started before Qt (made
// from the same arguments): it is joined first and its tables taken when they are the comparison's.
int RunMergeProgram(const std::vector<std::string>& arguments, StartupBuild* early = nullptr);
