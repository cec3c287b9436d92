#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <sstream>
#include <string>
#include <vector>

#include "engine/UI.h"
#include "keyboard/BianZou1234.h"
#include "tests/keyboard/KeyBoardTestSupport.h"

namespace accompaniment_test {

// One synthesizer message and the tick (counted from the start of a run) it was sent in.
struct Msg {
    int tick = 0;
    int status = 0, d1 = 0, d2 = 0;
    bool operator==(const Msg&) const = default;
};
using Msgs = std::vector<Msg>;

inline std::ostream& operator<<(std::ostream& os, const Msg& m) {
    return os << m.tick << ":" << m.status << "," << m.d1 << "," << m.d2;
}

inline bool IsNote(const Msg& m) { return m.status >= 0x80 && m.status <= 0x9F; }
inline bool IsNoteOn(const Msg& m) { return (m.status & 0xF0) == 0x90 && m.d2 > 0; }
inline int Channel(const Msg& m) { return m.status & 0x0F; }
// Notes of the accompaniment's chord parts (channels 3 to 15 without the drums).
inline bool IsStyleNote(const Msg& m) { return IsNote(m) && Channel(m) >= 3 && Channel(m) != 9; }
inline bool IsDrumOn(const Msg& m) { return IsNoteOn(m) && Channel(m) == 9; }

template <class Pred>
Msgs Only(const Msgs& in, Pred pred) {
    Msgs out;
    for (const Msg& m : in)
        if (pred(m)) out.push_back(m);
    return out;
}
// Messages of ticks [from, to), their ticks counted from `from`.
inline Msgs Window(const Msgs& in, int from, int to) {
    Msgs out;
    for (Msg m : in)
        if (m.tick >= from && m.tick < to) {
            m.tick -= from;
            out.push_back(m);
        }
    return out;
}
inline Msgs Shifted(Msgs in, int ticks) {
    for (Msg& m : in) m.tick += ticks;
    return in;
}
// Chord-part notes moved by semitones; drums and other messages stay.
inline Msgs Transposed(Msgs in, int semitones) {
    for (Msg& m : in)
        if (IsStyleNote(m)) m.d1 += semitones;
    return in;
}

// The app on the solo keyboard with the synthesizer ready, and the scripted host's messages by tick.
struct AccompApp : keyboard_test::KeyboardApp {
    BianZou1234* player = nullptr;

    AccompApp() {
        StartMode("duzouboard");
        player = kb->bianZou1234;
    }
    static Msgs Parse(const std::vector<std::string>& lines, int tick) {
        Msgs out;
        for (const std::string& l : lines) {
            std::istringstream in(l.substr(l.find(' ') + 1));
            Msg m{tick};
            in >> m.status >> m.d1 >> m.d2;
            out.push_back(m);
        }
        return out;
    }
    // Runs 10 ms ticks.
    Msgs Run(int ticks) {
        Msgs out;
        for (int t = 0; t < ticks; ++t) {
            app.ClearLog();
            app.Ticks(1);
            const Msgs now = Parse(Synth(), t);
            out.insert(out.end(), now.begin(), now.end());
        }
        return out;
    }
    engine::GameObject* ChordKey(const std::string& label) {
        engine::GameObject* key = kb->chordObj->FindChild("chord0");
        KeyBoard::SetLabel(key, label);
        return key;
    }
    // A chord key pressed (and held) as the device or play-along press it; messages of the press.
    Msgs Chord(const std::string& label) {
        app.ClearLog();
        kb->ChordKeyDown(ChordKey(label));
        return Parse(Synth(), 0);
    }
    // A tap on a shown control between two ticks; messages of the tap.
    Msgs Tap(const std::string& name) {
        app.ClearLog();
        app.Tap(name);
        return Parse(Synth(), 0);
    }
    std::string Label(const std::string& name) { return KeyBoard::LabelOf(engine::GameObject::Find(name)); }
    engine::Color LabelColor(const std::string& name) {
        return engine::GameObject::Find(name)->FindChild("Text")->GetComponent<engine::Text>()->color;
    }
};

// Notes still sounding after messages: note-ons without their note-off, All Sound Off clearing a channel.
inline std::vector<std::string> Hanging(const Msgs& msgs) {
    std::bitset<128> on[16];
    for (const Msg& m : msgs) {
        if ((m.status & 0xF0) == 0xB0 && m.d1 == 120) on[Channel(m)].reset();
        if (!IsNote(m)) continue;
        on[Channel(m)].set(static_cast<std::size_t>(m.d1), IsNoteOn(m));
    }
    std::vector<std::string> out;
    for (int ch = 3; ch < 16; ++ch)
        for (int k = 0; k < 128; ++k)
            if (on[ch].test(static_cast<std::size_t>(k))) out.push_back(std::to_string(ch) + "/" + std::to_string(k));
    return out;
}

inline Msgs StyleSoundOff() {
    Msgs out;
    for (int ch = 3; ch <= 15; ++ch) out.push_back({0, 0xB0 + ch, 120, 0});
    return out;
}

}  // namespace accompaniment_test
