// MIDI file parsing speed and the loading of one meter's built-in styles and fills.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/Texture.h"
#include "keyboard/BianZou1234.h"
#include "keyboard/MidiFile.h"

namespace {

void Be(std::vector<std::uint8_t>& out, std::uint32_t v, int n) {
    for (int k = n - 1; k >= 0; --k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// A format-1 file of 16 tracks with notes, controllers, running status and texts (about 8 MB).
std::vector<std::uint8_t> LargeFile() {
    std::vector<std::uint8_t> out{'M', 'T', 'h', 'd'};
    Be(out, 6, 4);
    Be(out, 1, 2);
    Be(out, 16, 2);
    Be(out, 480, 2);
    for (int t = 0; t < 16; ++t) {
        std::vector<std::uint8_t> data;
        const auto ch = static_cast<std::uint8_t>(t);
        for (int i = 0; i < 60000; ++i) {
            const auto key = static_cast<std::uint8_t>(36 + (i * 7 + t) % 60);
            data.insert(data.end(), {0x00, static_cast<std::uint8_t>(0x90 | ch), key, 100});
            data.insert(data.end(), {0x81, 0x70, key, 0});  // running status, velocity 0
            if (i % 16 == 0) data.insert(data.end(), {0x00, static_cast<std::uint8_t>(0xB0 | ch), 7, 100});
            if (i % 256 == 0) data.insert(data.end(), {0x00, 0xFF, 0x01, 0x05, 'v', 'e', 'r', 's', 'e'});
        }
        data.insert(data.end(), {0x00, 0xFF, 0x2F, 0x00});
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        Be(out, static_cast<std::uint32_t>(data.size()), 4);
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

void BM_ParseMidiFile(benchmark::State& state) {
    const auto bytes = LargeFile();
    for (auto _ : state) {
        MidiFile file(bytes);
        benchmark::DoNotOptimize(file.tracks.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ParseMidiFile)->Unit(benchmark::kMillisecond);

void BM_ParseAndCombine(benchmark::State& state) {
    const auto bytes = LargeFile();
    for (auto _ : state) {
        MidiFile file(bytes);
        file.CombineTracks();
        benchmark::DoNotOptimize(file.tracks.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ParseAndCombine)->Unit(benchmark::kMillisecond);

// The 4/4 set as the keyboard loads it when the synthesizer is ready: four styles, two fills.
void BM_LoadStyleSet44(benchmark::State& state) {
    engine::Resources::ClearRoots();
    engine::Resources::AddRoot(VELTO_BINARY_DIR "/assets");
    const char* styles[4] = {"default1 4-4 +y", "default2 4-4 +y", "default3 4-4", "default4 4-4 +y"};
    const char* fills[2] = {"defaultdrum1 4-4", "defaultdrum2 4-4"};
    std::vector<std::vector<std::uint8_t>> styleBytes, fillBytes;
    for (const char* s : styles) styleBytes.push_back(engine::Resources::Load(std::string("style/") + s).value_or(std::vector<std::uint8_t>{}));
    for (const char* f : fills) fillBytes.push_back(engine::Resources::Load(std::string("style/") + f).value_or(std::vector<std::uint8_t>{}));
    if (styleBytes[0].empty()) {
        state.SkipWithError("built-in styles not generated");
        return;
    }
    BianZou1234 player;
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) {
            player.IntiBianZou1234(i);
            player.PasureChord2(styleBytes[i], styles[i], 84, 4, i);
        }
        for (int n = 1; n <= 2; ++n) player.LoadDrum(fillBytes[n - 1], 84, 4, n);
        benchmark::DoNotOptimize(player.midiDrum.data());
    }
}
BENCHMARK(BM_LoadStyleSet44)->Unit(benchmark::kMillisecond);

}  // namespace
