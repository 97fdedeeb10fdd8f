// Times building the line tables for the standard file pairs (edited, identical and different
// pairs of 65,000, 200,000 and 1,000,000 lines among them), and a pair of long SQL lines that
// share their first 600 bytes, against peers run on the same files in the same process: GNU diff
// (a separate process, as users run it), a plain read of both files, a plain read and line split,
// and a read line by line into strings. The time per line shows how the build scales with the
// files. Prints the ratios after the usual benchmark table. For the three-way sets, times the
// build of the two sides with their base against the build of the same two sides alone. For pairs
// with 1,400 changed lines, the matched blocks between them either all of one length or growing
// from first to last, times the whole build and the composite's construction alone, and prints
// the growing pair's times as multiples of the even pair's of the same size.
//
//   build-release/bench/engine_bench            all pairs
//   build-release/bench/engine_bench --benchmark_filter=65k --benchmark_repetitions=5
#include "bench/FilePairGenerator.h"
#include "merge/engine/MergeEngine.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

extern char** environ;

namespace {
struct PairFiles {
    std::string name, a, b, base;
    int lines = 0; // in both files
};

std::vector<PairFiles>& pairFiles() {
    static std::vector<PairFiles> files;
    return files;
}

std::vector<PairFiles>& blockFiles() {
    static std::vector<PairFiles> files;
    return files;
}

std::vector<PairFiles>& mergeFiles() {
    static std::vector<PairFiles> files;
    return files;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// VX_BUILD_THREADS=1 times the build on one thread (MergeEngine::buildThreads).
int buildThreads() {
    const char* value = std::getenv("VX_BUILD_THREADS");
    return value ? std::atoi(value) : 0;
}

void BM_CreateTables(benchmark::State& state, const PairFiles* pair) {
    MergeEngine engine;
    engine.buildThreads = buildThreads();
    files[FILE_A] = pair->a;
    files[FILE_B] = pair->b;
    baseFile = pair->base;
    for (auto _ : state) {
        if (engine.CreateTables() != 1)
            state.SkipWithError(pWriteLine);
        engine.ReleaseMemory();
    }
    baseFile.clear();
}

// The composite list alone, built again and again from the same tables.
void BM_Composite(benchmark::State& state, const PairFiles* pair) {
    MergeEngine engine;
    files[FILE_A] = pair->a;
    files[FILE_B] = pair->b;
    if (engine.CreateTables() != 1) {
        state.SkipWithError(pWriteLine);
        return;
    }
    for (auto _ : state) {
        lNumLines[COMPOSITE] = 0;
        engine.Composite(1, lNumLines[FILE_A], lNumLines[FILE_A] + 1, lTotalLines, 0, 0);
        benchmark::DoNotOptimize(ltLineNext[0]);
    }
    engine.ReleaseMemory();
}

// `diff a b`, its output discarded, as a child process.
void BM_GnuDiff(benchmark::State& state, const PairFiles* pair) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string a = pair->a, b = pair->b;
    char diff[] = "diff";
    char* argv[] = {diff, a.data(), b.data(), nullptr};
    for (auto _ : state) {
        pid_t pid;
        if (posix_spawnp(&pid, "diff", &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("diff could not be started");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
            state.SkipWithError("diff failed");
    }
    posix_spawn_file_actions_destroy(&actions);
}

// Both files read whole into one buffer, as the table builder reads them, and nothing else.
void BM_PlainRead(benchmark::State& state, const PairFiles* pair) {
    std::vector<char> buffer(std::filesystem::file_size(pair->a) +
                             std::filesystem::file_size(pair->b));
    for (auto _ : state) {
        size_t used = 0;
        for (const std::string* name : {&pair->a, &pair->b}) {
            FILE* in = std::fopen(name->c_str(), "rb");
            used += std::fread(buffer.data() + used, 1, buffer.size() - used, in);
            std::fclose(in);
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::DoNotOptimize(used);
    }
}

// Both files read whole into one buffer and split into lines: a pointer to each line's start,
// found with memchr. The least any line-by-line comparison must do.
void BM_LineSplit(benchmark::State& state, const PairFiles* pair) {
    std::vector<char> buffer(std::filesystem::file_size(pair->a) +
                             std::filesystem::file_size(pair->b));
    std::vector<const char*> lines;
    for (auto _ : state) {
        size_t used = 0;
        for (const std::string* name : {&pair->a, &pair->b}) {
            FILE* in = std::fopen(name->c_str(), "rb");
            used += std::fread(buffer.data() + used, 1, buffer.size() - used, in);
            std::fclose(in);
        }
        lines.clear();
        const char* end = buffer.data() + used;
        for (const char* p = buffer.data(); p < end;) {
            lines.push_back(p);
            const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
            p = lf ? static_cast<const char*>(lf) + 1 : end;
        }
        benchmark::DoNotOptimize(lines.data());
    }
}

// Both files read line by line into strings: what a plain text-reading program costs.
void BM_LineRead(benchmark::State& state, const PairFiles* pair) {
    for (auto _ : state) {
        size_t lines = 0;
        for (const std::string* name : {&pair->a, &pair->b}) {
            std::ifstream in(*name, std::ios::binary);
            for (std::string line; std::getline(in, line);)
                ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
}

// Remembers each run's time per iteration so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With --benchmark_repetitions the median, reported after the repetitions, wins.
        for (const auto& run : runs)
            if (!run.error_occurred &&
                (run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    void printRatios() const {
        std::printf("\n%-16s %12s %12s %12s %12s %12s %12s\n", "pair", "diff/tables", "tables/read",
                    "tables/split", "tables/lines", "tables ms", "ns/line");
        for (const auto& pair : pairFiles()) {
            auto time = [&](const char* what) {
                auto it = times.find(std::string(what) + "/" + pair.name);
                return it == times.end() ? 0.0 : it->second;
            };
            double tables = time("CreateTables");
            if (tables == 0)
                continue;
            std::printf("%-16s %12.2f %12.2f %12.2f %12.2f %12.3f %12.1f\n", pair.name.c_str(),
                        time("GnuDiff") / tables, tables / time("PlainRead"),
                        tables / time("LineSplit"), tables / time("LineRead"), tables,
                        tables * 1e6 / pair.lines);
        }
        std::printf("\n%-20s %12s %12s %12s %12s\n", "growing blocks", "tables ms", "composite ms",
                    "tables/even", "compos./even");
        for (const auto& pair : blockFiles()) {
            if (pair.name.rfind("growing-", 0) != 0)
                continue;
            const std::string even = "even-" + pair.name.substr(std::string("growing-").size());
            auto time = [&](const std::string& what, const std::string& name) {
                auto it = times.find(what + "/" + name);
                return it == times.end() ? 0.0 : it->second;
            };
            std::printf("%-20s %12.3f %12.3f %12.2f %12.2f\n", pair.name.c_str(),
                        time("CreateTables", pair.name), time("Composite", pair.name),
                        time("CreateTables", pair.name) / time("CreateTables", even),
                        time("Composite", pair.name) / time("Composite", even));
        }
        std::printf("\n%-16s %12s %12s %12s\n", "merge", "two-way ms", "three-way ms", "three/two");
        for (const auto& set : mergeFiles()) {
            auto it2 = times.find("TwoWay/" + set.name);
            auto it3 = times.find("ThreeWay/" + set.name);
            if (it2 == times.end() || it3 == times.end())
                continue;
            std::printf("%-16s %12.3f %12.3f %12.2f\n", set.name.c_str(), it2->second, it3->second,
                        it3->second / it2->second);
        }
    }

  private:
    std::map<std::string, double> times;
};
} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    auto dir =
        std::filesystem::temp_directory_path() / ("vxmerge-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::vector<FilePair> pairs = StandardFilePairs();
    pairs.push_back(SqlInsertPair(20000));
    pairs.push_back(NumberedPair(1000000));
    for (const auto& pair : pairs) {
        PairFiles written{pair.name, (dir / (pair.name + ".a")).string(),
                          (dir / (pair.name + ".b")).string(), "",
                          CountLines(pair.a) + CountLines(pair.b)};
        writeFile(written.a, pair.a);
        writeFile(written.b, pair.b);
        std::printf("%-16s A %7d lines, B %7d lines, %6.1f MB\n", pair.name.c_str(),
                    CountLines(pair.a), CountLines(pair.b),
                    static_cast<double>(pair.a.size() + pair.b.size()) / 1e6);
        pairFiles().push_back(written);
    }
    for (int lines : {200000, 1000000, 2000000})
        for (bool growing : {false, true}) {
            const FilePair pair = ChangedLinesPair(lines, 1400, growing);
            PairFiles written{pair.name, (dir / (pair.name + ".a")).string(),
                              (dir / (pair.name + ".b")).string(), "",
                              CountLines(pair.a) + CountLines(pair.b)};
            writeFile(written.a, pair.a);
            writeFile(written.b, pair.b);
            blockFiles().push_back(written);
        }
    for (const auto& set : ThreeWayFileSets()) {
        PairFiles written{set.name, (dir / (set.name + ".a")).string(),
                          (dir / (set.name + ".b")).string(),
                          (dir / (set.name + ".base")).string()};
        writeFile(written.a, set.a);
        writeFile(written.b, set.b);
        writeFile(written.base, set.base);
        std::printf("%-16s A %6d lines, B %6d lines, base %6d lines\n", set.name.c_str(),
                    CountLines(set.a), CountLines(set.b), CountLines(set.base));
        mergeFiles().push_back(written);
    }
    // The same two sides without their base, for the two-way build.
    std::vector<PairFiles> twoWays = mergeFiles();
    for (PairFiles& set : twoWays)
        set.base.clear();
    for (size_t i = 0; i < twoWays.size(); ++i) {
        benchmark::RegisterBenchmark(("TwoWay/" + twoWays[i].name).c_str(), BM_CreateTables,
                                     &twoWays[i])
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("ThreeWay/" + mergeFiles()[i].name).c_str(), BM_CreateTables,
                                     &mergeFiles()[i])
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    for (const auto& pair : pairFiles()) {
        benchmark::RegisterBenchmark(("CreateTables/" + pair.name).c_str(), BM_CreateTables, &pair)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("GnuDiff/" + pair.name).c_str(), BM_GnuDiff, &pair)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("PlainRead/" + pair.name).c_str(), BM_PlainRead, &pair)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("LineSplit/" + pair.name).c_str(), BM_LineSplit, &pair)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("LineRead/" + pair.name).c_str(), BM_LineRead, &pair)
            ->Unit(benchmark::kMillisecond);
    }
    for (const auto& pair : blockFiles()) {
        benchmark::RegisterBenchmark(("CreateTables/" + pair.name).c_str(), BM_CreateTables, &pair)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Composite/" + pair.name).c_str(), BM_Composite, &pair)
            ->Unit(benchmark::kMillisecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    std::filesystem::remove_all(dir);
    return 0;
}
