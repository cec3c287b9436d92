#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/UI.h"
#include "keyboard/KeyBoard.h"
#include "practice/Jianpu.h"
#include "tests/keyboard/KeyBoardTestSupport.h"

namespace playalong_test {

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A numbered-notation tune of the reader's fixtures.
inline std::string Tune(const std::string& file) {
    return ReadText(testing_support::TestFile("practice/fixtures/" + file));
}

// The keyboard in the solo layout with a score loaded and started; play-along runs from the
// first tick after the start pause.
struct PlayAlongApp : keyboard_test::KeyboardApp {
    std::unique_ptr<Jianpu> reader = std::make_unique<Jianpu>();

    explicit PlayAlongApp(const std::string& mode = "duzouboard", bool tablet = false) : KeyboardApp(tablet) {
        StartMode(mode);
    }

    bool LoadTune(const std::string& file) { return reader->LoadJianpu(Tune(file)); }
    // Sets the score and starts it; with `waitForStart` the start pause is stepped through.
    void Start(int a = 0, int b = 0, bool waitForStart = true) {
        kb->SetJianpu(reader.get());
        kb->StartPlayJianpu(a, b);
        if (waitForStart) {
            app.Advance(1.55f);
            EXPECT_TRUE(kb->playJianPu);
            app.ClearLog();
        }
    }
    // Runs ticks; each host line with the prefix comes back as "tick: line", the tick being the
    // play-along tick the step performed.
    std::vector<std::string> Run(int ticks, const std::string& prefix = "SendMidi") {
        std::vector<std::string> out;
        for (int i = 0; i < ticks; ++i) {
            const int tick = kb->tickGo;
            app.Ticks(1);
            for (const std::string& line : app.log(prefix)) out.push_back(std::to_string(tick) + ": " + line);
            app.ClearLog();
        }
        return out;
    }
    // Piano key lit by play-along (its image green).
    bool Lit(int key) {
        engine::GameObject* k = engine::GameObject::Find("keymidi" + std::to_string(key));
        auto* image = k ? k->GetComponent<engine::Image>() : nullptr;
        return image && image->color == engine::Color::green();
    }
    void Press(const std::string& key) { Touch({At(key)}); }
    void Release() { Touch({}); }
};

inline Midi Entry(int midi, bool on, int start, int end = 0, const std::string& chord = "", int lidu = 0) {
    Midi m;
    m.midi = midi;
    m.noteON = on;
    m.starTime = start;
    m.endTime = end;
    m.chord = chord;
    m.lidu = lidu;
    return m;
}

}  // namespace playalong_test
