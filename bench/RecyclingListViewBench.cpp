/*
 * Measures one scroll step of the recycling list in a small scene built by hand. The loop moves
 * the content itself and calls the list's scroll listener directly, so neither input nor frame
 * steps are timed. Running with 100 and 10,000 rows shows whether the cost grows with the row
 * count.
 */
#include <benchmark/benchmark.h>

#include "engine/UI.h"
#include "engine/World.h"
#include "library/RecyclingListView.h"
#include "tests/support/AppHarness.h"

using engine::GameObject;

// One scroll step of a vertical list of N rows, 300 units high with cells of 100 plus 5 spacing.
static void BM_ScrollUpdate(benchmark::State& state) {
    testing_support::AppHarness app;
    GameObject* canvas = app.world().CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    GameObject* view = app.world().CreateObject("list", canvas);
    view->transform().sizeDelta = {400, 300};
    GameObject* content = app.world().CreateObject("content", view);
    content->transform().anchorMin = {0, 1};
    content->transform().anchorMax = {1, 1};
    content->transform().pivot = {0, 1};
    GameObject* cell = app.world().CreateObject("cell", content);
    cell->transform().anchorMin = cell->transform().anchorMax = {0, 1};
    cell->transform().sizeDelta = {400, 100};
    cell->AddComponent<engine::Image>();
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->content = content;
    auto* list = view->AddComponent<RecyclingListView>();
    list->m_Direction = RecyclingListView::e_Direction::Vertical;
    long bound = 0;
    list->Init([&](GameObject*, int, bool) { ++bound; }, 1, 5, 5, nullptr, nullptr);
    const int rows = static_cast<int>(state.range(0));
    list->ShowList(rows);
    float offset = 0;
    for (auto _ : state) {
        offset += 37;
        // For 100 rows the limit is 100 x 105 - 300 = 10200. The 276th step would reach 10212, so
        // it jumps back to the top instead.
        if (offset > rows * 105.0f - 300) offset = 0;
        content->transform().anchoredPosition = {content->transform().anchoredPosition->x, offset};
        list->ScrollRectListener({});
    }
    // The count is divided by the iterations, but it also holds any binds made by ShowList before
    // the loop.
    state.counters["binds"] = benchmark::Counter(static_cast<double>(bound), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScrollUpdate)->Arg(100)->Arg(10000);
