// Touches and ticks through the desktop host's real main loop (SDL's dummy video driver unless
// SDL_VIDEODRIVER names another, the app's
// scene in the solo-keyboard mode, frames at 60 Hz, the real 10 ms tick): the delay from a finger
// going down on a piano key to its note-on reaching the synthesizer, and from a tick's deadline to
// the keyboard having handled it. State 0 is the app's own screen; state B adds a frame step of
// B ms, so that messages also wait for a slow frame.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "core/InterfaceSound.h"
#include "engine/Application.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "host/desktop/DesktopApp.h"
#include "scenes/AppScene.h"
#include "tests/support/AppHarness.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// On the keyboard's object, after the keyboard: when each tick was handled; optionally a slow frame step.
class Probe : public engine::Component {
public:
    std::vector<Clock::time_point> handled;
    double frameMs = 0;
    Clock::time_point frameStart;
    void Awake() override {
        RegisterMessage("Drum", [this](const std::string&) { handled.push_back(Clock::now()); });
    }
    void Update() override {
        frameStart = Clock::now();
        const auto until = frameStart + std::chrono::duration<double, std::milli>(frameMs);
        while (Clock::now() < until) {
        }
    }
};

// The app's renderer, timed: with the probe's step, how long a frame keeps messages waiting.
class TimedRenderer : public engine::Renderer {
public:
    TimedRenderer(engine::Renderer& inner, const Probe& probe) : inner_(inner), probe_(probe) {}
    void Render(engine::World& world) override {
        inner_.Render(world);
        frames.push_back({probe_.frameStart, Ms(Clock::now() - probe_.frameStart)});
    }
    std::vector<std::pair<Clock::time_point, double>> frames;  // start, milliseconds

private:
    engine::Renderer& inner_;
    const Probe& probe_;
};

void Percentiles(benchmark::State& state, const std::string& name, std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters[name + "_p50_ms"] = ms[ms.size() / 2];
    state.counters[name + "_p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters[name + "_max_ms"] = ms.back();
}

void PushFinger(Uint32 type, SDL_FingerID finger, engine::Vec2 screen) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = screen.x / static_cast<float>(engine::Screen::width);
    e.tfinger.y = 1 - screen.y / static_cast<float>(engine::Screen::height);
    SDL_PushEvent(&e);
}

