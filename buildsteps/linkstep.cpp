// Link step: links the build's input files into its output files with the tool "link".
//
// VX_INPUT and VX_OUTPUT are space-separated file lists; module-definition, map and executable
// names become link options, all other names are passed as they are. Every name and every
// argument of the step is one argument of the tool.

#include "buildsteps/BuildStep.h"

#include <cstdio>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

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

// The link arguments for a space-separated list of file names: first the recognised names as
// options, then the other names, each group in list order.
// Example: "a.obj b.lib x.def" gives "/DEF:x.def", "a.obj", "b.lib".
std::vector<std::string> makeLinkOptions(const std::string& list) {
    std::vector<std::string> options;
    std::vector<std::string> others;
    for (std::string& word : splitAtSpaces(list)) {
        if (const char* option = optionFor(word)) {
            options.push_back(option + word);
        } else {
            others.push_back(std::move(word));
        }
    }
    options.insert(options.end(), others.begin(), others.end());
    return options;
}

// The options as the echoed command line shows them: each followed by one space.
std::string optionsText(const std::vector<std::string>& options) {
    std::string text;
    for (const std::string& option : options) {
        text += option + ' ';
    }
    return text;
}

int main(int argc, char** argv) {
    StepInputs step;
    if (!readStepInputs(argc, argv, step)) {
        return kStepInputError;
    }
    std::vector<std::string> inputOptions = makeLinkOptions(step.input);
    std::vector<std::string> outputOptions = makeLinkOptions(step.output);
    // The empty second value leaves two spaces after "link".
    std::string command = joinWithSpaces(
        {"link", "", step.joined, optionsText(inputOptions), optionsText(outputOptions)});
    std::printf("Cmd = %s\n", command.c_str());

    std::vector<std::string> tool = {"link"};
    tool.insert(tool.end(), step.words.begin(), step.words.end());
    tool.insert(tool.end(), inputOptions.begin(), inputOptions.end());
    tool.insert(tool.end(), outputOptions.begin(), outputOptions.end());
    return runTool(tool);
}
