// Undo and redo on the largest standard pairs: the time to take back and do again an exclusion of
// every line of file A, as a ratio to the exclusion itself, and the memory a thousand undoable
// steps add (the history and the tables together), printed at the end.
//
//   build-release/bench/undo_bench
#include "bench/FilePairGenerator.h"
#include "merge/composite/NewLines.h"
#include "merge/composite/UndoHistory.h"
#include "merge/engine/MergeEngine.h"
#include "merge/engine/ViewState.h"
#include "merge/toolkit/CommandIds.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {
// Here `a` and `b` are paths of files on disk, unlike in FilePair, where they are the contents.
struct PairFiles {
    std::string name, a, b;
};

// The registered benchmarks hold pointers to these elements, so the list must be complete before
// the first registration; a later push_back could move them.
std::vector<PairFiles>& pairFiles() {
    static std::vector<PairFiles> files;
    return files;
}

// Binary mode keeps the bytes as generated, with no translation of line feeds.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Hands the paths over through globals, which must be set before CreateTables runs. Only a result
// of 1 counts as success; the callers report anything else as a skipped benchmark.
bool buildPair(MergeEngine& engine, const PairFiles& pair) {
    files[FILE_A] = pair.a;
    files[FILE_B] = pair.b;
    file = COMPOSITE;
    return engine.CreateTables() == 1;
}

// The first composite line of file A's background: where Exclude file A is given.
LineIndex firstLineOfA() {
    // The composite is a linked list of indexes: entry 0 is the head, and a next index of 0 marks
    // the end. If no line has file A's background, the first line of the list is returned instead.
    for (LineIndex lt = ltLineNext[0]; lt != 0; lt = ltLineNext[lt])
        if (usBackCol[lt] == ROLE_BACK_A)
            return lt;
    return ltLineNext[0];
}

void excludeFileA(MergeEngine& engine) {
    const LineIndex lt = firstLineOfA();
    // The view's top line is put on the same line as the command, so every run starts from the
    // same view position.
    ltViewTopLine = lt;
    engine.IncludeExclude(lt, MID_EXCLUDE_FILEA, SCOPE_FILE);
}

// Exclude file A, each iteration from the built state.
void BM_ExcludeFileA(benchmark::State& state, const PairFiles* pair) {
    MergeEngine engine;
    if (!buildPair(engine, *pair)) {
        state.SkipWithError("build failed");
        return;
    }
    for (auto _ : state) {
        excludeFileA(engine);
        // Taking the exclusion back outside the timing gives each iteration a composite with file
        // A included again; without it, the second iteration would exclude lines that are already
        // excluded.
        state.PauseTiming();
        engine.Undo();
        state.ResumeTiming();
    }
    engine.ReleaseMemory();
}

// Undo (redo false) or redo of Exclude file A.
void BM_UndoFileA(benchmark::State& state, const PairFiles* pair, bool redo) {
    MergeEngine engine;
    if (!buildPair(engine, *pair)) {
        state.SkipWithError("build failed");
        return;
    }
    // One exclusion gives the history a step to work on. The undo benchmark starts from here; the
    // redo benchmark first takes the step back, so that there is something to redo.
    excludeFileA(engine);
    // Read before any undo, so the "lines" counter shows how many lines were excluded when the
    // step was made.
    const int32_t excluded = lExcluded;
    if (redo)
        engine.Undo();
    for (auto _ : state) {
        if (redo)
            engine.Redo();
        else
            engine.Undo();
        // The opposite command runs untimed and restores the starting state, so each iteration
        // measures the same single step.
        state.PauseTiming();
        if (redo)
            engine.Undo();
        else
            engine.Redo();
        state.ResumeTiming();
    }
    state.counters["lines"] = static_cast<double>(excluded);
    engine.ReleaseMemory();
}

// A thousand undoable steps spread over the composite: block and line excludes, toggles and
// includes, one-line pastes and edits. Reports the heap the steps added (tables, new text and
// history) and the history's own bytes.
struct StepsMemory {
    std::string pair;
    // Growth of malloc's bytes in use between the built tables and the end of the steps.
    size_t heapBytes = 0;
    size_t historyBytes = 0;
    // Taken from the history's own size, not from the loop counter.
    size_t steps = 0;
};
// Gets one entry for each iteration of BM_ThousandSteps; printRatios reads them after all
// benchmarks have run.
std::vector<StepsMemory>& memoryResults() {
    static std::vector<StepsMemory> results;
    return results;
}

