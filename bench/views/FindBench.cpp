// Finding a text in the composite, at 65,000 and at 1,000,000 lines, against a peer in the same
// run: a plain case-sensitive byte search (memmem) over the same lines, which neither decodes nor
// folds case.
//
// What the user waits for:
//   BM_Count      the first search of a text, and every search after the lines changed: every
//                 displayed line searched and the matches counted ("3 of 17"), for a plain text
//                 (case ignored), a text with a capital (case counts), a non-ASCII text and a
//                 text found in no line;
//   BM_Command    the find bar's "N of M" after a command that changes no line: the marker moved
//                 between two lines that do not match, each 250 lines from the nearest match;
//   BM_Typing     "needle" typed into the empty find bar, one search per key (time per word): the
//                 first key searches every line, each further key the last key's matches.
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
#include <string_view>

namespace {
// No line shared: the composite holds twice as many lines.
constexpr int kLinesPerFile[] = {32500, 500000};
constexpr const char* kTyped = "needle";

// Source-like lines made unique by their number; every 40th line holds accented words (UTF-8 in
// file A, Latin-1 in file B, as older files have them) and every 500th the word "needle".
std::string MakeFile(int lines, uint32_t seed, bool latin1) {
    std::istringstream source(SourceLikeFile(lines, seed));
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

// The searches start from the middle of the composite.
LineIndex middleLine() {
    return LineAtPosition(DisplayedLineCount() / 2);
}

void BM_Count(benchmark::State& state, const char* text) {
    const QString typed = QString::fromUtf8(text);
    const LineIndex from = middleLine();
    LineSearch::Found found;
    for (auto _ : state) {
        const LineSearch search(typed);
        found = search.find(from, LineSearch::Direction::Here);
        benchmark::DoNotOptimize(found);
    }
    state.counters["count"] = found.count;
}

void BM_Command(benchmark::State& state) {
    const LineSearch search(QString::fromUtf8(kTyped));
    const LineIndex middle = LineAtPosition(DisplayedLineCount() / 2 + 250);
    const LineIndex end = LineAtPosition(DisplayedLineCount() - 250);
    LineSearch::Found found = search.find(middle, LineSearch::Direction::Here);
    for (auto _ : state) {
        found = search.find(end, LineSearch::Direction::Here);
        benchmark::DoNotOptimize(found);
        found = search.find(middle, LineSearch::Direction::Here);
        benchmark::DoNotOptimize(found);
    }
    state.counters["count"] = found.count;
}

void BM_Typing(benchmark::State& state) {
    const QString word = QString::fromUtf8(kTyped);
    const LineIndex from = middleLine();
    LineSearch::Found found;
    for (auto _ : state) {
        LineSearch search;
        for (qsizetype n = 1; n <= word.size(); ++n) {
            search.setText(word.left(n));
            found = search.find(from, LineSearch::Direction::Here);
            benchmark::DoNotOptimize(found);
        }
    }
    state.counters["count"] = found.count;
}

// The peer: the bytes of each displayed line searched as they are, up to the line end.
void BM_PeerByteSearch(benchmark::State& state) {
    const size_t length = std::strlen(kTyped);
    int32_t count = 0;
    for (auto _ : state) {
        count = 0;
        for (LineIndex lt = FirstDisplayedLine(); lt != 0; lt = RelLine(lt, 1)) {
            const char* first = pchLine[lt];
            const char* last = static_cast<const char*>(std::memchr(first, '\n', 1 << 20));
            count += memmem(first, static_cast<size_t>(last - first), kTyped, length) != nullptr;
        }
        benchmark::DoNotOptimize(count);
    }
    state.counters["count"] = count;
}

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

const std::pair<const char*, const char*> kCounted[] = {
    {"plain", "needle"}, {"capital", "Needle"}, {"accented", "caf\xC3\xA9"}, {"absent", "no such"}};

// A benchmark's name: its kind and the composite's size ("BM_Command/1000000"), appended piece by
// piece (g++ 12 warns about the chained concatenation at -O2).
std::string nameOf(std::initializer_list<std::string_view> parts) {
    std::string name;
    for (std::string_view part : parts)
        name += part;
    return name;
}

// Builds the composite of two files of `lines` lines and runs every benchmark over it.
bool runAt(int lines, const std::filesystem::path& dir) {
    files[FILE_A] = (dir / "a.txt").string();
    files[FILE_B] = (dir / "b.txt").string();
    writeFile(files[FILE_A], MakeFile(lines, 1, false));
    writeFile(files[FILE_B], MakeFile(lines, 2, true));
    MergeEngine engine;
    if (engine.CreateTables() != 1) {
        std::fprintf(stderr, "building the tables failed\n");
        return false;
    }
    fTablesValid = true;
    file = COMPOSITE;
    const std::string size = nameOf({"/", std::to_string(lNumLines[COMPOSITE])});
    std::printf("composite lines: %d\n", lNumLines[COMPOSITE]);

    benchmark::ClearRegisteredBenchmarks();
    for (const auto& [name, text] : kCounted)
        benchmark::RegisterBenchmark(nameOf({"BM_Count/", name, size}).c_str(), BM_Count, text)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(nameOf({"BM_Command", size}).c_str(), BM_Command)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(nameOf({"BM_Typing", size}).c_str(), BM_Typing)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(nameOf({"BM_PeerByteSearch", size}).c_str(), BM_PeerByteSearch)
        ->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double peer = reporter.times[nameOf({"BM_PeerByteSearch", size})];
    if (peer > 0) {
        for (const auto& [name, text] : kCounted)
            std::printf("count %s / byte search: %.2f\n", name,
                        reporter.times[nameOf({"BM_Count/", name, size})] / peer);
        const double command = reporter.times[nameOf({"BM_Command", size})] / 2;
        std::printf("command / byte search: %.6f (%.1f us a search)\n", command / peer,
                    command * 1000);
        std::printf("typing, per key / byte search: %.2f\n",
                    reporter.times[nameOf({"BM_Typing", size})] / std::strlen(kTyped) / peer);
    }
    fTablesValid = false;
    engine.ReleaseMemory();
    return true;
}
} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const auto dir = std::filesystem::temp_directory_path() / "vxmerge-find-bench";
    std::filesystem::create_directories(dir);
    bool ok = true;
    for (int lines : kLinesPerFile)
        ok = ok && runAt(lines, dir);
    std::filesystem::remove_all(dir);
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
