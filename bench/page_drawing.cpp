// The page readers' whole load of a generated score of three pages with two staves (60 measures,
// 1,080 notes) in the app's scene, with the drawing the app installs: read, published and drawn
// by OveParse2 (staff notation) and OveParse4 (numbered notation); the drawing alone, recorded
// from the loaded pages and shown; and one drawn page of 1000 x 1415 painted by the desktop
// renderer.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/Percentile.h"
#include "core/ScenePublicVar.h"
#include "drawing/page/NumberedPages.h"
#include "drawing/page/PageDrawMusic.h"
#include "drawing/page/StaffPages.h"
#include "engine/Application.h"
#include "engine/ScreenLayer.h"
#include "host/desktop/FontLibrary.h"
#include "host/desktop/LayerPicture.h"
#include "host/desktop/ScreenRenderer.h"
#include "scenes/ScoreLayerScene.h"
#include "score/OveData.h"
#include "score/paged/OveParse2.h"
#include "score/paged/OveParse4.h"
#include "tests/drawing/PagedScores.h"
#include "tests/keyboard/KeyBoardTestSupport.h"
#include "tests/support/AppHarness.h"

namespace {

using E = Overture::OveEnum;

struct App {
    explicit App(E::JwpNote mode) : bytes(drawing_test::TwoStaffPages(60).Build()) {
        t.StartMode("chakanqupu");
        Overture::OveData::jwp = mode;
    }
    ~App() { Overture::OveData::jwp = E::JwpNote::WuXianPu; }
    void Step() { t.app.StepFrames(1); }
    keyboard_test::KeyboardApp t;
    evo::Bytes bytes;
};

void Counters(benchmark::State& state) {
    state.counters["pages"] = static_cast<double>(Overture::OveData::pageData.size());
    state.counters["glyphs"] = static_cast<double>(ScenePublicVar::NoteData->childCount());
    std::size_t lines = 0;
    if (auto* root = engine::GameObject::Find("Vector ParentLine"))
        for (const auto& head : root->children()) lines += 1 + head->childCount();
    state.counters["lines"] = static_cast<double>(lines);
}

template <class Reader>
void ReadAndDraw(benchmark::State& state, E::JwpNote mode) {
    App a(mode);
    for (auto _ : state) {
        Reader reader;  // draws through the hook the app installs
        if (!reader.OveFile2(a.bytes)) state.SkipWithError(reader.lastError.c_str());
        state.PauseTiming();
        a.Step();  // the previous drawing goes and the lines merge
        state.ResumeTiming();
    }
    Counters(state);
}
void BM_ReadAndDraw_staff(benchmark::State& state) { ReadAndDraw<Overture::OveParse2>(state, E::JwpNote::WuXianPu); }
void BM_ReadAndDraw_numbered(benchmark::State& state) {
    ReadAndDraw<Overture::OveParse4>(state, E::JwpNote::ShouDiaoJianPu);
}
BENCHMARK(BM_ReadAndDraw_staff)->Unit(benchmark::kMillisecond)->ComputeStatistics("p99", P99);
BENCHMARK(BM_ReadAndDraw_numbered)->Unit(benchmark::kMillisecond)->ComputeStatistics("p99", P99);

// The drawing alone, of the pages one load left.
template <class Reader>
void DrawPages(benchmark::State& state, E::JwpNote mode, void (*draw)(drawing::PageScore&)) {
    App a(mode);
    Reader reader;
    reader.DrawMusic = nullptr;
    if (!reader.OveFile2(a.bytes)) state.SkipWithError(reader.lastError.c_str());
    for (auto _ : state) {
        drawing::PageScore s = drawing::PageScoreOf(reader);
        draw(s);
        state.PauseTiming();
        reader.myStaff.clear();
        a.Step();
        state.ResumeTiming();
    }
    Counters(state);
}
void BM_DrawPages_staff(benchmark::State& state) {
    DrawPages<Overture::OveParse2>(state, E::JwpNote::WuXianPu, drawing::DrawStaffPages);
}
void BM_DrawPages_numbered(benchmark::State& state) {
    DrawPages<Overture::OveParse4>(state, E::JwpNote::ShouDiaoJianPu, drawing::DrawNumberedPages);
}
BENCHMARK(BM_DrawPages_staff)->Unit(benchmark::kMillisecond)->ComputeStatistics("p99", P99);
BENCHMARK(BM_DrawPages_numbered)->Unit(benchmark::kMillisecond)->ComputeStatistics("p99", P99);

// The first page of the score, drawn in the app's score layer alone on a screen of the page's size
// and merged, painted: `picture` 0 as scoreshot writes it (the layer gathered, the page painted
// on white), 1 as a window's first frame after the drawing shows it (gathered, painted in tiles).
void BM_RenderPage(benchmark::State& state) {
    const bool numbered = state.range(0) != 0;
    testing_support::AppHarness app;
    engine::Screen::width = 1000;
    engine::Screen::height = 1415;
    engine::GameObject* layer = scenes::BuildScoreLayer(app.world());
    ScenePublicVar::NoteData = engine::GameObject::Find("NoteData");
    ScenePublicVar::Finger = engine::GameObject::Find("Finger");
    Overture::OveData::jwp = numbered ? E::JwpNote::ShouDiaoJianPu : E::JwpNote::WuXianPu;
    const evo::Bytes bytes = drawing_test::TwoStaffPages(60).Build();
    bool ok = false;
    if (numbered) {
        Overture::OveParse4 reader;
        ok = reader.OveFile2(bytes);
    } else {
        Overture::OveParse2 reader;
        ok = reader.OveFile2(bytes);
    }
    Overture::OveData::jwp = E::JwpNote::WuXianPu;
    if (!ok) state.SkipWithError("the score did not load");
    app.StepFrames(1);  // the lines merge
    host::desktop::FontLibrary fonts;
    std::unique_ptr<host::desktop::ScreenRenderer> renderer;
    for (auto _ : state) {
        if (state.range(1) == 1) renderer = host::desktop::ScreenRenderer::Offscreen(fonts);
        const auto start = std::chrono::steady_clock::now();
        if (state.range(1) == 0) {
            const auto picture = host::desktop::LayerPicture::Of(*layer);
            benchmark::DoNotOptimize(host::desktop::PaintOnWhite(*picture, fonts, 0, 1414, 1000, 1415));
        } else {
            renderer->Render(app.world());
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["glyphs"] = static_cast<double>(ScenePublicVar::NoteData->childCount());
}
BENCHMARK(BM_RenderPage)
    ->ArgNames({"numbered", "window"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("p99", P99);

}  // namespace
