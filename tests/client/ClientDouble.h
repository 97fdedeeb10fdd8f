// A scriptable double of the client library and the common services' streams: records how the
// launcher calls the client and runs the command the test programs.
#pragma once

#include "platform/qzcclint.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct ClientDouble {
    // What UIARGCARGV received.
    int argc = -1;
    std::vector<std::string> argv;
    UiTextCallback writeOut = nullptr;
    UiTextCallback writeErr = nullptr;
    int32_t reserved1 = -1;
    int32_t reserved2 = -1;

    // The command: what it does with the callbacks, then the value UIARGCARGV returns.
    std::function<void(UiTextCallback writeOut, UiTextCallback writeErr)> command;
    int result = 0;

    // The streams getStdout and getStderr return.
    FILE* out = nullptr;
    FILE* err = nullptr;
};

extern ClientDouble client;
