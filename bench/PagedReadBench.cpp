// The page readers' load with an empty drawing hook, through OveFile2: the largest fixture, and a
// generated score of 20 pages (six lines of four fingered two-hand measures each).
#include <benchmark/benchmark.h>

#include "bench/ScoreBenchKit.h"
#include "score/paged/OveParse2.h"
#include "score/paged/OveParse4.h"

namespace {

using namespace scorebench;

// 20 x 6 x 4 = 480 measures: at 4 to a line they fill 120 lines, and at 6 lines to a page 20
// pages. A change to the layout numbers needs the same change in the measure count.
std::vector<std::uint8_t> TwentyPages() {
    evo::Score s = FingeredScore(20 * 6 * 4);
    evo::PageLayout layout;
    layout.barsPerLine = 4;
    layout.linesPerPage = 6;
    layout.lineGap = 550;
    layout.staffGap = 250;
    evo::LayOutPages(s, layout);
    return s.Build();
}

template <class Reader>
void Load(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
    // Declared outside the loop because the reader is destroyed at the end of each pass; the
    // counters show the last pass's values.
    std::size_t events = 0, pages = 0;
    for (auto _ : state) {
        Reader reader;
        // The hook is set before the read, and its empty body keeps drawing out of the measured
        // time.
        reader.DrawMusic = [](Reader&) {};
        if (!reader.OveFile2(bytes)) state.SkipWithError(reader.lastError.c_str());
        events = reader.midiEvList.size();
        pages = reader.pageData.size();
    }
    state.counters["events"] = static_cast<double>(events);
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["KB"] = static_cast<double>(bytes.size()) / 1024.0;
}

template <class Reader>
void BM_LargestFixture(benchmark::State& state) {
    Load<Reader>(state, Fixture("harmony 2.ove"));
}
// The p99 is computed across repetitions, so it appears only when the benchmark is run with more
// than one.
BENCHMARK(BM_LargestFixture<Overture::OveParse2>)->Unit(benchmark::kMicrosecond)->Apply(AddPercentiles);
BENCHMARK(BM_LargestFixture<Overture::OveParse4>)->Unit(benchmark::kMicrosecond)->Apply(AddPercentiles);

template <class Reader>
void BM_TwentyPages(benchmark::State& state) {
    // The score is generated while the argument is evaluated, before the timed loop in Load
    // starts.
    Load<Reader>(state, TwentyPages());
}
BENCHMARK(BM_TwentyPages<Overture::OveParse2>)->Unit(benchmark::kMillisecond)->Apply(AddPercentiles);
BENCHMARK(BM_TwentyPages<Overture::OveParse4>)->Unit(benchmark::kMillisecond)->Apply(AddPercentiles);

}  // namespace
