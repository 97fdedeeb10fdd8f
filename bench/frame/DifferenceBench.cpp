// Alt+Down and Alt+Up through a composite of 64,000 lines with 1,000 differences, as key presses
// on the main window's text view (accelerator, command, scroll and marker), with and without the
// paint of the page that follows. Prints each press's cost as a share of one frame at 60 Hz
// (16 ms) and against the paint alone; and the longest press there is, one that walks the whole
// composite and finds nothing.
//
// The two files hold 65,000 lines together, and matched lines count in both; so the differences
// are long: 1,000 segments, each one matched line followed by 32 lines only in file A and 31 only
// in file B, make 1,000 differences of 63 lines.
// A press walks the rest of the difference it starts in and the matched line after it.
#include "merge/engine/Differences.h"
#include "merge/engine/LineTables.h"
#include "merge/engine/UserOptions.h"
#include "merge/engine/ViewState.h"
#include "merge/frame/MergeFrame.h"
#include "merge/views/TextCanvas.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {
constexpr int kSegments = 1000;
constexpr int kOnlyA = 32;
constexpr int kOnlyB = 31;
constexpr double kFrameMicroseconds = 16000.0;

MergeFrame* frame = nullptr;

void WriteFile(const std::filesystem::path& path, char side, int onlyHere) {
    std::ofstream out(path, std::ios::binary);
    for (int s = 1; s <= kSegments; ++s) {
        out << "    matched line " << s << " = compute(" << s << ");\n";
        for (int k = 1; k <= onlyHere; ++k)
            out << "    " << side << "_only(" << s << ", " << k << "); // a line of file " << side
                << '\n';
    }
}

void Press(Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::AltModifier);
    QApplication::sendEvent(frame->textCanvas, &press);
}

void Paint(QImage& image) {
    frame->textCanvas->viewport()->render(&image);
}

LineIndex CurrentLine() {
    return frame->currentLine();
}

// Presses `key` until it moves no more, then starts again from the other end, untimed.
void Walk(benchmark::State& state, Qt::Key key, Qt::Key back, bool paint) {
    QImage image(frame->textCanvas->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int64_t moves = 0;
    for (auto _ : state) {
        const LineIndex before = CurrentLine();
        Press(key);
        if (paint)
            Paint(image);
        if (CurrentLine() != before) {
            ++moves;
            continue;
        }
        state.PauseTiming();
        for (LineIndex at = -1; at != CurrentLine();) {
            at = CurrentLine();
            Press(back);
        }
        state.ResumeTiming();
    }
    state.counters["moves"] = static_cast<double>(moves);
}

void BM_AltDown(benchmark::State& state) {
    Walk(state, Qt::Key_Down, Qt::Key_Up, false);
}
BENCHMARK(BM_AltDown)->Unit(benchmark::kMicrosecond);

void BM_AltUp(benchmark::State& state) {
    Walk(state, Qt::Key_Up, Qt::Key_Down, false);
}
BENCHMARK(BM_AltUp)->Unit(benchmark::kMicrosecond);

void BM_AltDownAndPaint(benchmark::State& state) {
    Walk(state, Qt::Key_Down, Qt::Key_Up, true);
}
BENCHMARK(BM_AltDownAndPaint)->Unit(benchmark::kMicrosecond);

void BM_PaintAlone(benchmark::State& state) {
    QImage image(frame->textCanvas->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        Paint(image);
}
BENCHMARK(BM_PaintAlone)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time per iteration (the median when repeated) for the ratios.
// The longest press: every difference excluded and hidden, so from the first line Alt+Down walks
// the whole composite list (64,000 lines, 1,000 of them shown) and finds nothing. Runs last: it
// changes the composite.
void BM_AltDownFindingNothing(benchmark::State& state) {
    uoUserOptions.fShowExcludedLines = 0;
    for (LineIndex lt = ltLineNext[0]; lt != 0; lt = ltLineNext[lt]) {
        if (IsDifferenceLine(lt) && !(fFlag[lt] & FLAG_EXCLUDED)) {
            fFlag[lt] |= FLAG_EXCLUDED;
            ++lExcluded;
        }
    }
    ltViewTopLine = FirstDisplayedLine();
    frame->textCanvas->showFile(true);
    for (auto _ : state)
        Press(Qt::Key_Down);
    state.counters["shown"] = DisplayedLineCount();
}
BENCHMARK(BM_AltDownFindingNothing)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    const auto dir = std::filesystem::temp_directory_path() / "vxmerge-navigation-bench";
    std::filesystem::create_directories(dir);
    files[FILE_A] = titles[FILE_A] = (dir / "a.c").string();
    files[FILE_B] = titles[FILE_B] = (dir / "b.c").string();
    WriteFile(files[FILE_A], 'a', kOnlyA);
    WriteFile(files[FILE_B], 'b', kOnlyB);
    auto window = std::make_unique<MergeFrame>();
    frame = window.get();
    frame->resize(1000, 700);
    frame->show();
    frame->start();
    QCoreApplication::sendPostedEvents(frame);
    QCoreApplication::processEvents();
    if (!fTablesValid) {
        std::fprintf(stderr, "building the tables failed\n");
        return 1;
    }
    std::printf("composite lines: %d, rows in view: %d\n", lNumLines[COMPOSITE],
                frame->textCanvas->numLinesPerPage);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double paint = reporter.times["BM_PaintAlone"];
    for (const char* name :
         {"BM_AltDown", "BM_AltUp", "BM_AltDownAndPaint", "BM_AltDownFindingNothing"}) {
        const double press = reporter.times[name];
        std::printf("%s: %.4f of a frame (16 ms)", name, press / kFrameMicroseconds);
        if (paint > 0)
            std::printf(", %.2f times a paint of the page", press / paint);
        std::printf("\n");
    }

    window.reset();
    std::filesystem::remove_all(dir);
    benchmark::Shutdown();
    return 0;
}
