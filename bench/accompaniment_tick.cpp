// The keyboard with a built-in style playing: one whole 10 ms tick with ten fingers down (a chord
// key and nine piano keys held), and the re-timing of the loaded set when the tempo changes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/UI.h"
#include "keyboard/BianZou1234.h"
#include "keyboard/KeyBoard.h"
#include "scenes/AppScene.h"
#include "tests/support/AppHarness.h"

namespace {

struct PlayingKeyboard {
    testing_support::AppHarness app;
    KeyBoard* kb = nullptr;

    PlayingKeyboard() {
        scenes::BuildAppScene(app.world());
        app.StepFrames(1);
        app.Tap("duzouboard");
        app.Advance(0.3f);
        kb = KeyBoard::keyBoard;
    }
};

void BM_AccompanimentTickTenFingers(benchmark::State& state) {
    PlayingKeyboard k;
    std::vector<engine::Touch> touches{{0, k.app.CenterOf("chord0"), engine::TouchPhase::Stationary}};
    for (int f = 1; f < 10; ++f)
        touches.push_back({f, k.app.CenterOf("keymidi" + std::to_string(48 + f * 2)), engine::TouchPhase::Stationary});
    k.app.SetTouches(touches);
    k.kb->Drum("");
    if (!k.kb->bianZou1234->chordOpen) state.SkipWithError("the accompaniment does not run");
    long i = 0;
    for (auto _ : state) {
        k.kb->Drum("");
        if (++i % 1024 == 0) k.app.ClearLog();
    }
}
BENCHMARK(BM_AccompanimentTickTenFingers);

void BM_AccompanimentRetimeOnTempoChange(benchmark::State& state) {
    PlayingKeyboard k;
    k.kb->ChordKeyDown(k.kb->chordObj->FindChild("chord0"));
    for (int t = 0; t < 100; ++t) k.kb->Drum("");
    const int tempos[] = {70, 120};
    long i = 0;
    for (auto _ : state) {
        k.kb->speed = tempos[i % 2];
        k.kb->SetSpeedNot();
        if (++i % 64 == 0) k.app.ClearLog();
    }
}
BENCHMARK(BM_AccompanimentRetimeOnTempoChange);

}  // namespace
