// The system's font configuration (fontconfig's configuration files and font caches), loaded on a
// thread of its own while Qt starts. Qt loads it on the main thread when the window measures its
// first text (about 2 ms, mostly reading the configuration files); loaded here beforehand, the font
// database that Qt builds then takes the configuration as it is.
#pragma once
#include <thread>

class EarlyFontConfiguration {
  public:
    // Starts the load. Make it before the QApplication; without a thread to be had, Qt loads the
    // configuration itself as always.
    EarlyFontConfiguration();
    // Waits for the load.
    ~EarlyFontConfiguration();
    EarlyFontConfiguration(const EarlyFontConfiguration&) = delete;
    EarlyFontConfiguration& operator=(const EarlyFontConfiguration&) = delete;

    // Waits for the load to end; call it before the first font is asked for, so that the main
    // thread does not load a configuration of its own beside this one. Safe to call again.
    void join();

  private:
    std::thread thread_;
};
