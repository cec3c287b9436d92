#pragma once

#include <string>
#include <vector>

#include "engine/Input.h"
#include "keyboard/KeyBoard.h"
#include "scenes/AppScene.h"
#include "tests/support/AppHarness.h"

namespace keyboard_test {

// The app's scene with the keyboard started; optionally a mode picked on the start panel.
struct KeyboardApp {
    testing_support::AppHarness app;
    KeyBoard* kb = nullptr;

    explicit KeyboardApp(bool tablet = false) {
        app.host().pad = tablet;
        scenes::BuildAppScene(app.world());
        app.StepFrames(1);
        kb = KeyBoard::keyBoard;
    }
    // Picks a start mode ("duzouboard", "bantanboard", "chakanqupu") and lets its delayed step run.
    void StartMode(const std::string& button) {
        app.Tap(button);
        app.Advance(0.2f);
        app.ClearLog();
    }
    // Synthesizer messages only.
    std::vector<std::string> Synth() const { return app.log("SendMidi"); }
    // Synthesizer messages on the keyboard's own channels 0 to 2 (the accompaniment plays on 3 to 15).
    std::vector<std::string> KeySynth() const {
        std::vector<std::string> out;
        for (const std::string& l : Synth()) {
            const int status = std::stoi(l.substr(l.find(' ') + 1));
            if ((status & 0x0F) <= 2) out.push_back(l);
        }
        return out;
    }
    // Copies to the device only.
    std::vector<std::string> Device() const { return app.log("sendData"); }
    engine::Touch At(const std::string& object, int finger = 0) {
        return {finger, app.CenterOf(object), engine::TouchPhase::Stationary};
    }
    void Touch(std::vector<engine::Touch> touches) {
        app.SetTouches(std::move(touches));
        app.Ticks(1);
    }
};

inline std::string Line(int status, int data1, int data2) {
    return "SendMidi " + std::to_string(status) + " " + std::to_string(data1) + " " + std::to_string(data2);
}

}  // namespace keyboard_test