void BM_ThousandSteps(benchmark::State& state, const PairFiles* pair) {
    MergeEngine engine;
    for (auto _ : state) {
        state.PauseTiming();
        // The tables are built anew in each iteration, untimed, so steps and memory do not add up
        // from one iteration to the next.
        if (!buildPair(engine, *pair)) {
            state.SkipWithError("build failed");
            return;
        }
        // A copy of the list as an array, so a random line can be reached without walking the
        // links. Lines pasted later are not added, so no step is aimed at them.
        std::vector<LineIndex> order;
        for (LineIndex lt = ltLineNext[0]; lt != 0; lt = ltLineNext[lt])
            order.push_back(lt);
        // Seeded inside the loop, so each iteration draws the same sequence of positions.
        std::mt19937 random(7);
        malloc_trim(0);
        // The baseline comes after the tables and `order` are allocated, which leaves both out of
        // the reported growth.
        const size_t heapBefore = mallinfo2().uordblks;
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) {
            const size_t at = random() % order.size();
            const LineIndex lt = order[at];
            ltViewTopLine = lt;
            // The six kinds take turns: in 1000 steps the first four run 167 times and the last
            // two 166 times.
            switch (i % 6) {
            case 0:
                engine.IncludeExclude(lt, MID_EXCLUDE_BLOCK, SCOPE_BLOCK);
                break;
            case 1:
                engine.IncludeExclude(lt, MID_TOGGLE_LINE, SCOPE_LINE);
                break;
            case 2:
                engine.IncludeExclude(lt, MID_TOGGLE_BLOCK, SCOPE_BLOCK);
                break;
            case 3:
                InsertNewLines(engine, lt, "a pasted line of an ordinary length\n", "\n");
                break;
            case 4:
                // A replaced line gets a new index, taken here as the last one handed out,
                // ltFreeIndex - 1. Storing it in `order` lets later steps at this position find
                // the new line and not the old one.
                if (ReplaceLine(engine, lt, "    an edited line of an ordinary length;"))
                    order[at] = ltFreeIndex - 1;
                break;
            default:
                engine.IncludeExclude(lt, MID_EXCLUDE_LINE, SCOPE_LINE);
                break;
            }
        }
        state.PauseTiming();
        // Measured before ReleaseMemory, while the changed tables and the history still exist.
        memoryResults().push_back({pair->name, mallinfo2().uordblks - heapBefore,
                                   undoHistory.bytesUsed(), undoHistory.size()});
        engine.ReleaseMemory();
        state.ResumeTiming();
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Prints the usual table as well; the loop below only records times for the ratios. With
        // repetitions the median is reported after the single runs and so replaces their times
        // under the same name.
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (!run.error_occurred &&
                (run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
                times[run.run_name.str()] = run.GetAdjustedRealTime();
    }
    void printRatios() const {
        std::printf("\n%-16s %10s %10s %12s %12s\n", "pair", "undo ms", "redo ms", "undo/excl",
                    "redo/excl");
        for (const auto& pair : pairFiles()) {
            // A benchmark that did not run, for example because a filter left it out, counts as 0.
            auto time = [&](const char* what) {
                auto it = times.find(std::string(what) + "/" + pair.name);
                return it == times.end() ? 0.0 : it->second;
            };
            const double exclude = time("ExcludeFileA");
            // Without an exclusion time there is nothing to divide by, so the pair gets no row. A
            // ratio of 0.50 means that undo takes half as long as the exclusion.
            if (exclude == 0)
                continue;
            std::printf("%-16s %10.3f %10.3f %12.2f %12.2f\n", pair.name.c_str(), time("UndoFileA"),
                        time("RedoFileA"), time("UndoFileA") / exclude,
                        time("RedoFileA") / exclude);
        }
        std::printf("\n%-16s %8s %14s %14s\n", "pair", "steps", "heap added", "history");
        // Later entries overwrite earlier ones, so each pair shows its last iteration, in order of
        // name.
        std::map<std::string, StepsMemory> last;
        for (const StepsMemory& m : memoryResults())
            last[m.pair] = m;
        for (const auto& [name, m] : last)
            std::printf("%-16s %8zu %12zu B %12zu B\n", name.c_str(), m.steps, m.heapBytes,
                        m.historyBytes);
    }

  private:
    // Real time by full benchmark name, such as "UndoFileA/edited-65k", in the milliseconds set at
    // registration.
    std::map<std::string, double> times;
};
} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The process id in the name keeps two runs at the same time out of each other's files.
    auto dir =
        std::filesystem::temp_directory_path() / ("vxmerge-undo-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (const auto& pair : StandardFilePairs(65000)) {
        // StandardFilePairs sets the upper limit and this test the lower one: the 2k and 20k pairs
        // are dropped and the 65k pairs remain.
        if (CountLines(pair.a) + CountLines(pair.b) < 60000)
            continue;
        PairFiles written{pair.name, (dir / (pair.name + ".a")).string(),
                          (dir / (pair.name + ".b")).string()};
        writeFile(written.a, pair.a);
        writeFile(written.b, pair.b);
        std::printf("%-16s A %6d lines, B %6d lines\n", pair.name.c_str(), CountLines(pair.a),
                    CountLines(pair.b));
        pairFiles().push_back(written);
    }
    // A second loop, because &pair must point into the finished list. Undo and redo share one
    // function and differ only in its last argument.
    for (const auto& pair : pairFiles()) {
        benchmark::RegisterBenchmark(("ExcludeFileA/" + pair.name).c_str(), BM_ExcludeFileA, &pair)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("UndoFileA/" + pair.name).c_str(), BM_UndoFileA, &pair, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("RedoFileA/" + pair.name).c_str(), BM_UndoFileA, &pair, true)
            ->Unit(benchmark::kMillisecond);
        // The iteration count is fixed at 3, as each iteration also rebuilds the tables outside
        // the timing; otherwise the library would pick the count from the timed part alone.
        benchmark::RegisterBenchmark(("ThousandSteps/" + pair.name).c_str(), BM_ThousandSteps,
                                     &pair)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    // Each benchmark builds its tables from these paths, so the directory must stay until all have
    // run.
    std::filesystem::remove_all(dir);
    return 0;
}
