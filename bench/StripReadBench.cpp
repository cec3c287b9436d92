// The full-score strip load with an empty drawing hook: the largest fixture through OveFile2, and a
// generated 500-measure two-hand score with a fingering for every chord through OveFile.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "score/strip/OveParse3.h"
#include "tests/score/EvoBuilder.h"

namespace {

std::vector<std::uint8_t> Fixture(const char* name) {
    std::ifstream f(std::filesystem::path(VELTO_SOURCE_DIR) / "tests/score/fixtures/ove" / name, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)), {});
}

evo::ContainerSpec Chord(std::vector<int> keys, int tick, int x, int noteType, bool beamed) {
    evo::ContainerSpec c;
    c.tick = tick;
    c.x = x;
    c.noteType = noteType;
    c.beamed = beamed;
    for (int k : keys) c.notes.push_back(evo::NoteSpec{k, k % 12, 0, 0, noteType == 3 ? 480 : 240});
    return c;
}

// Right hand: two quarter chords and four beamed eighth chords of three notes; left hand: four
// quarter chords of two notes; each chord with its fingering. Lines of four measures.
std::vector<std::uint8_t> FingeredScore(int measures) {
    evo::Score s;
    for (int m = 0; m < measures; ++m) {
        evo::MeasureSpec spec;
        const int root = 60 + m % 7;
        spec.track0.push_back(evo::Beam({{0, 0, 512, 1000}}));
        for (int i = 0; i < 6; ++i) {
            const bool quarter = i < 2;
            const int tick = quarter ? i * 480 : 960 + (i - 2) * 240;
            spec.track0.push_back(evo::Lyric(tick, 0, "135"));
            spec.track0.push_back(evo::Container(Chord({root, root + 4, root + 7}, tick, tick / 2, quarter ? 3 : 4, !quarter)));
        }
        for (int i = 0; i < 4; ++i) {
            spec.track1.push_back(evo::Lyric(i * 480, 0, "51"));
            spec.track1.push_back(evo::Container(Chord({root - 24, root - 17}, i * 480, i * 240, 3, false)));
        }
        s.measures.push_back(spec);
    }
    s.lineBars.assign(static_cast<std::size_t>(measures / 4), 4);
    return s.Build();
}

void AddPercentiles(benchmark::internal::Benchmark* b) {
    b->ComputeStatistics("p99", [](const std::vector<double>& v) {
        std::vector<double> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        return sorted[static_cast<std::size_t>(0.99 * static_cast<double>(sorted.size() - 1) + 0.5)];
    });
}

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
    const auto bytes = FingeredScore(500);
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
