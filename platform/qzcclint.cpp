#include "platform/qzcclint.h"

#include "platform/sockets.h"

#include <string>

void InitWindowsTCPIP() {
    WSAStartup();
}

// Every client command is carried out by the product's command server, which this installation
// does not include; so no command can run, and the client says so.
int UIARGCARGV(int argc, char** argv, UiTextCallback writeOut, UiTextCallback writeErr,
               int32_t /*reserved1*/, int32_t /*reserved2*/) {
    if (argc < 2) {
        writeOut("usage: vxcmd command [arguments]\n", 0, 0);
        return 1;
    }
    std::string text = "vxcmd: the command \"";
    text += argv[1];
    text += "\" cannot run: this installation has no command server.\n";
    writeErr(text.c_str(), 0, 0);
    return 1;
}
