// The score package loader on the largest OVE fixture (harmony 2.ove, packed as the seed packs it)
// and on a generated 500-measure two-hand score with a tempo mark every ten measures: descramble,
// unpack, read with OveParse3 and slot, with an empty drawing hook and with the numbered strip
// drawn into the app's scene; and the whole DataLoad into the falling-notes view, bars included.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/Percentile.h"
#include "core/Settings.h"
#include "drawing/strip/StripDrawMusic.h"
#include "practice/Pubuliu.h"
#include "tests/keyboard/KeyBoardTestSupport.h"
#include "tools/contentserver/ScorePackage.h"
#include "tools/contentserver/Seed.h"
#include "tests/score/EvoBuilder.h"

namespace {

std::vector<std::uint8_t> LargestPackage() {
    std::ifstream f(std::filesystem::path(VELTO_SOURCE_DIR) / "tests/score/fixtures/ove/harmony 2.ove", std::ios::binary);
    const std::vector<std::uint8_t> score((std::istreambuf_iterator<char>(f)), {});
    const contentserver::Seed::Options seeded;
    return contentserver::PackScore(score, "harmony 2.ove", "harmony 2", static_cast<std::uint8_t>(seeded.zipMima),
                                    static_cast<std::uint8_t>(seeded.oveMima));
}

// Right hand four quarter chords of three notes, left hand two half-note chords of two; lines of
// four measures; tempos from 60 to 150 and back.
std::vector<std::uint8_t> LongPackage() {
    evo::Score s;
    const auto chord = [](std::vector<int> keys, int tick, int x, int noteType, int length) {
        evo::ContainerSpec c;
        c.tick = tick;
        c.x = x;
        c.noteType = noteType;
        for (int k : keys) c.notes.push_back(evo::NoteSpec{k, k % 12, 0, 0, length});
        return evo::Container(c);
    };
    for (int m = 0; m < 500; ++m) {
        evo::MeasureSpec spec;
        const int root = 60 + m % 7;
        if (m % 10 == 0) spec.tempos = {{0, (60 + (m / 10) % 10 * 10) * 100}};
        for (int i = 0; i < 4; ++i) spec.track0.push_back(chord({root, root + 4, root + 7}, i * 480, i * 50, 3, 480));
        for (int i = 0; i < 2; ++i) spec.track1.push_back(chord({root - 24, root - 17}, i * 960, i * 100, 2, 960));
        s.measures.push_back(spec);
    }
    s.lineBars.assign(125, 4);
    const contentserver::Seed::Options seeded;
    return contentserver::PackScore(s.Build(), "long.ove", "long", static_cast<std::uint8_t>(seeded.zipMima),
                                    static_cast<std::uint8_t>(seeded.oveMima));
}

void BM_ReadPackageEmptyHook(benchmark::State& state) {
    drawing::InstallStripDrawings(false);
    const auto package = state.range(0) == 0 ? LargestPackage() : LongPackage();
    const contentserver::Seed::Options seeded;
    std::size_t events = 0;
    for (auto _ : state) {
        std::string why;
        auto slotted = Pubuliu::ReadPackage(package, static_cast<std::uint8_t>(seeded.zipMima),
                                            static_cast<std::uint8_t>(seeded.oveMima), &why);
        if (!slotted) state.SkipWithError(why.c_str());
        else events = slotted->size();
        benchmark::DoNotOptimize(slotted);
    }
    state.counters["events"] = static_cast<double>(events);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(package.size()));
}
BENCHMARK(BM_ReadPackageEmptyHook)->ArgName("long")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->ComputeStatistics("p99", P99);

// The same with the numbered strip drawn, in the falling-notes layout of the app's scene (the
// previous drawing goes at the frame's end, outside the timing).
void BM_ReadPackageDrawn(benchmark::State& state) {
    keyboard_test::KeyboardApp t;  // installs the strip drawing, as the app does
    t.StartMode("chakanqupu");
    const auto package = LargestPackage();
    const contentserver::Seed::Options seeded;
    for (auto _ : state) {
        std::string why;
        auto slotted = Pubuliu::ReadPackage(package, static_cast<std::uint8_t>(seeded.zipMima),
                                            static_cast<std::uint8_t>(seeded.oveMima), &why);
        if (!slotted) state.SkipWithError(why.c_str());
        benchmark::DoNotOptimize(slotted);
        state.PauseTiming();
        t.app.StepFrames(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadPackageDrawn)->Unit(benchmark::kMicrosecond)->ComputeStatistics("p99", P99);

// DataLoad in the falling-notes layout: the same, then the bars of every note (the previous
// bars go at the frame's end, outside the timing).
void BM_DataLoadIntoTheView(benchmark::State& state) {
    keyboard_test::KeyboardApp t;
    t.StartMode("chakanqupu");
    drawing::InstallStripDrawings(state.range(0) != 0);
    const contentserver::Seed::Options seeded;
    Settings::Override("zipMima", std::to_string(seeded.zipMima));
    Settings::Override("oveMima", std::to_string(seeded.oveMima));
    const auto package = LargestPackage();
    for (auto _ : state) {
        if (!KeyBoard::pubuliuClass->DataLoad(package)) state.SkipWithError("not loaded");
        state.PauseTiming();
        t.app.StepFrames(1);
        state.ResumeTiming();
    }
    state.counters["bars"] = static_cast<double>(KeyBoard::pubuliuClass->bars().count());
}
BENCHMARK(BM_DataLoadIntoTheView)->ArgName("drawn")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->ComputeStatistics("p99", P99);

}  // namespace
