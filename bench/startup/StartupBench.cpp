// Time from process start to the last repaint of the first painted comparison, under the X server
// of DISPLAY (a real one, such as Xvfb; not offscreen), for the 65,000-line pair and a pair of
// 1,000,000 lines (about 40 MB), against, in the same run, a Qt window that shows a one-line text
// view (the floor of a Qt program that shows a file) and diff on the same pairs. The probes print
// the time of their last paint (LastPaint.h); each figure is the median of the repetitions.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build-release/bench/startup/startup_bench
//   (add --benchmark_repetitions=7 for medians)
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
        auto d = std::filesystem::temp_directory_path() /
                 ("vxmerge-startup-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(d / "config");
        for (const FilePair& pair : StandardFilePairs(1000000)) {
            if (pair.name != "edited-65k" && pair.name != "edited-1M")
                continue;
            std::ofstream(d / (pair.name + ".a"), std::ios::binary) << pair.a;
            std::ofstream(d / (pair.name + ".b"), std::ios::binary) << pair.b;
        }
        return d;
    }();
    return dir;
}

std::string programDir() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs `argv` and returns the seconds from its start to the time it printed (a probe's last
// paint), or to its end when `printsTime` is false; negative when it failed.
double runChild(std::vector<std::string> argv, bool printsTime) {
    std::vector<char*> args;
    for (std::string& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (printsTime)
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const double start = monotonicSeconds();
    const bool started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string printed;
    char buffer[64];
    for (ssize_t n; started && (n = read(out[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    if (!started || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) > 1)
        return -1;
    const double end = monotonicSeconds();
    if (!printsTime)
        return end - start;
    if (WEXITSTATUS(status) != 0 || printed.empty())
        return -1;
    return std::stoll(printed) / 1e9 - start;
}

void timeChild(benchmark::State& state, const std::vector<std::string>& argv, bool printsTime) {
    for (auto _ : state) {
        const double seconds = runChild(argv, printsTime);
        if (seconds < 0) {
            state.SkipWithError("the child process failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void FirstPaintedComparison(benchmark::State& state, const char* pair) {
    const auto dir = workDir();
    timeChild(state,
              {programDir() + "/vxmerge_first_paint", "-nologo",
               (dir / (std::string(pair) + ".a")).string(),
               (dir / (std::string(pair) + ".b")).string()},
              true);
}

void OneLineTextWindow(benchmark::State& state) {
    timeChild(state, {programDir() + "/text_window"}, true);
}

void Diff(benchmark::State& state, const char* pair) {
    const auto dir = workDir();
    // diff ends with 1 when the files differ.
    timeChild(state,
              {"diff", (dir / (std::string(pair) + ".a")).string(),
               (dir / (std::string(pair) + ".b")).string()},
              false);
}

// Keeps the median of each benchmark and prints the ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred &&
                (run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double paint = times["FirstPaintedComparison/edited-65k"];
        const double big = times["FirstPaintedComparison/edited-1M"];
        const double floor = times["OneLineTextWindow"];
        std::printf("\nlast repaint of the first comparison: 65,000 lines %.1f ms, "
                    "1,000,000 lines %.1f ms (target under 1000)\n",
                    paint, big);
        std::printf("one-line text window %.1f ms; diff %.1f ms and %.1f ms\n", floor,
                    times["Diff/edited-65k"], times["Diff/edited-1M"]);
        if (floor > 0)
            std::printf("65,000-line comparison / one-line text window = %.2f (target 1.2)\n",
                        paint / floor);
    }
    std::map<std::string, double> times;
};
} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr,
                     "startup_bench needs an X server: run it as\n"
                     "  xvfb-run -a -s \"-screen 0 1280x1024x24\" %s\n",
                     argv[0]);
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("XDG_CONFIG_HOME", (workDir() / "config").c_str(), 1);
    benchmark::Initialize(&argc, argv);
    for (const char* pair : {"edited-65k", "edited-1M"}) {
        benchmark::RegisterBenchmark((std::string("FirstPaintedComparison/") + pair).c_str(),
                                     FirstPaintedComparison, pair)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("OneLineTextWindow", OneLineTextWindow)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    for (const char* pair : {"edited-65k", "edited-1M"})
        benchmark::RegisterBenchmark((std::string("Diff/") + pair).c_str(), Diff, pair)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::filesystem::remove_all(workDir());
    return 0;
}
