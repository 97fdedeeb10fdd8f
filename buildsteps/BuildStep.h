// What the two build-step programs have in common: the file names the build hands over in the
// environment, the step's own arguments, and running the tool.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Exit code when the step cannot make its command line.
constexpr int kStepInputError = 20;

// Longest joined-arguments text.
constexpr size_t kMaxJoinedArguments = 1024;

struct StepInputs {
    const char* input = nullptr;    // VX_INPUT (an empty value counts as set)
    const char* output = nullptr;   // VX_OUTPUT
    std::vector<std::string> words; // the arguments after the program name, as given
    std::string joined;             // the same, each followed by a space, for the echo
};

// Reads VX_INPUT, then VX_OUTPUT, then takes the arguments. On failure writes "ERROR - ..." to
// standard output without a line end and returns false: a missing variable (VX_INPUT is tested
// first), or joined arguments longer than kMaxJoinedArguments (rejected rather than cut short).
bool readStepInputs(int argc, char** argv, StepInputs& step);

// The values separated by one space each, as "%s %s ..." would print them: the command line
// the step echoes.
std::string joinWithSpaces(std::initializer_list<std::string_view> values);

// The words of a space-separated list; runs of spaces give no empty words.
std::vector<std::string> splitAtSpaces(std::string_view list);

// Flushes standard output, so that everything written so far comes before the tool's output, then
// runs the tool `arguments[0]` (found on PATH) with `arguments` as its argument vector, one
// argument per element and no shell in between, so no value is ever read as shell syntax; waits
// for it as `system` would (Ctrl+C and Ctrl+\ reach the tool, not the step). Returns the tool's
// exit status (0 to 255), or 128 + the signal number when a signal ended it, so that a killed tool
// never reads as success. A script without a "#!" line runs under /bin/sh, as from a shell, with
// the same arguments. A tool that cannot be found gives 127 and one that cannot be executed
// 126, as from a shell, each with a message on standard error. -1 (seen as 255) only when no child
// process could be created or waited for.
int runTool(const std::vector<std::string>& arguments);
