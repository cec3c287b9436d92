#include "keyboard/KeyBoard.h"

// Hand-offs to the accompaniment player (its construction, chord presses and releases, the
// running flag and its tick step): the accompaniment player's work fills these in.
void KeyBoard::CreateBianZou() {}
void KeyBoard::BianZouChordKeyDown(const std::string& /*chord*/) {}
void KeyBoard::BianZouChordKeyUp(const std::string& /*chord*/) {}
bool KeyBoard::BianZouChordOpen() const { return false; }
void KeyBoard::BianZouPlayMidi() {}

// Synthesizer ready: loading the built-in styles and drum fills belongs to accompaniment control.
void KeyBoard::SoundOK() {}

// Fill-ins, style variations, the drum part and silencing: the accompaniment player fills these.
void KeyBoard::BianZouCharuGuDian(int /*n*/) {}
void KeyBoard::BianZouSetBianZou(int /*n*/) {}
void KeyBoard::BianZouSetGu(bool /*on*/) {}
void KeyBoard::BianZouJingYin0() {}

// Reloading the styles for a new beat (same meter, new meter): accompaniment control fills these.
void KeyBoard::ReLoadJieZou() {}
void KeyBoard::ReLoadJieZou2() {}

// The keyboard voice: the settings panel fills this.
void KeyBoard::SetSound(int /*yinse*/) {}
