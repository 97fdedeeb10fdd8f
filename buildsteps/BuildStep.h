// What the two build-step programs have in common: the file names the build hands over in the
// environment, the step's own arguments, and running the tool through the shell.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Exit code when the step cannot make its command line.
constexpr int kStepInputError = 20;

// Longest joined-arguments text.
constexpr size_t kMaxJoinedArguments = 1024;

struct StepInputs {
    const char* input = nullptr;  // VX_INPUT (an empty value counts as set)
    const char* output = nullptr; // VX_OUTPUT
    std::string joined;           // the arguments after the program name, each followed by a space
};

// Reads VX_INPUT, then VX_OUTPUT, then joins the arguments (not quoted again, so an argument with
// spaces becomes several words). On failure writes "ERROR - ..." to standard output without a line
// end and returns false: a missing variable (VX_INPUT is tested first), or joined arguments longer
// than kMaxJoinedArguments (rejected rather than cut short, which would run another command).
bool readStepInputs(int argc, char** argv, StepInputs& step);

// The values separated by one space each, as "%s %s ..." would print them.
std::string joinWithSpaces(std::initializer_list<std::string_view> values);

// Flushes standard output, so that everything written so far comes before the tool's output, then
// runs `commandLine` unchanged with /bin/sh -c and waits for it. Returns the tool's exit status
// (0 to 255), or 128 + the signal number when a signal ended the tool or the shell, so that a
// killed tool never reads as success. A shell that cannot be executed gives 127, as a command the
// shell cannot find does: the C library reports it as the child's exit status. -1 (seen as 255)
// only when no child process could be created or waited for.
int runCommand(const std::string& commandLine);
