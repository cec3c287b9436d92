// MIDI file parsing speed against a minimal walk of the same bytes, the falling-notes load against
// the parse, and the loading of one meter's built-in styles and fills.
//   MidiParseBench --benchmark_filter=Ratios --benchmark_repetitions=21
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <vector>

#include "bench/LargeMidiFile.h"
#include "bench/Percentile.h"
#include "engine/Texture.h"
#include "keyboard/BianZou1234.h"
#include "keyboard/MidiFile.h"
#include "practice/MidiFileSequencer.h"

namespace {

// The least a reader of the format must do: every event's variable-length delta, the running
// status, the data of each event skipped by its kind or length; the events counted.
std::size_t WalkSmf(std::span<const std::uint8_t> b) {
    std::size_t events = 0;
    std::size_t chunk = 14;
    while (b.size() >= 8 && chunk <= b.size() - 8) {
        const std::size_t length = std::size_t{b[chunk + 4]} << 24 | std::size_t{b[chunk + 5]} << 16 |
                                   std::size_t{b[chunk + 6]} << 8 | b[chunk + 7];
        std::size_t p = chunk + 8;
        const std::size_t end = std::min(b.size(), p + length);
        const auto vlq = [&] {
            std::size_t v = 0;
            while (p < end && (b[p] & 0x80)) v = v << 7 | (b[p++] & 0x7F);
            return p < end ? v << 7 | b[p++] : v;
        };
        std::uint8_t running = 0;
        while (p < end) {
            vlq();
            if (p >= end) break;
            std::uint8_t s = b[p];
            if (s & 0x80) {
                ++p;
                if (s < 0xF0) running = s;
            } else {
                s = running;
            }
            if (s < 0xF0) {
                p += (s & 0xE0) == 0xC0 ? 1 : 2;
            } else if (s == 0xFF) {
                ++p;
                p += vlq();
            } else if (s == 0xF0 || s == 0xF7) {
                p += vlq();
            }
            ++events;
        }
        chunk += 8 + length;
    }
    return events;
}

// The file of a benchmark's argument, made once: BenchMidiFile, and after those the largest real
// file of the fixtures (86 KB, one track).
const std::vector<std::uint8_t>& BenchFile(std::int64_t which) {
    static std::map<std::int64_t, std::vector<std::uint8_t>> made;
    auto& bytes = made[which];
    if (!bytes.empty()) return bytes;
    if (which < kBenchMidiFiles) {
        bytes = BenchMidiFile(static_cast<int>(which));
    } else {
        std::ifstream in(VELTO_SOURCE_DIR "/tests/keyboard/fixtures/midi/test-all-gs-sounds.mid", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return bytes;
}

void FileArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("file");
    for (int k = 0; k <= kBenchMidiFiles; ++k) b->Arg(k);
    b->Unit(benchmark::kMillisecond)->ComputeStatistics("p99", P99);
}

void SetBytes(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
    state.counters["KB"] = static_cast<double>(bytes.size()) / 1000;
}

void BM_MidiWalk(benchmark::State& state) {
    const auto& bytes = BenchFile(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(WalkSmf(bytes));
    SetBytes(state, bytes);
    state.counters["events"] = static_cast<double>(WalkSmf(bytes));
}
BENCHMARK(BM_MidiWalk)->Apply(FileArgs);

void BM_ParseMidiFile(benchmark::State& state) {
    const auto& bytes = BenchFile(state.range(0));
    for (auto _ : state) {
        MidiFile file(bytes);
        benchmark::DoNotOptimize(file.tracks.data());
    }
    SetBytes(state, bytes);
}
BENCHMARK(BM_ParseMidiFile)->Apply(FileArgs);

void BM_ParseAndCombine(benchmark::State& state) {
    const auto& bytes = BenchFile(state.range(0));
    for (auto _ : state) {
        MidiFile file(bytes);
        file.CombineTracks();
        benchmark::DoNotOptimize(file.tracks.data());
    }
    SetBytes(state, bytes);
}
BENCHMARK(BM_ParseAndCombine)->Apply(FileArgs);

// The falling-notes loader: read, merge and time the whole file in 10 ms ticks.
void BM_FallingNotesLoad(benchmark::State& state) {
    const auto& bytes = BenchFile(state.range(0));
    for (auto _ : state) {
        auto events = MidiFileSequencer::Timed(bytes, 0);
        benchmark::DoNotOptimize(events.data());
    }
    SetBytes(state, bytes);
}
BENCHMARK(BM_FallingNotesLoad)->Apply(FileArgs);

// The walk, the parse and the falling-notes load of the same bytes one after the other in every
// iteration, so that the ratios come from one run under the same load: parse_per_walk and
// load_per_parse (their median and p99 over the repetitions), and each one's mean time in ms.
void BM_MidiLoadRatios(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto& bytes = BenchFile(state.range(0));
    Clock::duration walk{}, parse{}, load{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(WalkSmf(bytes));
        const auto t1 = Clock::now();
        {
            MidiFile file(bytes);
            benchmark::DoNotOptimize(file.tracks.data());
        }
        const auto t2 = Clock::now();
        {
            auto events = MidiFileSequencer::Timed(bytes, 0);
            benchmark::DoNotOptimize(events.data());
        }
        const auto t3 = Clock::now();
        walk += t1 - t0;
        parse += t2 - t1;
        load += t3 - t2;
    }
    const auto ms = [&](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / static_cast<double>(state.iterations());
    };
    state.counters["walk_ms"] = ms(walk);
    state.counters["parse_ms"] = ms(parse);
    state.counters["load_ms"] = ms(load);
    state.counters["parse_per_walk"] = ms(parse) / ms(walk);
    state.counters["load_per_parse"] = ms(load) / ms(parse);
}
BENCHMARK(BM_MidiLoadRatios)->Apply(FileArgs);

// The 4/4 set as the keyboard loads it when the synthesizer is ready: four styles, two fills.
void BM_LoadStyleSet44(benchmark::State& state) {
    // With the roots cleared first, the styles can come only from the build's generated assets and
    // not from a root added earlier.
    engine::Resources::ClearRoots();
    engine::Resources::AddRoot(VELTO_BINARY_DIR "/assets");
    const char* styles[4] = {"default1 4-4 +y", "default2 4-4 +y", "default3 4-4", "default4 4-4 +y"};
    const char* fills[2] = {"defaultdrum1 4-4", "defaultdrum2 4-4"};
    std::vector<std::vector<std::uint8_t>> styleBytes, fillBytes;
    // The files are read once, before the loop, so disk access is not timed. A file that fails to
    // load becomes an empty vector.
    for (const char* s : styles) styleBytes.push_back(engine::Resources::Load(std::string("style/") + s).value_or(std::vector<std::uint8_t>{}));
    for (const char* f : fills) fillBytes.push_back(engine::Resources::Load(std::string("style/") + f).value_or(std::vector<std::uint8_t>{}));
    if (styleBytes[0].empty()) {
        state.SkipWithError("built-in styles not generated");
        return;
    }
    // One player serves the whole run, so each pass after the first loads over the state left by
    // the one before.
    BianZou1234 player;
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) {
            player.IntiBianZou1234(i);
            player.PasureChord2(styleBytes[i], styles[i], 84, 4, i);
        }
        // Styles are numbered from 0 but fills from 1, hence the n - 1 into fillBytes.
        for (int n = 1; n <= 2; ++n) player.LoadDrum(fillBytes[n - 1], 84, 4, n);
        benchmark::DoNotOptimize(player.midiDrum.data());
    }
}
BENCHMARK(BM_LoadStyleSet44)->Unit(benchmark::kMillisecond);

}  // namespace
