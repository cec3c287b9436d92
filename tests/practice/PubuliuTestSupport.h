#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/UI.h"
#include "practice/BanTanPubuliu.h"
#include "practice/Pubuliu.h"
#include "tests/keyboard/KeyBoardTestSupport.h"
#include "tests/keyboard/SmfBuilder.h"

namespace pubuliu_test {

// The app in the falling-notes layout, with its view and lane.
struct FallingApp : keyboard_test::KeyboardApp {
    Pubuliu* view = nullptr;
    BanTanPubuliu* lane = nullptr;

    FallingApp() {
        StartMode("chakanqupu");
        view = KeyBoard::pubuliuClass;
        lane = KeyBoard::banTanPubuliuClass;
    }
    // Loads a file and lets the play menu come up.
    void Load(const smf::Bytes& bytes) {
        view->LoadMID(bytes);
        app.Advance(0.65f);
    }
    // Presses a button of the play menu and waits until playback runs; no tick has passed yet.
    void Play(const std::string& button) {
        app.Tap(button);
        app.Advance(1.05f);
        app.ClearLog();
    }
    std::vector<engine::GameObject*> Bars() const {
        std::vector<engine::GameObject*> out;
        for (const auto& c : view->pbl->children())
            if (!c->destroyed()) out.push_back(c.get());
        return out;
    }
    bool Sent(int status, int key, int velocity) const {
        const auto log = app.log("SendMidi");
        return std::find(log.begin(), log.end(), keyboard_test::Line(status, key, velocity)) != log.end();
    }
};

// A file at 100 file ticks per quarter and one second per quarter: a file tick is one 10 ms tick.
struct Song {
    std::vector<smf::Timeline> tracks = std::vector<smf::Timeline>(5);
    Song() { tracks[0].At(0, {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}); }
    Song& Note(int track, std::uint32_t at, int key, int velocity = 100, std::uint32_t length = 10) {
        const auto ch = static_cast<std::uint8_t>(0x90 | track);
        events.push_back({track, at, {ch, static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(velocity)}});
        events.push_back({track, at + length, {ch, static_cast<std::uint8_t>(key), 0}});
        return *this;
    }
    Song& Event(int track, std::uint32_t at, smf::Bytes bytes) {
        events.push_back({track, at, std::move(bytes)});
        return *this;
    }
    smf::Bytes Bytes() {
        std::stable_sort(events.begin(), events.end(), [](const E& a, const E& b) { return a.at < b.at; });
        for (const E& e : events) tracks[static_cast<std::size_t>(e.track)].At(e.at, e.bytes);
        std::vector<smf::Bytes> out;
        for (auto& t : tracks) out.push_back(t.End());
        return smf::File(1, 100, out);
    }

private:
    struct E {
        int track;
        std::uint32_t at;
        smf::Bytes bytes;
    };
    std::vector<E> events;
};

}  // namespace pubuliu_test