void BM_TouchAndTickLatency(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);  // SDL_VIDEODRIVER=x11 under xvfb-run: the X server's events
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    constexpr int kFingers = 10;
    constexpr int kPresses = 1000;
    for (auto _ : state) {
        testing_support::AppHarness harness;
        host::desktop::Options options;
        host::desktop::DesktopApp app(options);
        std::string error;
        if (!app.Open(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        engine::World& world = harness.world();
        app.Attach(world);
        scenes::BuildAppScene(world);
        Probe* probe = engine::GameObject::Find("Main Camera")->AddComponent<Probe>();
        probe->frameMs = static_cast<double>(state.range(0));
        TimedRenderer timed(app.renderer(), *probe);
        world.SetRenderer(&timed);

        // The solo keyboard, chosen on the start panel; its hint dialog closed.
        world.Step(1.0f / 60);
        const engine::Vec2 mode = engine::ScreenRectOf(*engine::GameObject::Find("duzouboard")).center();
        world.input().SetTouches({{0, mode, engine::TouchPhase::Began}});
        world.Step(1.0f / 60);
        world.input().SetTouches({{0, mode, engine::TouchPhase::Ended}});
        for (int i = 0; i < 30; ++i) world.Step(1.0f / 60);
        app.host()->dialogs().Dismiss();
        std::vector<engine::Vec2> keys;
        for (int f = 0; f < kFingers; ++f)
            keys.push_back(engine::ScreenRectOf(*engine::GameObject::Find("keymidi" + std::to_string(60 + 2 * f))).center());

        std::mutex lock;
        std::vector<std::pair<Clock::time_point, int>> noteOns;  // time, pitch
        app.host()->midiObserver = [&](int status, int data1, int data2) {
            if ((status & 0xF0) == 0x90 && data2 > 0) {
                std::lock_guard guard(lock);
                noteOns.push_back({Clock::now(), data1});
            }
        };

        // Each finger presses its key for 40 ms and lets go for 60 ms, the fingers 10 ms apart,
        // every press moved by up to a tick period, so that presses fall at every phase of the tick.
        std::vector<std::pair<Clock::time_point, int>> presses;  // time, finger
        host::desktop::TickTimer::Stats tickStats;
        std::thread feeder([&] {
            std::mt19937 random(7);
            std::uniform_real_distribution<double> jitter(0, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const Clock::time_point start = Clock::now();
            struct Event {
                double at;
                int finger;
                bool down;
            };
            std::vector<Event> events;
            for (int i = 0; i < kPresses; ++i) {
                const int f = i % kFingers;
                const double at = (i / kFingers) * 100.0 + f * 10.0 + jitter(random);
                events.push_back({at, f, true});
                events.push_back({at + 40.0, f, false});
            }
            std::sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.at < b.at; });
            for (const Event& e : events) {
                std::this_thread::sleep_until(start + std::chrono::duration<double, std::milli>(e.at));
                const Clock::time_point now = Clock::now();
                PushFinger(e.down ? SDL_FINGERDOWN : SDL_FINGERUP, e.finger + 1, keys[static_cast<std::size_t>(e.finger)]);
                if (e.down) presses.push_back({now, e.finger});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (const auto* ticks = app.host()->ticks()) tickStats = ticks->stats();
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        });
        app.Run();
        feeder.join();

        // Which pitch each finger's key plays: the first note-on after its first press.
        std::vector<int> pitch(kFingers, -1);
        for (int f = 0; f < kFingers; ++f) {
            const auto first = std::find_if(presses.begin(), presses.end(), [&](auto& p) { return p.second == f; });
            for (const auto& [t, p] : noteOns)
                if (t >= first->first && std::find(pitch.begin(), pitch.end(), p) == pitch.end()) {
                    pitch[static_cast<std::size_t>(f)] = p;
                    break;
                }
        }
        // Every press to the first note-on of its pitch before the finger's next press, if any. The
        // keyboard scans the touches as soon as they change, between frames and ticks.
        std::vector<double> touchMs;
        long missed = 0;
        for (std::size_t i = 0; i < presses.size(); ++i) {
            const auto [t, f] = presses[i];
            Clock::time_point next = Clock::time_point::max();
            for (std::size_t j = i + 1; j < presses.size(); ++j)
                if (presses[j].second == f) {
                    next = presses[j].first;
                    break;
                }
            const auto on = std::find_if(noteOns.begin(), noteOns.end(), [&](auto& n) {
                return n.second == pitch[static_cast<std::size_t>(f)] && n.first >= t && n.first < next;
            });
            if (on == noteOns.end()) {
                ++missed;
                continue;
            }
            touchMs.push_back(Ms(on->first - t));
        }
        // Tick k is due at start + k x 10 ms; ticks of the first half second are left out (start-up).
        std::vector<double> tickMs;
        for (std::size_t k = 50; k < probe->handled.size(); ++k)
            tickMs.push_back(Ms(probe->handled[k] - (tickStats.start + std::chrono::milliseconds(10) * static_cast<long>(k + 1))));
        Percentiles(state, "touch", touchMs);
        Percentiles(state, "tick", tickMs);
        std::vector<double> frameMs;  // the frames while fingers and ticks came
        for (const auto& [start, ms] : timed.frames)
            if (!presses.empty() && start >= presses.front().first) frameMs.push_back(ms);
        Percentiles(state, "frame", frameMs);
        state.counters["presses"] = static_cast<double>(presses.size());
        state.counters["missed"] = static_cast<double>(missed);
        state.counters["ticks"] = static_cast<double>(tickMs.size());
    }
}
BENCHMARK(BM_TouchAndTickLatency)->ArgName("frame_ms")->Arg(0)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
