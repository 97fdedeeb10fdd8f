// What must hold for the program-wide line tables after a successful build and after every change
// to the composite. Plain C++ with no test framework, so that the unit tests and the fuzzer share
// it. Each check returns a description of the first violation it finds, or an empty string.
#pragma once
#include <string>

// Always, once the tables are valid:
// - each file's lines are exactly the lines of its text up to the first Ctrl-Z;
// - pairs are symmetric, join a line of file A with a line of file B, and only lines whose counted
//   bytes are the same under the current options; no text is left unpaired in both files;
// - colour roles agree with the pairs, and neighbouring matched blocks differ in colour;
// - the composite list is linked both ways (ltLinePrev mirrors ltLineNext), holds every line of
//   file A and every line of file B that is not matched, each once and in its file's order,
//   except lines an edit replaced (they have no links or flags, and are no more than the lines
//   added); added lines are unmatched foreground on matched background;
// - lNumLines[COMPOSITE], lExcluded, the marked counters and lMaxLength match the lines.
std::string CheckTableInvariants();

// What holds right after a build and before any edit: no flags, no added lines.
std::string CheckFreshBuild();

// The changed lines (ChangedLines.h), after a build: pairs in order are symmetric, join a unique
// line of file A with a unique line of file B, and keep the order of both files; a changed line's
// partner is changed too and names it back; the differing columns of each are ascending, apart and
// within its text.
std::string CheckChangedLines();
