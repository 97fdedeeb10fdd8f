// Network processing of the product (qzbnetp): the connection to the build service and the restart
// point it shares with the build agent. This is our stand-in for the product library.
#pragma once

#include <csetjmp>
#include <cstdint>

// The agent saves its pass's execution context here; the library may resume it (with a non-zero
// value) only while restartLocSet is non-zero.
extern std::jmp_buf restartLoc;
extern int32_t restartLocSet;

// Reports the message produced by the msgGet call just before it, on standard error.
void error();

// Connects to the build service of `serverName`. 0 on success.
int pkbNetProcInit(const char* serverName);

// Shows the agent's logo at the start of a pass.
void pkbProcLogo();

// Accepts the next build request; `acceptValue` is the agent's setting for it. 0 on success.
int pkbNetProcAccept(int32_t* acceptValue);

// Serves the build service's requests for the current build. 0 on success.
int pkbServiceLoop();

// Ends the network processing of the current build. 0 on success.
int pkbNetProcEnd();
