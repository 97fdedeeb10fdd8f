// Finding a text over a 65,000-line composite: one search walks every displayed line, finds the
// next match and counts them all ("3 of 17"), so its time is the time of each key typed in the find
// bar and of each Enter. Measured for a plain text (case ignored), a text with a capital (case
// counts), a non-ASCII text, and a text found in no line, against a peer in the same run: a plain
// case-sensitive byte search (memmem) over the same lines, which neither decodes nor folds case.
//
//   build-rel/bench/views/find_bench
#include "bench/FilePairGenerator.h"
#include "merge/engine/MergeEngine.h"
#include "merge/engine/ViewState.h"
#include "merge/views/LineSearch.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {
constexpr int kLinesPerFile = 32500; // no line shared: the composite holds 65,000 lines

// Source-like lines made unique by their number; every 40th line holds accented words (UTF-8 in
// file A, Latin-1 in file B, as older files have them) and every 500th the word "needle".
std::string MakeFile(uint32_t seed, bool latin1) {
    std::istringstream source(SourceLikeFile(kLinesPerFile, seed));
    std::string out, line;
    for (int i = 1; std::getline(source, line); ++i) {
        out += std::to_string(i) + (latin1 ? " b " : " a ") + line;
        if (i % 40 == 0)
            out += latin1 ? " /* na\xEFve caf\xE9 */" : " /* na\xC3\xAFve caf\xC3\xA9 */";
        if (i % 500 == 0)
            out += " needle";
        out += '\n';
    }
    return out;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void BM_Find(benchmark::State& state, const char* text) {
    const LineSearch search(QString::fromUtf8(text));
    LineSearch::Found found;
    for (auto _ : state) {
        found = search.find(FirstDisplayedLine(), LineSearch::Direction::Next);
        benchmark::DoNotOptimize(found);
    }
    state.counters["count"] = found.count;
    state.counters["lines"] = DisplayedLineCount();
}
BENCHMARK_CAPTURE(BM_Find, plain, "needle")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Find, capital, "Needle")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Find, accented, "caf\xC3\xA9")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Find, absent, "no such text")->Unit(benchmark::kMillisecond);

// The peer: the bytes of each displayed line searched as they are, up to the line end.
void BM_PeerByteSearch(benchmark::State& state) {
    const char* text = "needle";
    const size_t length = std::strlen(text);
    int32_t count = 0;
    for (auto _ : state) {
        count = 0;
        for (LineIndex lt = FirstDisplayedLine(); lt != 0; lt = RelLine(lt, 1)) {
            const char* first = pchLine[lt];
            const char* last = static_cast<const char*>(std::memchr(first, '\n', 1 << 20));
            count += memmem(first, static_cast<size_t>(last - first), text, length) != nullptr;
        }
        benchmark::DoNotOptimize(count);
    }
    state.counters["count"] = count;
}
BENCHMARK(BM_PeerByteSearch)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};
} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const auto dir = std::filesystem::temp_directory_path() / "vxmerge-find-bench";
    std::filesystem::create_directories(dir);
    files[FILE_A] = (dir / "a.txt").string();
    files[FILE_B] = (dir / "b.txt").string();
    writeFile(files[FILE_A], MakeFile(1, false));
    writeFile(files[FILE_B], MakeFile(2, true));
    MergeEngine engine;
    if (engine.CreateTables() != 1) {
        std::fprintf(stderr, "building the tables failed\n");
        return 1;
    }
    fTablesValid = true;
    file = COMPOSITE;
    std::printf("composite lines: %d\n", lNumLines[COMPOSITE]);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double peer = reporter.times["BM_PeerByteSearch"];
    if (peer > 0)
        for (const char* name : {"plain", "capital", "accented", "absent"})
            std::printf("find %s / byte search: %.1f\n", name,
                        reporter.times[std::string("BM_Find/") + name] / peer);

    engine.ReleaseMemory();
    std::filesystem::remove_all(dir);
    benchmark::Shutdown();
    return 0;
}
