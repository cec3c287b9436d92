// The store against the local content server on 127.0.0.1 (in-process, seeded from the repository).
// Each case runs once per repetition, so median and p99 are over single operations:
//   bench/library_store --benchmark_repetitions=200 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "core/Settings.h"
#include "keyboard/KeyBoard.h"
#include "library/LibraryText.h"
#include "library/RecyclingListView.h"
#include "library/TestScrollDemo.h"
#include "scenes/AppScene.h"
#include "tests/support/AppHarness.h"
#include "tests/support/ContentServerFixture.h"

namespace {

double P99(const std::vector<double>& v) {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(s.size()))) - 1];
}

testing_support::LocalServer& Server() {
    static testing_support::LocalServer server;
    return server;
}

// One 20-row page of the 45-row category: requested, read and bound to the score list's cells.
void BM_PageRequestedReadAndBound(benchmark::State& state) {
    testing_support::AppHarness app;
    Settings::Override("homeurl", Server().HomeUrl());
    scenes::BuildAppScene(app.world());
    app.StepFrames(1);
    TestScrollDemo* store = KeyBoard::keyBoard->testScrollDemo;
    store->UI->SetActive(true);
    store->UI1UI2UI3(3);
    const std::string url = store->booksList.at(1).ItemDataFenLei.at(2).downurl.value();
    for (auto _ : state) {
        auto rows = store->OnGetMusic(url);
        store->currentMusicList = std::move(*rows);
        store->UI3_VerticalScroll->moveTop = true;
        store->UI3_VerticalScroll->ShowList(static_cast<int>(store->currentMusicList.size()));
        benchmark::DoNotOptimize(store->UI3_VerticalScroll->cellInfos().data());
    }
    if (store->currentMusicList.size() != 20) state.SkipWithError("the page did not hold 20 rows");
}

// The whole start-up: the app's scene built and its first frame run (the store tests the server,
// reads the book list and the recommended list, logs in from the saved login, asks for the update
// information and the deletion switch).
void BM_WholeStartUp(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<testing_support::AppHarness>();
        Settings::Override("homeurl", Server().HomeUrl());
        {
            std::ofstream(app->dataFolder() / "usermsg.txt") << "demo";
        }
        app->secrets().Save("login:demo", testing_support::kDemoPassword);
        state.ResumeTiming();
        scenes::BuildAppScene(app->world());
        app->StepFrames(1);
        state.PauseTiming();
        if (!KeyBoard::keyBoard->testScrollDemo->loadOK) state.SkipWithError("the store did not load");
        app.reset();
        state.ResumeTiming();
    }
}

// A list reply of 10,000 rows read into rows.
void BM_ReadTenThousandRows(benchmark::State& state) {
    std::string reply;
    for (int i = 1; i <= 10000; ++i)
        reply += "{\"sid\":\"" + std::to_string(i) + "\",\"title\":\"练习曲 第" + std::to_string(i) +
                 "首\",\"pic\":\"source/plugin/velto_down/cover/" + std::to_string(i) +
                 ".png\",\"author\":\"维拓琴坊\",\"yuyan\":\"中文\",\"view\":\"120\",\"down\":\"7\",\"dateline\":\"2024-05-01\","
                 "\"counts\":\"10000\",\"eacha\":\"10000\"},";
    for (auto _ : state) {
        ListTotals totals;
        auto rows = library_text::ReadMusicList(reply, "http://127.0.0.1:8765/", totals);
        if (rows.size() != 10000) state.SkipWithError("rows lost");
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(reply.size()));
}

}  // namespace

BENCHMARK(BM_PageRequestedReadAndBound)->Iterations(1)->Unit(benchmark::kMillisecond)->ComputeStatistics("p99", P99);
BENCHMARK(BM_WholeStartUp)->Iterations(1)->Unit(benchmark::kMillisecond)->ComputeStatistics("p99", P99);
BENCHMARK(BM_ReadTenThousandRows)->Iterations(1)->Unit(benchmark::kMillisecond)->ComputeStatistics("p99", P99);
