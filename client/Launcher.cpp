#include "client/Launcher.h"

#include "platform/msgqueue.h"
#include "platform/qzcclint.h"
#include "platform/qzccmnc.h"

#include <cstdio>

namespace {
int writeText(FILE* stream, const char* text) {
    std::fputs(text, stream);
    drainMessageQueue();
    return 0;
}
} // namespace

int launcherMain(int argc, char** argv) {
    return UIARGCARGV(argc, argv, writeStdoutText, writeStderrText, 0, 0);
}

int writeStdoutText(const char* text, int32_t /*ignored1*/, int32_t /*ignored2*/) {
    return writeText(getStdout(), text);
}

int writeStderrText(const char* text, int32_t /*ignored1*/, int32_t /*ignored2*/) {
    return writeText(getStderr(), text);
}

void drainMessageQueue() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}
