// The accompaniment player's 10 ms tick with a built-in style playing, and the re-timing of the
// loaded set on a tempo change mid-bar.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/InterfaceSound.h"
#include "engine/Texture.h"
#include "engine/World.h"
#include "host/scripted/ScriptedHost.h"
#include "keyboard/BianZou1234.h"

namespace {

const std::vector<std::string> kStyles = {"default1 4-4 +y", "default2 4-4 +y", "default3 4-4", "default4 4-4 +y"};
const std::vector<std::string> kFills = {"defaultdrum1 4-4", "defaultdrum2 4-4"};

// Counts the messages instead of logging them.
class CountingHost : public host::ScriptedHost {
public:
    using host::ScriptedHost::ScriptedHost;
    std::int64_t messages = 0;
    void SendMidi(int, int, int) override { ++messages; }
    void SetProgramSelect(int, int, int) override { ++messages; }
};

std::vector<std::uint8_t> Resource(const std::string& name) {
    return engine::Resources::Load("style/" + name).value_or(std::vector<std::uint8_t>{});
}

struct Playing {
    engine::World world;
    CountingHost host{world};
    BianZou1234 player;
    std::vector<std::vector<std::uint8_t>> styles, fills;

    explicit Playing(int slot) {
        engine::Resources::ClearRoots();
        engine::Resources::AddRoot(VELTO_BINARY_DIR "/assets");
        InterfaceSound::SetActivity(&host);
        for (const auto& s : kStyles) styles.push_back(Resource(s));
        for (const auto& f : kFills) fills.push_back(Resource(f));
        for (int i = 0; i < 4; ++i) {
            player.IntiBianZou1234(i);
            player.PasureChord2(styles[i], kStyles[i], 84, 4, i);
        }
        for (int n = 1; n <= 2; ++n) player.LoadDrum(fills[n - 1], 84, 4, n);
        player.SetBianZou0(slot);
        player.ChordKeyDown("Am7", 0);
    }
    ~Playing() { InterfaceSound::SetActivity(nullptr); }
    void ReLoadSet(int beat) {
        for (int i = 0; i < 4; ++i) player.IntiBianZou1234(i);
        for (int i = 0; i < 4; ++i) player.Reload(i, beat);
        for (int n = 1; n <= 2; ++n) player.LoadDrum(fills[n - 1], beat, 4, n);
        player.SetBianZou0(player.danqinBianzouI);
    }
};

// One tick of a variation playing; with a fill-in inserted at the start of every bar when range(1) is 1.
void BM_PlayMidiTick(benchmark::State& state) {
    Playing p(static_cast<int>(state.range(0)));
    const bool fills = state.range(1) != 0;
    for (auto _ : state) {
        if (fills && p.player.tickNber == 0) p.player.CharuGuDian(1 + (p.host.messages & 1));
        p.player.PlayMidi();
    }
    state.counters["messages/tick"] =
        benchmark::Counter(static_cast<double>(p.host.messages), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PlayMidiTick)->ArgsProduct({{0, 1, 2, 3}, {0, 1}});

// A tempo change mid-bar: the four slots and both fills read again at the new beat, the playing part re-timed.
void BM_RetimeOnTempoChange(benchmark::State& state) {
    Playing p(1);
    for (int t = 0; t < 150; ++t) p.player.PlayMidi();
    int beat = 84;
    for (auto _ : state) {
        beat = beat == 84 ? 52 : 84;
        p.ReLoadSet(beat);
        benchmark::DoNotOptimize(p.player.midiEvent.data());
    }
}
BENCHMARK(BM_RetimeOnTempoChange)->Unit(benchmark::kMicrosecond);

// Re-timing the playing slot alone.
void BM_ReloadPlayingSlot(benchmark::State& state) {
    Playing p(1);
    for (int t = 0; t < 150; ++t) p.player.PlayMidi();
    int beat = 84;
    for (auto _ : state) {
        beat = beat == 84 ? 52 : 84;
        p.player.Reload(1, beat);
    }
}
BENCHMARK(BM_ReloadPlayingSlot)->Unit(benchmark::kMicrosecond);

}  // namespace
