// One whole 10 ms tick with ten fingers down: the touch scan with its raycasts, key events and
// note output, alternating between two hand positions so that every tick presses and releases.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/Percentile.h"
#include "engine/UI.h"
#include "keyboard/KeyBoard.h"
#include "scenes/AppScene.h"
#include "tests/support/AppHarness.h"

namespace {

// The real scene in the solo-keyboard mode, synthesizer ready.
KeyBoard* SoloKeyboard(testing_support::AppHarness& app) {
    scenes::BuildAppScene(app.world());
    app.StepFrames(1);
    app.Tap("duzouboard");
    app.Advance(0.2f);
    return KeyBoard::keyBoard;
}

void BM_KeyboardTickTenFingers(benchmark::State& state) {
    testing_support::AppHarness app;
    KeyBoard* kb = SoloKeyboard(app);

    auto hand = [&](int first) {
        std::vector<engine::Touch> touches;
        const char* chords[] = {"chord0", "chord4"};
        touches.push_back({0, app.CenterOf(chords[first % 2]), engine::TouchPhase::Stationary});
        for (int f = 1; f < 10; ++f)
            touches.push_back({f, app.CenterOf("keymidi" + std::to_string(first + f * 2)), engine::TouchPhase::Stationary});
        return touches;
    };
    const std::vector<engine::Touch> hands[2] = {hand(48), hand(49)};
    long i = 0;
    for (auto _ : state) {
        app.SetTouches(hands[i++ % 2]);
        kb->Drum("");
        if (i % 256 == 0) app.ClearLog();
    }
}
BENCHMARK(BM_KeyboardTickTenFingers)->ComputeStatistics("p99", P99);

void BM_KeyboardTickTenFingersHeld(benchmark::State& state) {
    testing_support::AppHarness app;
    KeyBoard* kb = SoloKeyboard(app);
    std::vector<engine::Touch> touches;
    for (int f = 0; f < 10; ++f)
        touches.push_back({f, app.CenterOf("keymidi" + std::to_string(48 + f * 2)), engine::TouchPhase::Stationary});
    app.SetTouches(touches);
    for (auto _ : state) kb->Drum("");
}
BENCHMARK(BM_KeyboardTickTenFingersHeld)->ComputeStatistics("p99", P99);

}  // namespace
