// Compile step: compiles the build's source file (VX_INPUT) into its object file (VX_OUTPUT) with
// the tool "cl". Each name is one argument of the tool, whatever characters it holds.

#include "buildsteps/BuildStep.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    StepInputs step;
    if (!readStepInputs(argc, argv, step)) {
        return kStepInputError;
    }
    std::string objectOption = std::string("/Fo") + step.output;
    std::string command = joinWithSpaces({"cl", "/c", step.joined, objectOption, step.input});
    std::printf("%s\n", command.c_str());

    std::vector<std::string> tool = {"cl", "/c"};
    tool.insert(tool.end(), step.words.begin(), step.words.end());
    tool.push_back(objectOption);
    if (*step.input != '\0') { // an empty name names no source file
        tool.emplace_back(step.input);
    }
    return runTool(tool);
}
