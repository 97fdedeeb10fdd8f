#include "merge/toolkit/FontConfiguration.h"

#include <system_error>

#ifdef VX_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

EarlyFontConfiguration::EarlyFontConfiguration() {
#ifdef VX_HAVE_FONTCONFIG
    try {
        // The configuration is the process's: fontconfig keeps the one loaded first, whichever
        // thread asked, and hands it to every later caller.
        thread_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
    }
#endif
}

EarlyFontConfiguration::~EarlyFontConfiguration() {
    join();
}

void EarlyFontConfiguration::join() {
    if (thread_.joinable())
        thread_.join();
}
