#include "keyboard/KeyBoard.h"
#include "keyboard/MyMusic.h"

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

// Accompaniment control fills these: the meter button, the style buttons by name, and loading a
// chosen style or drum file. Until then a variation button only selects the variation's number.
void KeyBoard::Setjiepai() {}
void KeyBoard::Setjiezou(const std::string& currentObjname) {
    static const char* kVariations[] = {"bianzou1", "bianzou2", "bianzou3", "bianzou4"};
    for (int i = 0; i < 4; ++i)
        if (currentObjname == kVariations[i]) jiezouIndex = i + 1;
}
void KeyBoard::Setjiezouleixin(const std::string& /*styleName*/) {}
void KeyBoard::SetDrumleixin(const std::string& /*drumName*/, int /*drumNber*/) {}

// The accompaniment player fills these: its synchronised start and its silence.
bool KeyBoard::BianZouSetTongbu() { return false; }
void KeyBoard::BianZouJingYin() {}

void KeyBoard::OpenMyMusicList() {
    if (MyMusic::myMusicFile) MyMusic::myMusicFile->OpenMyMusic();
}
