#include "keyboard/KeyBoard.h"

#include "core/Loom.h"
#include "practice/Pubuliu.h"

// Hand-offs to the accompaniment player (its construction, chord presses and releases, the
// running flag and its tick step): the accompaniment player's work fills these in.
void KeyBoard::CreateBianZou() {}
void KeyBoard::BianZouChordKeyDown(const std::string& /*chord*/) {}
void KeyBoard::BianZouChordKeyUp(const std::string& /*chord*/) {}
bool KeyBoard::BianZouChordOpen() const { return false; }
void KeyBoard::BianZouPlayMidi() {}

// Synthesizer ready: loading the built-in styles and drum fills belongs to accompaniment control.
void KeyBoard::SoundOK() {}

// The play-along step belongs to score play-along.
void KeyBoard::PlayMidi() {}

// The general stop. Play-along, falling notes and the recording end here; silencing the
// accompaniment, the wait-mode score, sustain and storing the recording belong to play-along and
// recording.
void KeyBoard::StopPlay() {
    playJianPu = false;
    chordDown = false;
    if (pubuliuClass) pubuliuClass->playing = false;
    isLZ = false;
    Loom::clearAction = true;
}

// Play-along seek to tick tt: score play-along fills this.
void KeyBoard::GetMove(float /*tt*/) {}
