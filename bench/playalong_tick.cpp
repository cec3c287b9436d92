// One 10 ms tick of play-along in wait mode over a real tune looped without end: the play-along
// step, the touch scan with one finger held and the falling-notes step. The player answers every
// awaited key, so the step keeps moving through notes, chord keys and bar labels, and the built-in
// style plays the chords.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/UI.h"
#include "keyboard/BianZou1234.h"
#include "keyboard/KeyBoard.h"
#include "practice/Jianpu.h"
#include "scenes/AppScene.h"
#include "tests/support/AppHarness.h"

namespace {

std::string Fixture(const std::string& name) {
    std::ifstream in(testing_support::TestFile("practice/fixtures/" + name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Setup {
    testing_support::AppHarness app;
    Jianpu reader;
    KeyBoard* kb = nullptr;

    Setup() {
        scenes::BuildAppScene(app.world());
        app.StepFrames(1);
        app.Tap("duzouboard");
        app.Advance(0.2f);
        kb = KeyBoard::keyBoard;
        reader.LoadJianpu(Fixture("ode_to_joy.txt"));
        kb->jiucuo = true;
        kb->xunhuan = true;
        kb->SetJianpu(&reader);
        kb->StartPlayJianpu(0, static_cast<int>(reader.midis.size()) - 1);
        app.Advance(1.6f);
        app.SetTouches({{0, app.CenterOf("keymidi48"), engine::TouchPhase::Stationary}});
        app.ClearLog();
    }
};

void BM_PlayAlongTickWaitModeAnswered(benchmark::State& state) {
    Setup s;
    long i = 0;
    for (auto _ : state) {
        s.kb->Drum("");
        // The player presses the awaited key at once.
        if (s.kb->jiucuoMidi != 0) s.kb->PianoKeyDown("keymidi" + std::to_string(s.kb->jiucuoMidi));
        if (++i % 256 == 0) s.app.ClearLog();
    }
    if (!s.kb->playJianPu) state.SkipWithError("play-along stopped");
    // The score's chord entries press chord keys, so the built-in style plays along.
    if (!s.kb->bianZou1234 || !s.kb->bianZou1234->chordOpen) state.SkipWithError("the accompaniment does not run");
}
BENCHMARK(BM_PlayAlongTickWaitModeAnswered);

void BM_PlayAlongTickWaitModeHalted(benchmark::State& state) {
    Setup s;
    s.kb->Drum("");  // the first note is now awaited
    for (auto _ : state) s.kb->Drum("");
    if (s.kb->errMidi != 1) state.SkipWithError("not halted");
}
BENCHMARK(BM_PlayAlongTickWaitModeHalted);

}  // namespace
