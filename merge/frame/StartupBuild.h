// The comparison the command line names, built on a thread of its own while Qt starts, so that the
// first painted comparison does not wait for the start of Qt and then for the build.
//
// The build runs on the program-wide tables (LineTables.h), with files[FILE_A], files[FILE_B] and
// uoUserOptions set for it; the thread that made the StartupBuild touches none of the program's
// state from then until join(). join() is the hand-over: the tables are the main thread's again,
// hidden (fTablesValid false, the names and options as they were before), so that the start-up
// runs as it does without a build at hand. When the start-up comes to build, adopt() takes the
// tables if they are those of what it compares now; otherwise they are released and the start-up
// builds as always, with every message and box of a failed build on the main thread.
#pragma once
#include "merge/engine/MergeEngine.h"
#include "merge/engine/UserOptions.h"
#include "merge/frame/DiskWatch.h"

#include <array>
#include <string>
#include <thread>
#include <vector>

class StartupBuild {
  public:
    // Starts the build when `arguments` (argument 0 is the program) name two files that the
    // start-up compares as they are (NamedFilesToCompare), with the options as stored; else does
    // nothing. Call it before the QApplication is made and before anything else of the program
    // runs: it reads the stored options as the start-up will.
    explicit StartupBuild(const std::vector<std::string>& arguments);
    // Waits for the build; tables that were not adopted are released.
    ~StartupBuild();
    StartupBuild(const StartupBuild&) = delete;
    StartupBuild& operator=(const StartupBuild&) = delete;

    // Waits for the build to end and hands the tables over to the calling thread, hidden until
    // adopt(). A failed build is released at once. Safe to call again, and when nothing was built.
    void join();
    // After join(): true when a build succeeded for what the start-up compares now (files[FILE_A]
    // and files[FILE_B], no base, the same comparison options and shortcuts) and both files are
    // still as they were before they were read; fTablesValid is then true. Otherwise releases the
    // tables and returns false. Only the first call can be true.
    bool adopt(bool shortcuts);
    // Releases tables that were built and not adopted.
    void discard();
    // Whether adopt() took the tables.
    bool taken() const { return state_ == State::Adopted; }

  private:
    // The engine of the build: a shortage of memory shows no box from this thread; the build
    // fails and the start-up builds again on the main thread, which shows it.
    class QuietEngine : public MergeEngine {
      public:
        void outOfMemory() override {}
    };
    enum class State { None, Building, Built, Released, Adopted };

    State state_ = State::None;
    QuietEngine engine_;
    std::array<std::string, 2> names_;
    std::array<DiskWatch::Fingerprint, 2> read_; // the files before they were read
    userOptions options_{};                      // the options of the build
    bool made_ = false;                          // CreateTables returned 1
    // What the build set for itself, to be put back by join().
    std::array<std::string, 3> savedFiles_;
    std::string savedCompositeTitle_;
    userOptions savedOptions_{};
    std::thread thread_;
};
