// Paints the text view of a 65,000-line composite at its first line and at its last page and
// prints the ratio of the two times: a paint should cost the rows in view, not the file. Then
// paints pages of long lines (2,000 and 20,000 columns) scrolled to their start and to their end,
// against the page of short lines at the top: a paint should cost the columns in view, not the
// length of the lines.
//
// Then the same for files of 65,000 lines in all where nine lines in ten are changed (one word):
// a page with the differences inside lines shown against the same page without them, painted
// again and again (the comparisons kept), and a new page at every paint (each row compared
// afresh), at the top and at the end.
#include "ViewsHost.h"

#include "merge/engine/MergeEngine.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {
constexpr int kLinesPerFile = 32500; // all unique: the composite holds both files, 65,000 lines
// File A's lines from these on are long; the composite shows file A's lines first, in order.
constexpr int kLongLines = 100;
constexpr int kFirst2000 = 10001;
constexpr int kFirst20000 = 20001;

ViewsHost* host = nullptr;
MergeEngine* engine = nullptr;
std::filesystem::path dir;

enum class Tables { None, Unique, Changed };
Tables built = Tables::None;

// Line i of file A or B: its number, a tab and `text`, or in file A a long line of the text
// repeated.
void WriteFile(const std::filesystem::path& path, const std::string& text, bool withLongLines) {
    std::ofstream out(path, std::ios::binary);
    for (int i = 1; i <= kLinesPerFile; ++i) {
        std::string line = std::to_string(i) + '\t' + text;
        for (int first : {kFirst2000, kFirst20000}) {
            const size_t length = first == kFirst2000 ? 2000 : 20000;
            if (withLongLines && i >= first && i < first + kLongLines)
                while (line.size() < length)
                    line += ' ' + text;
        }
        out << line << '\n';
    }
}

// Line i of file A or B: every tenth line the same in both, the others with one word of their
// own, so that the composite holds runs of nine changed lines from each file between matched
// lines.
void WriteChangedFile(const std::filesystem::path& path, const char* word) {
    std::ofstream out(path, std::ios::binary);
    for (int i = 1; i <= kLinesPerFile; ++i) {
        if (i % 10 == 0)
            out << "    // line " << i << " is the same in both files\n";
        else
            out << "    total_" << i << " = compute(" << word << ", values[" << i << "]);\n";
    }
}

// Builds the tables of `which` (unless they are built) and shows the composite at its top.
bool UseTables(Tables which) {
    if (built == which)
        return true;
    files[FILE_A] = (dir / "a.txt").string();
    files[FILE_B] = (dir / "b.txt").string();
    if (which == Tables::Unique) {
        WriteFile(files[FILE_A], "of file A, long enough to fill a good part of a row", true);
        WriteFile(files[FILE_B], "of the other file, B, which shares no line with A at all", false);
    } else {
        WriteChangedFile(files[FILE_A], "alpha");
        WriteChangedFile(files[FILE_B], "beta");
    }
    if (engine->CreateTables() != 1) {
        std::fprintf(stderr, "building the tables failed\n");
        return false;
    }
    built = which;
    host->showTables(COMPOSITE);
    host->paint();
    std::printf("composite lines: %d, rows in view: %d\n", lNumLines[COMPOSITE],
                host->textCanvas.numLinesPerPage);
    return true;
}

void SendKey(int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&host->textCanvas, &press);
}

