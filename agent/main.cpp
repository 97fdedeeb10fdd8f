/*
 * Passes the command line to agentMain, whose result becomes the exit status.
 */
#include "agent/Agent.h"

int main(int argc, char** argv) {
    return agentMain(argc, argv);
}
