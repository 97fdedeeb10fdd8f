#include "buildsteps/BuildStep.h"

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

namespace {
bool readVariable(const char* name, const char*& value) {
    value = std::getenv(name);
    if (value == nullptr) {
        std::printf("ERROR - %s has no value", name);
        return false;
    }
    return true;
}
} // namespace

bool readStepInputs(int argc, char** argv, StepInputs& step) {
    if (!readVariable("VX_INPUT", step.input) || !readVariable("VX_OUTPUT", step.output)) {
        return false;
    }
    for (int index = 1; index < argc; ++index) {
        step.joined += argv[index];
        step.joined += ' ';
    }
    if (step.joined.size() > kMaxJoinedArguments) {
        std::printf("ERROR - the arguments are longer than %zu characters", kMaxJoinedArguments);
        return false;
    }
    return true;
}

std::string joinWithSpaces(std::initializer_list<std::string_view> values) {
    std::string text;
    const char* separator = "";
    for (std::string_view value : values) {
        text += separator;
        text += value;
        separator = " ";
    }
    return text;
}

int runCommand(const std::string& commandLine) {
    std::fflush(stdout);
    int status = std::system(commandLine.c_str());
    if (status == -1) {
        return -1; // no child process
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status); // at most 128 + 64: never 0 in 8 bits
    }
    return -1;
}
