// Client library of the product (qzcclint): the sockets start-up of a program and the command
// client. This is our stand-in for the product library.
#pragma once

#include <cstdint>

// Receives a piece of text for the user (zero-terminated, written as it is); the two numbers are
// reserved and ignored. Returns 0.
using UiTextCallback = int (*)(const char* text, int32_t reserved1, int32_t reserved2);

// Starts the sockets layer for the process.
void InitWindowsTCPIP();

// Runs the client command named by argv[1..argc-1] (argv[0] is the program name), handing text for
// the user to `writeOut` and `writeErr` as it is produced. The last two values are reserved and
// must be 0. Returns the command's exit code.
int UIARGCARGV(int argc, char** argv, UiTextCallback writeOut, UiTextCallback writeErr,
               int32_t reserved1, int32_t reserved2);
