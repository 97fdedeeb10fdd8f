/*
 * Defines the shared client object and an entry point that saves its arguments there, runs the
 * test's command if one is set, then returns the chosen result.
 */
#include "tests/client/ClientDouble.h"

#include "platform/qzccmnc.h"

ClientDouble client;

int UIARGCARGV(int argc, char** argv, UiTextCallback writeOut, UiTextCallback writeErr,
               int32_t reserved1, int32_t reserved2) {
    client.argc = argc;
    client.argv.assign(argv, argv + argc);
    client.writeOut = writeOut;
    client.writeErr = writeErr;
    client.reserved1 = reserved1;
    client.reserved2 = reserved2;
    if (client.command) {
        client.command(writeOut, writeErr);
    }
    return client.result;
}

FILE* getStdout() {
    return client.out;
}
FILE* getStderr() {
    return client.err;
}
