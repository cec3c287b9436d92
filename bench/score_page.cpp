// The score page against the local content server on 127.0.0.1 (in-process, seeded from the
// repository, with a few replies of its own). Each case runs once per repetition, so median and
// p99 are over single operations:
//   bench/score_page --benchmark_repetitions=100 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "core/Settings.h"
#include "engine/World.h"
#include "keyboard/KeyBoard.h"
#include "library/MusicViewUI.h"
#include "library/ShowImg.h"
#include "library/TestScrollDemo.h"
#include "practice/Pubuliu.h"
#include "scenes/AppScene.h"
#include "tests/support/AppHarness.h"
#include "tests/support/ContentServerFixture.h"

namespace {

double P99(const std::vector<double>& v) {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(s.size()))) - 1];
}

// A page reply of 25 comments in one reply, as the server writes them.
std::string PageOf25() {
    std::string reply;
    for (int i = 1; i <= 25; ++i)
        reply += "{\"id\":\"" + std::to_string(i) + "\",\"sid\":\"900\",\"uid\":\"1\",\"author\":\"demo\",\"message\":\"第 " +
                 std::to_string(i) + " 条评论: 这首曲子很好听，适合初学者练习。\",\"dateline\":\"2024-05-01\",\"count\":\"25\",\"counts\":\"25\"}";
    return reply + "{\"title\":\"欢乐颂\",\"view\":\"12\",\"down\":\"3\",\"downurlid\":\"7300\",\"downurlsid\":\"900\",\"cate\":\"简谱\","
                   "\"video\":\"\",\"pic\":\"source/plugin/velto_down/cover/1.png\",\"yuyan\":\"中文\"}";
}

// A Standard MIDI file of about 1 MB: 8,000 notes with 30 pitch bends between each, as an
// expressive performance carries them.
std::string MidiOfOneMegabyte() {
    std::string track;
    const auto event = [&](int delta, int status, int a, int b) {
        track += static_cast<char>(delta);
        track += static_cast<char>(status);
        track += static_cast<char>(a);
        track += static_cast<char>(b);
    };
    for (int n = 0; n < 8000; ++n) {
        const int key = 48 + (n * 7) % 36;
        event(0, 0x90, key, 90);
        for (int b = 0; b < 30; ++b) event(4, 0xE0, 0, 64 + (b % 8));
        event(0, 0x80, key, 0);
    }
    track += std::string("\x00\xFF\x2F\x00", 4);
    std::string file("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0", 14);
    file += "MTrk";
    for (int shift = 24; shift >= 0; shift -= 8) file += static_cast<char>((track.size() >> shift) & 0xFF);
    return file + track;
}

testing_support::LocalServer& Server() {
    static const std::string page = PageOf25();
    static const std::string midi = MidiOfOneMegabyte();
    static const std::string picture = [] {
        const auto png = contentserver::Seed::Picture(1000, 1414, 3, true);
        return std::string(png.begin(), png.end());
    }();
    static testing_support::LocalServer server([](const httplib::Request& req, httplib::Response& res) {
        if (req.target.find("mod=view&sid=900") != std::string::npos) res.set_content(page, "text/plain");
        else if (req.target.find("mod=down&sid=900") != std::string::npos) res.set_content("data/bench.mid|900", "text/plain");
        else if (req.path == "/data/bench.mid") res.set_content(midi, "audio/midi");
        else if (req.path.rfind("/pages/", 0) == 0) res.set_content(picture, "image/png");
        else return false;
        return true;
    });
    return server;
}

struct App {
    testing_support::AppHarness app;
    TestScrollDemo* store = nullptr;
    MusicViewUI* page = nullptr;
    App() {
        Settings::Override("homeurl", Server().HomeUrl());
        scenes::BuildAppScene(app.world());
        app.StepFrames(1);
        store = KeyBoard::keyBoard->testScrollDemo;
        store->UI->SetActive(true);
        page = store->musicViewUI->GetComponent<MusicViewUI>();
    }
};

// The page of a score with 25 comments: requested, read, and its details and comments bound.
void BM_OpenPageWith25Comments(benchmark::State& state) {
    App t;
    t.page->ShowMusicView(t.store->httpHelper, "900");  // the cover into the cache
    for (auto _ : state) {
        t.page->ShowMusicView(t.store->httpHelper, "900");
        benchmark::DoNotOptimize(t.page->pinglun.data());
    }
    if (t.page->pinglun.size() != 25) state.SkipWithError("not 25 comments");
}

// A 1 MB MIDI file: the download request, the file, and the hand-off in the next frame into the
// falling-notes view (already the layout).
void BM_DownloadAndHandOffOfOneMegabyteMidi(benchmark::State& state) {
    App t;
    KeyBoard::keyBoard->QiehuanPubuliu();
    t.app.StepFrames(2);
    const std::string url = Server().HomeUrl() + "/plugin.php?id=velto_down&app=yes&mod=down&sid=900&did=7300";
    for (auto _ : state) {
        t.page->httpHelper = &t.store->httpHelper;
        t.page->OpenMusic(url);
        t.app.StepFrames(1);
        state.PauseTiming();
        const bool handedOff = KeyBoard::pubuliuClass->midiEvents && KeyBoard::pubuliuClass->midiEvents->size() >= 16000;
        t.app.Advance(1.6f);
        state.ResumeTiming();
        if (!handedOff) state.SkipWithError("the file was not handed off");
    }
}

// The longest frame step while the pager loads ten pages of 1000 x 1414 pixels (frames paced at
// 60 a second; the picture drawing itself is not in the step).
void BM_LongestFrameWhileThePagerLoadsTenPages(benchmark::State& state) {
    App t;
    t.page->gameObject()->SetActive(true);
    ShowImg* pager = t.page->showImg->GetComponent<ShowImg>();
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) names.push_back("pages/" + std::to_string(i) + ".png");
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        t.page->showImg->SetActive(true);
        double longest = 0;
        int frames = 0;
        Clock::time_point next = Clock::now();
        auto start = Clock::now();
        pager->ShowImage(names);
        longest = std::chrono::duration<double>(Clock::now() - start).count();
        while (!pager->allEnded() && frames < 3000) {
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
            start = Clock::now();
            t.app.world().Step(1.0f / 60);
            longest = std::max(longest, std::chrono::duration<double>(Clock::now() - start).count());
            ++frames;
        }
        if (pager->imgSprite.size() != 10) state.SkipWithError("pages missing");
        state.SetIterationTime(longest);
        state.counters["frames"] = frames;
        pager->HideIt();
    }
}

}  // namespace

BENCHMARK(BM_OpenPageWith25Comments)->Iterations(1)->Unit(benchmark::kMillisecond)->ComputeStatistics("p99", P99);
BENCHMARK(BM_DownloadAndHandOffOfOneMegabyteMidi)->Iterations(1)->Unit(benchmark::kMillisecond)->ComputeStatistics("p99", P99);
BENCHMARK(BM_LongestFrameWhileThePagerLoadsTenPages)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("p99", P99);
