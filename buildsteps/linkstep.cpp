// Link step: links the build's input files into its output files with the tool "link".
//
// VX_INPUT and VX_OUTPUT are space-separated file lists; module-definition, map and executable
// names become link options, all other names are passed as they are.

#include "buildsteps/BuildStep.h"

#include <cstdio>
#include <string>
#include <strings.h>

namespace {

// The extension of `word` as path splitting gives it: from the last "." of the file-name part
// (after the last "/"), including the "."; empty when there is none.
std::string extensionOf(const std::string& word) {
    size_t nameStart = word.rfind('/');
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    size_t dot = word.rfind('.');
    if (dot == std::string::npos || dot < nameStart) {
        return {};
    }
    return word.substr(dot);
}

// The link option that `word` becomes, or null when it is passed as a plain name.
const char* optionFor(const std::string& word) {
    std::string extension = extensionOf(word);
    if (strcasecmp(extension.c_str(), ".MAP") == 0) {
        return "/MAP:";
    }
    if (strcasecmp(extension.c_str(), ".EXE") == 0) {
        return "/OUT:";
    }
    if (strcasecmp(extension.c_str(), ".DEF") == 0) {
        return "/DEF:";
    }
    return nullptr;
}

} // namespace

// The options text for a space-separated list of file names: first the recognised names as
// options, then the other names, each followed by one space and each group in list order.
// Example: "a.obj b.lib x.def" gives "/DEF:x.def a.obj b.lib ".
std::string makeLinkOptions(const std::string& list) {
    std::string options;
    std::string others;
    size_t start = 0;
    while ((start = list.find_first_not_of(' ', start)) != std::string::npos) {
        size_t end = list.find(' ', start);
        std::string word = list.substr(start, end - start);
        if (const char* option = optionFor(word)) {
            options += option + word + ' ';
        } else {
            others += word + ' ';
        }
        start = end;
    }
    return options + others;
}

int main(int argc, char** argv) {
    StepInputs step;
    if (!readStepInputs(argc, argv, step)) {
        return kStepInputError;
    }
    std::string inputOptions = makeLinkOptions(step.input);
    std::string outputOptions = makeLinkOptions(step.output);
    // The empty second value leaves two spaces after "link".
    std::string command = joinWithSpaces({"link", "", step.joined, inputOptions, outputOptions});
    std::printf("Cmd = %s\n", command.c_str());
    return runCommand(command);
}
