// Compile step: compiles the build's source file (VX_INPUT) into its object file (VX_OUTPUT) with
// the tool "cl".

#include "buildsteps/BuildStep.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    StepInputs step;
    if (!readStepInputs(argc, argv, step)) {
        return kStepInputError;
    }
    std::string objectOption = std::string("/Fo") + step.output;
    std::string command = joinWithSpaces({"cl", "/c", step.joined, objectOption, step.input});
    std::printf("%s\n", command.c_str());
    return runCommand(command);
}
