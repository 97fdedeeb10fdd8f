// The client library for the launcher program under test: each argument is one step of the
// command, "out:TEXT" and "err:TEXT" write TEXT and a line end through the callbacks and
// "result:N" sets the value UIARGCARGV returns.
#include "platform/qzcclint.h"

#include <cstdlib>
#include <string>

int UIARGCARGV(int argc, char** argv, UiTextCallback writeOut, UiTextCallback writeErr,
               int32_t /*reserved1*/, int32_t /*reserved2*/) {
    int result = 0;
    for (int index = 1; index < argc; ++index) {
        std::string step = argv[index];
        std::string text = step.substr(step.find(':') + 1) + "\n";
        if (step.starts_with("out:")) {
            writeOut(text.c_str(), 0, 0);
        } else if (step.starts_with("err:")) {
            writeErr(text.c_str(), 0, 0);
        } else if (step.starts_with("result:")) {
            result = std::atoi(text.c_str());
        }
    }
    return result;
}
