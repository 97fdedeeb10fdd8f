/*
 * Entry point that passes the arguments on and returns launcherMain's result.
 */
#include "client/Launcher.h"

int main(int argc, char** argv) {
    return launcherMain(argc, argv);
}