void PaintLoop(benchmark::State& state) {
    QImage image(host->textCanvas.canvas->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        host->textCanvas.canvas->render(&image);
    state.counters["topRow"] = lViewTopRow;
}

void BM_PaintCompositeTop(benchmark::State& state) {
    UseTables(Tables::Unique);
    SendKey(Qt::Key_Home, Qt::ControlModifier);
    PaintLoop(state);
}
BENCHMARK(BM_PaintCompositeTop)->Unit(benchmark::kMicrosecond);

void BM_PaintCompositeEnd(benchmark::State& state) {
    UseTables(Tables::Unique);
    SendKey(Qt::Key_End, Qt::ControlModifier);
    PaintLoop(state);
}
BENCHMARK(BM_PaintCompositeEnd)->Unit(benchmark::kMicrosecond);

// A page of the long lines that start at line state.range(0), scrolled to their start (range(1)
// 0) or to their end (1).
void BM_PaintLongLines(benchmark::State& state) {
    UseTables(Tables::Unique);
    TextCanvas& view = host->textCanvas;
    SendKey(Qt::Key_Home, Qt::ControlModifier);
    const auto first = static_cast<int>(state.range(0));
    view.verticalScrollBar()->setValue((first - 1) * view.charHeight);
    const qreal width = (first == kFirst2000 ? 2000 : 20000) * view.columnWidth;
    view.horizontalScrollBar()->setValue(
        state.range(1) ? static_cast<int>(width) - view.canvas->width() : 0);
    PaintLoop(state);
    state.counters["u"] = view.horizontalScrollBar()->value();
}
BENCHMARK(BM_PaintLongLines)
    ->ArgsProduct({{kFirst2000, kFirst20000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// A page of changed lines at the top (range(1) 0) or at the end (1), with the differences inside
// lines shown (range(0) 1) or not (0), painted again and again.
void BM_PaintChangedPage(benchmark::State& state) {
    UseTables(Tables::Changed);
    fShowInnerDifferences = state.range(0) != 0;
    SendKey(state.range(1) ? Qt::Key_End : Qt::Key_Home, Qt::ControlModifier);
    PaintLoop(state);
    fShowInnerDifferences = true;
}
BENCHMARK(BM_PaintChangedPage)->ArgsProduct({{1, 0}, {0, 1}})->Unit(benchmark::kMicrosecond);

// A new page at every paint: the view scrolls down a page first (back to the top at the end), so
// with the differences shown every changed row is compared afresh.
void BM_PaintChangedNewPage(benchmark::State& state) {
    UseTables(Tables::Changed);
    fShowInnerDifferences = state.range(0) != 0;
    TextCanvas& view = host->textCanvas;
    SendKey(Qt::Key_Home, Qt::ControlModifier);
    QImage image(view.canvas->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar& bar = *view.verticalScrollBar();
    for (auto _ : state) {
        const int next = bar.value() + bar.pageStep();
        bar.setValue(next > bar.maximum() ? 0 : next);
        view.canvas->render(&image);
    }
    fShowInnerDifferences = true;
}
BENCHMARK(BM_PaintChangedNewPage)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's real and CPU time per iteration for the ratios: the median when it is
// repeated (--benchmark_repetitions), else its one run. On a machine busy with other work the
// CPU times are the steadier figure.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            times[run.run_name.str()] = run.GetAdjustedRealTime();
            cpuTimes[run.run_name.str()] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::map<std::string, double> cpuTimes;
};
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    dir = std::filesystem::temp_directory_path() / "vxmerge-views-bench";
    std::filesystem::create_directories(dir);
    MergeEngine tables;
    engine = &tables;
    auto views = std::make_unique<ViewsHost>();
    host = views.get();
    host->setViewportSize(800, 600);
    host->show();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [](std::map<std::string, double>& times, const std::string& on,
                    const std::string& off) {
        return times[off] > 0 ? times[on] / times[off] : 0.0;
    };
    if (reporter.times.count("BM_PaintChangedPage/1/0")) {
        for (auto* times : {&reporter.times, &reporter.cpuTimes}) {
            std::printf("changed lines, differences shown / not shown (%s time): page at the top "
                        "%.2f, at the end %.2f, a new page at every paint %.2f\n",
                        times == &reporter.times ? "real" : "CPU",
                        ratio(*times, "BM_PaintChangedPage/1/0", "BM_PaintChangedPage/0/0"),
                        ratio(*times, "BM_PaintChangedPage/1/1", "BM_PaintChangedPage/0/1"),
                        ratio(*times, "BM_PaintChangedNewPage/1", "BM_PaintChangedNewPage/0"));
        }
    }
    const double top = reporter.times["BM_PaintCompositeTop"];
    const double end = reporter.times["BM_PaintCompositeEnd"];
    if (top > 0) {
        std::printf("paint near the end / paint at the top: %.2f\n", end / top);
        for (int first : {kFirst2000, kFirst20000})
            for (int atEnd : {0, 1}) {
                const std::string name =
                    "BM_PaintLongLines/" + std::to_string(first) + "/" + std::to_string(atEnd);
                std::printf("page of %d-column lines at their %s / page of short lines: %.2f\n",
                            first == kFirst2000 ? 2000 : 20000, atEnd ? "end" : "start",
                            reporter.times[name] / top);
            }
    }

    views.reset();
    tables.ReleaseMemory();
    std::filesystem::remove_all(dir);
    benchmark::Shutdown();
    return 0;
}
