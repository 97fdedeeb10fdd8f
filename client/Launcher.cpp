#include "client/Launcher.h"

#include "platform/msgqueue.h"
#include "platform/qzcclint.h"
#include "platform/qzccmnc.h"

#include <cstdio>

namespace {
// The text goes out before the next call, so that text written to both streams keeps the order of
// the calls also when both lead to one file (standard output is buffered, standard error is not).
int writeText(FILE* stream, const char* text) {
    std::fputs(text, stream);
    std::fflush(stream);
    drainMessageQueue();
    return 0;
}
} // namespace

int launcherMain(int argc, char** argv) {
    return processExitCode(UIARGCARGV(argc, argv, writeStdoutText, writeStderrText, 0, 0));
}

int processExitCode(int result) {
    return result != 0 && (result & 0xFF) == 0 ? 255 : result;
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
