// One frame of the app's screens drawn at 1920 x 1080: the start panel, the phone accompaniment
// keys, and the falling-notes view with 2,000 bars in view.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Application.h"
#include "engine/UI.h"
#include "host/desktop/FontLibrary.h"
#include "host/desktop/ScreenRenderer.h"
#include "keyboard/KeyBoard.h"
#include "practice/Pubuliu.h"
#include "scenes/AppScene.h"
#include "tests/keyboard/SmfBuilder.h"
#include "tests/support/AppHarness.h"

namespace {

enum class Screen { StartPanel, AccompanimentKeys, FallingNotes };

// Chords of eight notes every 13 ms, each 40 ms long: about 2,000 bars in the view's height.
smf::Bytes DenseFile() {
    std::vector<std::pair<std::uint32_t, smf::Bytes>> events;
    for (std::uint32_t step = 0; step < 500; ++step)
        for (std::uint32_t n = 0; n < 8; ++n) {
            const auto key = static_cast<std::uint8_t>(30 + (step * 3 + n * 9) % 70);
            events.push_back({step * 13, {0x90, key, 90}});
            events.push_back({step * 13 + 40, {0x80, key, 0}});
        }
    std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.first < b.first; });
    smf::Timeline t;
    t.At(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});  // 120 bpm at 480 per quarter: ~1 ms per tick
    for (const auto& [at, e] : events) t.At(at, e);
    return smf::File(0, 480, {t.End()});
}

struct App {
    testing_support::AppHarness harness;
    host::desktop::FontLibrary fonts;
    std::unique_ptr<host::desktop::ScreenRenderer> renderer;
    long barsInView = 0;

    explicit App(Screen screen) {
        engine::Screen::width = 1920;
        engine::Screen::height = 1080;
        scenes::BuildAppScene(harness.world());
        harness.StepFrames(1);
        if (screen == Screen::AccompanimentKeys) Start("bantanboard");
        if (screen == Screen::FallingNotes) {
            Start("chakanqupu");
            KeyBoard::pubuliuClass->LoadMID(DenseFile());
            harness.StepFrames(60);
            CountBars();
        }
        renderer = host::desktop::ScreenRenderer::Offscreen(fonts);
        renderer->Render(harness.world());  // text and wraps cached as in a running app
    }
    void Start(const std::string& mode) {
        harness.Tap(mode);
        harness.Advance(0.2f);
    }
    void CountBars() {
        const engine::GameObject* panel = KeyBoard::pubuliuClass->pbl;
        for (const auto& bar : panel->children()) {
            const engine::Rect r = engine::ScreenRectOf(*bar);
            if (r.yMax() > 0 && r.y < engine::Screen::height && r.xMax() > 0 && r.x < engine::Screen::width) ++barsInView;
        }
    }
};

// Median and 99th percentile of single frames, in milliseconds.
void FrameCounters(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

// A frame painted whole; with range(1) set, a frame in which nothing changed: the app steps a
// frame (untimed) before each one, as it does between pictures.
void BM_FrameRender(benchmark::State& state) {
    App app(static_cast<Screen>(state.range(0)));
    const bool unchanged = state.range(1) != 0;
    std::vector<double> ms;
    for (auto _ : state) {
        if (unchanged) app.harness.StepFrames(1);
        else app.renderer->Invalidate();
        const auto start = std::chrono::steady_clock::now();
        app.renderer->Render(app.harness.world());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        ms.push_back(took.count() * 1000);
    }
    FrameCounters(state, ms);
    if (app.barsInView) state.counters["bars"] = static_cast<double>(app.barsInView);
}
BENCHMARK(BM_FrameRender)
    ->ArgNames({"screen", "unchanged"})
    ->ArgsProduct({{0, 1, 2}, {0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// So many unchanged frames would be needed to fill the default time that the steps between them
// would take minutes: a fixed count.
BENCHMARK(BM_FrameRender)
    ->ArgNames({"screen", "unchanged"})
    ->ArgsProduct({{0, 1, 2}, {1}})
    ->UseManualTime()
    ->Iterations(3000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
