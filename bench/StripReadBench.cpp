// The full-score strip load with an empty drawing hook: the largest fixture through OveFile2, and a
// generated 500-measure two-hand score with a fingering for every chord through OveFile.
#include <benchmark/benchmark.h>

#include "bench/ScoreBenchKit.h"
#include "score/strip/OveParse3.h"

namespace {

using namespace scorebench;

void BM_OveFile2LargestFixture(benchmark::State& state) {
    const auto bytes = Fixture("harmony 2.ove");
    for (auto _ : state) {
        Overture::OveParse3 reader;
        reader.DrawMusic = [](Overture::OveParse3&) {};
        if (!reader.OveFile2(bytes)) state.SkipWithError(reader.lastError.c_str());
        benchmark::DoNotOptimize(reader.midiEvList.vec().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_OveFile2LargestFixture)->Unit(benchmark::kMicrosecond)->Apply(AddPercentiles);

void BM_OveFileFingered500Measures(benchmark::State& state) {
    const auto bytes = FingeredScore(500).Build();
    std::size_t events = 0;
    for (auto _ : state) {
        Overture::OveParse3 reader;
        reader.DrawMusic = [](Overture::OveParse3&) {};
        if (!reader.OveFile(bytes)) state.SkipWithError(reader.lastError.c_str());
        events = reader.midiEvList.size();
    }
    state.counters["events"] = static_cast<double>(events);
    state.counters["KB"] = static_cast<double>(bytes.size()) / 1024.0;
}
BENCHMARK(BM_OveFileFingered500Measures)->Unit(benchmark::kMillisecond)->Apply(AddPercentiles);

}  // namespace
