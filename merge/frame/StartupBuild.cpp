#include "merge/frame/StartupBuild.h"

#include "merge/engine/LineTables.h"
#include "merge/frame/CommandLine.h"
#include "merge/frame/StoredOptions.h"
#include "merge/toolkit/Trace.h"

#include <cstring>
#include <optional>
#include <system_error>

namespace {
// The options the same for a build: every field but those of the display font, which only the
// views read (and which the start-up may still change, replacing a face without fixed-width
// characters).
bool sameForBuilding(userOptions a, const userOptions& b) {
    a.sPointSize = b.sPointSize;
    std::memcpy(a.szFacename, b.szFacename, sizeof a.szFacename);
    a.fsFontSelection = b.fsFontSelection;
    return OptionsToImage(a) == OptionsToImage(b);
}
} // namespace

StartupBuild::StartupBuild(const std::vector<std::string>& arguments) {
    const std::optional<std::array<std::string, 2>> names = NamedFilesToCompare(arguments);
    if (!names)
        return;
    names_ = *names;
    read_ = {DiskWatch::Take(names_[0]), DiskWatch::Take(names_[1])};
    savedFiles_ = {files[FILE_A], files[FILE_B], files[COMPOSITE]};
    savedCompositeTitle_ = titles[COMPOSITE];
    savedOptions_ = uoUserOptions;
    options_ = StoredUserOptions(uoUserOptions);
    uoUserOptions = options_;
    files[FILE_A] = names_[0];
    files[FILE_B] = names_[1];
    state_ = State::Building;
    try {
        // This engine builds nothing more: its helpers end here, not with the program.
        thread_ = std::thread([this] {
            made_ = engine_.CreateTables() == 1;
            engine_.ReleaseHelpers();
        });
    } catch (const std::system_error&) {
        // No thread to be had: the start-up builds as always.
        made_ = false;
    }
}

StartupBuild::~StartupBuild() {
    join();
    discard();
}

void StartupBuild::join() {
    if (state_ != State::Building)
        return;
    if (thread_.joinable())
        thread_.join();
    state_ = State::Built;
    fTablesValid = false;
    files[FILE_A] = savedFiles_[0];
    files[FILE_B] = savedFiles_[1];
    files[COMPOSITE] = savedFiles_[2];
    titles[COMPOSITE] = savedCompositeTitle_;
    uoUserOptions = savedOptions_;
    if (!made_)
        discard();
}

bool StartupBuild::adopt(bool shortcuts) {
    join();
    if (state_ != State::Built)
        return false;
    const bool same =
        files[FILE_A] == names_[0] && files[FILE_B] == names_[1] && baseFile.empty() &&
        shortcuts == engine_.fShortcuts && sameForBuilding(options_, uoUserOptions) &&
        DiskWatch::Take(names_[0]) == read_[0] && DiskWatch::Take(names_[1]) == read_[1];
    if (!same) {
        TRACE_TEXT("The tables built at the start are not those of the files compared");
        discard();
        return false;
    }
    TRACE_TEXT("Taking the tables built at the start");
    state_ = State::Adopted;
    fTablesValid = true;
    return true;
}

void StartupBuild::discard() {
    if (state_ != State::Built)
        return;
    engine_.ReleaseMemory();
    pWriteLine[0] = '\0';
    state_ = State::Released;
}
