// MIDI file parsing speed and the loading of one meter's built-in styles and fills.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/LargeMidiFile.h"
#include "engine/Texture.h"
#include "keyboard/BianZou1234.h"
#include "keyboard/MidiFile.h"
#include "practice/MidiFileSequencer.h"

namespace {

// The bytes are built before the timed loop. Each pass constructs and destroys its own MidiFile,
// so freeing the tracks is part of the time.
void BM_ParseMidiFile(benchmark::State& state) {
    const auto bytes = LargeMidiFile();
    for (auto _ : state) {
        MidiFile file(bytes);
        benchmark::DoNotOptimize(file.tracks.data());
    }
    // Passes times file size gives the throughput. At about 8 MB a pass the product exceeds 2^31
    // after some 270 passes, hence 64 bits.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ParseMidiFile)->Unit(benchmark::kMillisecond);

// Parses afresh in each pass before combining, so the cost of CombineTracks is the difference from
// BM_ParseMidiFile.
void BM_ParseAndCombine(benchmark::State& state) {
    const auto bytes = LargeMidiFile();
    for (auto _ : state) {
        MidiFile file(bytes);
        file.CombineTracks();
        benchmark::DoNotOptimize(file.tracks.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ParseAndCombine)->Unit(benchmark::kMillisecond);

// The falling-notes loader: read, merge and time the whole file in 10 ms ticks.
void BM_FallingNotesLoad(benchmark::State& state) {
    const auto bytes = LargeMidiFile();
    for (auto _ : state) {
        auto events = MidiFileSequencer::Timed(bytes, 0);
        benchmark::DoNotOptimize(events.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_FallingNotesLoad)->Unit(benchmark::kMillisecond);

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
