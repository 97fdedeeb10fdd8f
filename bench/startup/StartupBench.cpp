// Time from process start to the first painted comparison of the 65,000-line pair, against, in
// the same run, an empty Qt window (the floor of any Qt program here) and diff on the same pair.
// All three run offscreen as child processes; each figure is the median of the repetitions.
#include "bench/FilePairGenerator.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {
std::filesystem::path workDir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / "vxmerge-startup-bench";
        std::filesystem::create_directories(d / "config");
        for (const FilePair& pair : StandardFilePairs(65000)) {
            if (pair.name != "edited-65k")
                continue;
            std::ofstream(d / "a.txt", std::ios::binary) << pair.a;
            std::ofstream(d / "b.txt", std::ios::binary) << pair.b;
        }
        return d;
    }();
    return dir;
}

std::string programDir() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

// Runs `argv` with its output discarded; false when it did not end with 0.
bool runChild(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (std::string& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = 0;
    const bool started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started || waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1);
}

void timeChild(benchmark::State& state, const std::vector<std::string>& argv) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!runChild(argv)) {
            state.SkipWithError("the child process failed");
            return;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void FirstPaintedComparison(benchmark::State& state) {
    const auto dir = workDir();
    timeChild(state, {programDir() + "/vxmerge_first_paint", "-nologo", (dir / "a.txt").string(),
                      (dir / "b.txt").string()});
}

void EmptyQtWindow(benchmark::State& state) {
    timeChild(state, {programDir() + "/empty_window"});
}

void Diff(benchmark::State& state) {
    const auto dir = workDir();
    // diff ends with 1 when the files differ.
    timeChild(state, {"diff", (dir / "a.txt").string(), (dir / "b.txt").string()});
}

BENCHMARK(FirstPaintedComparison)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(EmptyQtWindow)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Diff)->UseManualTime()->Unit(benchmark::kMillisecond);

// Keeps the median of each benchmark and prints the ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double paint = times["FirstPaintedComparison"];
        const double floor = times["EmptyQtWindow"];
        const double diff = times["Diff"];
        std::printf("\nfirst painted comparison %.1f ms, empty Qt window %.1f ms, diff %.1f ms\n",
                    paint, floor, diff);
        if (floor > 0 && diff > 0)
            std::printf("comparison / empty window = %.2f (target 1.5), comparison / diff = %.1f\n",
                        paint / floor, paint / diff);
    }
    std::map<std::string, double> times;
};
} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_CONFIG_HOME", (workDir() / "config").c_str(), 1);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
