/*
 * Measures the falling-notes view twice: loading a file into bars, and one playback tick with
 * those bars present. Both start the app in the mode that shows the view before they use
 * KeyBoard::pubuliuClass, and both load the same generated notes. Frame steps that clear old bars
 * run with the timing paused.
 */
#include <benchmark/benchmark.h>

#include "bench/Percentile.h"
#include "practice/Pubuliu.h"
#include "tests/keyboard/KeyBoardTestSupport.h"
#include "tests/keyboard/SmfBuilder.h"

namespace {

// A four-track file of `notes` notes spread over the keys, a sixteenth apart in each track.
smf::Bytes LargeFile(int notes) {
    std::vector<smf::Bytes> tracks;
    for (int tr = 0; tr < 4; ++tr) {
        smf::Timeline t;
        if (tr == 0) t.At(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
        for (int i = 0; i < notes / 4; ++i) {
            // The 7-tick shift per track keeps the four tracks' notes from starting together. Each
            // note ends after 100 ticks, before its track's next one at 120.
            const auto at = static_cast<std::uint32_t>(i * 120 + tr * 7);
            const auto key = static_cast<std::uint8_t>(24 + (i * 5 + tr * 11) % 80);
            t.At(at, {static_cast<std::uint8_t>(0x90 | tr), key, 90}).At(at + 100, {static_cast<std::uint8_t>(0x80 | tr), key, 0});
        }
        tracks.push_back(t.End());
    }
    return smf::File(1, 480, tracks);
}

void BM_LoadLargeMidiIntoBars(benchmark::State& state) {
    keyboard_test::KeyboardApp t;
    t.StartMode("chakanqupu");
    const smf::Bytes bytes = LargeFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        KeyBoard::pubuliuClass->LoadMID(bytes);
        state.PauseTiming();
        // Without this step the bars of earlier loads would pile up and also be counted in "bars"
        // below.
        t.app.StepFrames(1);  // old bars go at the frame's end
        state.ResumeTiming();
    }
    state.counters["bars"] = static_cast<double>(KeyBoard::pubuliuClass->pbl->childCount());
}
BENCHMARK(BM_LoadLargeMidiIntoBars)->Arg(5000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PlaybackTickWithAllBars(benchmark::State& state) {
    keyboard_test::KeyboardApp t;
    t.StartMode("chakanqupu");
    Pubuliu* view = KeyBoard::pubuliuClass;
    view->LoadMID(LargeFile(static_cast<int>(state.range(0))));
    t.app.StepFrames(1);
    view->playing = true;
    for (auto _ : state) {
        // When playback has used up the events, the song is loaded again off the clock, so the
        // timed ticks go on with a full set.
        if (!view->midiEvents) {
            state.PauseTiming();
            t.app.StepFrames(1);
            view->LoadMID(LargeFile(static_cast<int>(state.range(0))));
            t.app.StepFrames(1);
            view->playing = true;
            state.ResumeTiming();
        }
        view->BeginPlay();
    }
    state.counters["bars"] = static_cast<double>(view->pbl->childCount());
}
// P99 works on the mean times of the repetitions, not on single ticks.
BENCHMARK(BM_PlaybackTickWithAllBars)->Arg(5000)->Arg(20000)->Arg(100000)->ComputeStatistics("p99", P99);

}  // namespace
