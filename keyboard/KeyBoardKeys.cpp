/*
 * Turns touches into notes. GetKey compares the keys under the fingers with those of the previous
 * scan and calls the key-down and key-up handlers for the differences. The handlers send through
 * PlayNote, which applies key and transposition, or through SendFinal, which takes a finished key
 * number for the synthesizer and Bluetooth. The number sent is remembered for each press, so its
 * release stops the same pitch after a setting has changed. Accompaniment keys pressed while no
 * chord is open wait 0.1 s for one, and during a recording piano and chord events are added to
 * lzMidis.
 */
#include <algorithm>
#include <charconv>
#include <string_view>

#include "core/InterfaceSound.h"
#include "core/Loom.h"
#include "core/ScenePublicVar.h"
#include "engine/Application.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "keyboard/BianZou1234.h"
#include "keyboard/KeyBoard.h"
#include "practice/Pubuliu.h"

namespace {

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// The name with its first occurrence of `prefix` removed.
std::string Without(const std::string& name, const std::string& prefix) {
    std::string s = name;
    if (auto at = s.find(prefix); at != std::string::npos) s.erase(at, prefix.size());
    return s;
}

// The low four bits are the channel, so 0x90 and 0x92 are both note-ons and 0x82 is not.
bool IsOn(int status) { return (status & 0xF0) == 0x90; }

// Panels that open over the keys: the velocity panel, the choosers, the recording's save panel,
// the delete confirmation of the recordings list, the play-along panels and the device panel.
constexpr std::string_view kCoveringPanels[] = {"liduset",     "shoosestyles", "shoosesdrum", "shoosesyinse",
                                                "baocunluzhi", "shanchuPanel", "bofang",      "bofangpanel",
                                                "bofangweb",   "Ble"};

// A touch on a panel that lies over the keys, or on anything in it, presses no key under it.
bool OnCoveringPanel(const engine::GameObject* hit) {
    // Climbs from the control to the root, so a button deep inside a panel counts as the panel.
    // The two names tested first may have text around them; those in the list must match exactly.
    for (const engine::GameObject* o = hit; o; o = o->parent()) {
        const std::string& name = o->name();
        if (Contains(name, "allcontor") || Contains(name, "hexianset")) return true;
        if (std::find(std::begin(kCoveringPanels), std::end(kCoveringPanels), name) != std::end(kCoveringPanels))
            return true;
    }
    return false;
}

// Accompaniment-key entries of midiNote: phone and tablet set 1, then tablet set 2 (index = key - 1).
constexpr int kBantanPhone[6] = {6, 5, 4, 3, 2, 0};
constexpr int kBantanSet2[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};

}  // namespace

// Spaces at both ends are dropped and the rest must be one whole number: " 12 " gives 12, while
// "12a", an empty text or a number too large for int gives -1. Callers need a range check before
// using the result as an index.
int KeyBoard::String2Int(const std::string& s) {
    int value = 0;
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    while (begin < end && *begin == ' ') ++begin;
    while (end > begin && end[-1] == ' ') --end;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || begin == end) {
        engine::Debug::LogWarning("整数字符错误：" + s);
        return -1;
    }
    return value;
}

// The temp arrays collect what this scan finds, the others hold what the previous scan left.
// Presses are raised while the touches are walked and releases afterwards, so a finger sliding to
// the next key sounds the new note before the old one ends.
void KeyBoard::GetKey() {
    engine::World* world = engine::World::Current();
    if (!world) return;
    const auto& touches = world->input().touches();
    // While a score runs, by play-along or falling notes, the chord keys raise no press.
    const bool scoreRuns = playJianPu || (pubuliuClass && pubuliuClass->playing);

    // With no finger down, every held slot is released without a walk of the screen.
    if (touches.empty()) {
        for (int k = 0; k < kPianoSlots; ++k) {
            if (keymiditouch[k] == "0") continue;
            PianoKeyUp(keymiditouch[k]);
            if (keymiditouchOBJ[k]) SetBtnColors(keymiditouchOBJ[k], false);
            keymiditouchOBJ[k] = nullptr;
            keymiditouch[k] = "0";
        }
        for (int n = 0; n < kChordSlots; ++n) {
            if (!keychordtouch[n]) continue;
            // Only a key whose press was raised gets a release.
            if (!scoreRuns && keychordtouchOBJ[n]) {
                ChordKeyUp(keychordtouch[n]);
                SetBtnColors(keychordtouchOBJ[n], false);
            }
            keychordtouchOBJ[n] = nullptr;
            keychordtouch[n] = nullptr;
        }
        for (int n = 0; n < kBantanSlots; ++n) {
            if (keybantanlefttouch[n] == "0") continue;
            BantanKeyUp(keybantanlefttouch[n]);
            if (keybantanlefttouchOBJ[n]) SetBtnColors(keybantanlefttouchOBJ[n], false);
            keybantanlefttouchOBJ[n] = nullptr;
            keybantanlefttouch[n] = "0";
        }
        return;
    }

    keymiditouchTemp.fill("0");
    keychordtouchTemp.fill(nullptr);
    keybantanlefttouchTemp.fill("0");

    const bool recordingPanel = luzhiObj && luzhiObj->activeInHierarchy();
    // One walk of the screen for every touch: the key handlers change no control's place or shown
    // state, so each touch sees what it would see alone.
    std::vector<engine::Vec2> points;
    points.reserve(touches.size());
    for (const engine::Touch& touch : touches) points.push_back(touch.position);
    const auto hitsOfTouches = world->eventSystem().RaycastAll(points);
    for (const auto& hits : hitsOfTouches) {
        for (const engine::RaycastResult& hit : hits) {
            engine::GameObject* control = hit.gameObject;
            const std::string& name = control->name();
            // Ending the touch here leaves its key out of the temp arrays, so a key still held
            // when a panel opens over it is released below.
            if (recordingPanel || OnCoveringPanel(control)) break;
            if (Contains(name, "keymidi")) {
                // Slot 0 is "keymidi21" and slot 107 is "keymidi128". A name without a valid
                // number gives -22 and is dropped by the range check.
                const int k = String2Int(Without(name, "keymidi")) - 21;
                if (k < 0 || k >= kPianoSlots) break;
                if (keymiditouch[k] == "0") {
                    // In mode 2 notes ring until the next press. They must go off before
                    // PianoKeyDown, which adds the new note to the same list and would have it
                    // silenced too.
                    if (yanyin0 == 2) SendLastmidiOFF();
                    PianoKeyDown(name);
                    SetBtnColors(control, true);
                    keymiditouchOBJ[k] = control;
                }
                keymiditouchTemp[k] = name;
                break;
            }
            if (Contains(name, "chord")) {
                const int n = String2Int(Without(name, "chord"));
                if (n < 0 || n >= kChordSlots) break;
                // A chord key touched while a score runs fills its slot but leaves
                // keychordtouchOBJ null. It gets no release later, and it has to be lifted once
                // before it can sound.
                if (!keychordtouch[n] && !scoreRuns) {
                    ChordKeyDown(control);
                    SetBtnColors(control, true);
                    keychordtouchOBJ[n] = control;
                }
                keychordtouchTemp[n] = control;
                break;
            }
            if (Contains(name, "bantan")) {
                // These keys count from 1, so "bantan1" is slot 0; chord keys count from 0 and
                // need no shift.
                const int n = String2Int(Without(name, "bantan")) - 1;
                if (n < 0 || n >= kBantanSlots) break;
                if (keybantanlefttouch[n] == "0") {
                    BantanKeyDown(name, false);
                    SetBtnColors(control, true);
                    keybantanlefttouchOBJ[n] = control;
                }
                keybantanlefttouchTemp[n] = name;
                break;
            }
        }
    }

    for (int k = 0; k < kPianoSlots; ++k) {
        // Held before and not found now means released. The slot takes over the new state only
        // after this test, since the release needs the old name.
        if (keymiditouch[k] != "0" && keymiditouchTemp[k] == "0") {
            PianoKeyUp(keymiditouch[k]);
            if (keymiditouchOBJ[k]) SetBtnColors(keymiditouchOBJ[k], false);
            keymiditouchOBJ[k] = nullptr;
        }
        keymiditouch[k] = keymiditouchTemp[k];
    }
    for (int n = 0; n < kChordSlots; ++n) {
        if (keychordtouch[n] && !keychordtouchTemp[n]) {
            if (!playJianPu && keychordtouchOBJ[n]) {
                ChordKeyUp(keychordtouch[n]);
                SetBtnColors(keychordtouchOBJ[n], false);
            }
            keychordtouchOBJ[n] = nullptr;
        }
        keychordtouch[n] = keychordtouchTemp[n];
    }
    for (int n = 0; n < kBantanSlots; ++n) {
        if (keybantanlefttouch[n] != "0" && keybantanlefttouchTemp[n] == "0") {
            BantanKeyUp(keybantanlefttouch[n]);
            if (keybantanlefttouchOBJ[n]) SetBtnColors(keybantanlefttouchOBJ[n], false);
            keybantanlefttouchOBJ[n] = nullptr;
        }
        keybantanlefttouch[n] = keybantanlefttouchTemp[n];
    }
}

void KeyBoard::PianoKeyDown(const std::string& btn_name) {
    const int k = String2Int(Without(btn_name, "keymidi"));
    ShowUpdata();
    if (pubuliuClass) pubuliuClass->AddMidiIN(k);
    // Hitting the awaited key clears both the wait and the history of other presses.
    if (k == jiucuoMidi) {
        jiucuoMidi = 0;
        midiIn.clear();
    } else {
        midiIn.push_back(k);
        // Keeps the five latest presses: the sixth pushes out the oldest.
        if (midiIn.size() >= 6) midiIn.erase(midiIn.begin());
    }
    // The falling-notes layout plays the key as named, without the badu shift.
    const int n = pubuliu ? k : k + badu;
    const int sent = PlayNote(0x90, n, jianpanlidu, true);
    // Stored under the key's own number, not the shifted one, so the release finds it after badu
    // has changed.
    if (k >= 0 && k < static_cast<int>(pianoSent_.size())) pianoSent_[static_cast<std::size_t>(k)] = sent;
    // Both lists grow together: the same index means the same press in each.
    lastmid.push_back(n);
    lastmidSent_.push_back(sent);
    // The recording holds the key as named, before badu, key and transposition, with a fixed
    // velocity of 100.
    if (isLZ) RecordEntry(k, true, 100, 0, "0");
}

// An endTime of 0 on a note-on marks a press still open; PianoKeyUp fills it in.
void KeyBoard::RecordEntry(int midi, bool on, int lidu, int endTime, const std::string& chord) {
    Midi m;
    m.midi = midi;
    m.noteON = on;
    m.lidu = lidu;
    m.starTime = lzTick;
    m.endTime = endTime;
    m.chord = chord;
    lzMidis.push_back(m);
}

void KeyBoard::PianoKeyUp(const std::string& btn_name) {
    const int k = String2Int(Without(btn_name, "keymidi"));
    // In mode 2 the release sends nothing, as SendLastmidiOFF ends the notes at the next press.
    if (yanyin0 != 2) {
        const bool known = k >= 0 && k < static_cast<int>(pianoSent_.size());
        const int sent = known ? pianoSent_[static_cast<std::size_t>(k)] : -1;
        if (sent >= 0) {
            SendFinal(0x80, sent, 0, true);
            pianoSent_[static_cast<std::size_t>(k)] = -1;
        } else {
            // With no remembered number, the pitch is worked out from the settings in force now.
            PlayNote(0x80, pubuliu ? k : k + badu, 0, true);
        }
    }
    if (isLZ) {
        // The newest open press of this key, however far back it lies.
        for (std::size_t i = lzMidis.size(); i > 0; --i) {
            Midi& m = lzMidis[i - 1];
            if (m.noteON && m.midi == k && m.endTime == 0) {
                // A recorded note lasts at least 20 ticks: pressed at 100 and released at 105 it
                // ends at 120, released at 200 it ends at 198.
                m.endTime = std::max(lzTick - 2, m.starTime + 20);
                break;
            }
        }
        // The release gets an entry of its own, and its endTime of -1 records that sustain mode 1
        // was on.
        RecordEntry(k, false, 0, yanyin0 == 1 ? -1 : 0, "0");
    }
}

void KeyBoard::ChordKeyDown(engine::GameObject* chordKey) {
    chordDown = true;
    ShowUpdata();
    currentChordObj = chordKey;
    const std::string chord = LabelOf(chordKey);
    // Comes before the waiting notes and the bass are played, because both read midiNote.
    GetNote(chord);
    if (bianZou1234) bianZou1234->ChordKeyDown(chord, yidiao);
    if (yanyin0 == 1) {
        // Controller 64 is the sustain pedal. Lifting it ends the piano notes it was holding, and
        // pressing it again at once sustains those that follow, so the old harmony does not ring
        // into the new chord.
        InterfaceSound::SendMessageSynth(0xB0, 64, 0);
        InterfaceSound::SendMessageSynth(0xB0, 64, 127);
    }
    FlushBantanTemp();
    // The bass is 5 louder than the other accompaniment notes, up to the MIDI limit: 85 gives 90,
    // and 125 gives 127.
    if (keytype == 2) chordBassSent_ = PlayNote(0x92, midiNote[0], std::min(bantanlidu + 5, 127), true);
    // Chord entries use note 0 and no note-on flag; the velocity field tells a press (1) from a
    // release (-1).
    if (isLZ) RecordEntry(0, false, 1, 0, chord);
}

void KeyBoard::ChordKeyUp(engine::GameObject* chordKey) {
    chordDown = false;
    const std::string chord = LabelOf(chordKey);
    if (bianZou1234) bianZou1234->ChordKeyUp(chord);
    // With yanyin1 on, the bass rings on after the key is let go.
    if (!yanyin1) {
        if (chordBassSent_ >= 0)
            SendFinal(0x82, chordBassSent_, 0, true);
        else
            PlayNote(0x82, midiNote[0], 0, true);
        chordBassSent_ = -1;
    }
    if (isLZ) RecordEntry(0, false, -1, 0, chord);
}

// Gives the midiNote entry of a key, or -1 for a name that is not "bantan" and one fitting digit.
// In set 2 "bantan1" is entry 1; otherwise it is entry 6 and "bantan6" is entry 0, the bass.
int KeyBoard::BantanIndex(const std::string& btn_name) const {
    if (btn_name.size() != 7 || btn_name.compare(0, 6, "bantan") != 0) return -1;
    const int key = btn_name[6] - '0';
    if (keytype == 2) return key >= 1 && key <= 9 ? kBantanSet2[key - 1] : -1;
    return key >= 1 && key <= 6 ? kBantanPhone[key - 1] : -1;
}

void KeyBoard::BantanKeyDown(const std::string& btn_name, bool comeFromLoom) {
    const int i = BantanIndex(btn_name);
    if (i < 0) return;
    const int v = i == 0 ? std::min(bantanlidu + 5, 127) : bantanlidu;
    SendBanzouke(0x92, i, v, comeFromLoom);
}

void KeyBoard::BantanKeyUp(const std::string& btn_name) {
    if (yanyin1) return;
    const int i = BantanIndex(btn_name);
    if (i < 0) return;
    SendBanzouke(0x82, i, 0, false);
}

// A press plays the entry as midiNote holds it at that moment and keeps the number sent. A release
// uses that number, since midiNote may hold another chord by then, and forgets it afterwards.
void KeyBoard::SoundBantanEntry(int chennel, int i, int lidu) {
    const auto at = static_cast<std::size_t>(i);
    if (IsOn(chennel)) {
        bantanSent_[at] = PlayNote(chennel, midiNote[at], lidu, true);
        return;
    }
    if (bantanSent_[at] >= 0)
        SendFinal(chennel, bantanSent_[at], 0, true);
    else
        PlayNote(chennel, midiNote[at], 0, true);
    bantanSent_[at] = -1;
}

// Plays at once for a call marked as coming from the queue or while a chord is open. Otherwise the
// note waits, so that an accompaniment key hit just ahead of its chord sounds with the new chord
// and not the old one.
void KeyBoard::SendBanzouke(int chennel, int note_i, int lidu, bool comeFromLoom) {
    if (note_i < 0 || note_i >= static_cast<int>(midiNote.size())) return;
    if (comeFromLoom) {
        SoundBantanEntry(chennel, note_i, lidu);
        return;
    }
    if (bianZou1234 && bianZou1234->chordOpen) {
        SoundBantanEntry(chennel, note_i, lidu);
        bantanTemp.clear();
        return;
    }
    auto& waiting = IsOn(chennel) ? bantanTemp : bantanOffTemp_;
    waiting.emplace(note_i, note_i);
    // The queued call keeps the serial of its own moment. If it took 3 and a chord press has since
    // made it 4, the call does nothing.
    const int serial = bantanSerial_;
    Loom::QueueOnMainThread(
        [this, serial, chennel, note_i, lidu] {
            // A chord press in between has sounded this note with the new chord already.
            if (serial != bantanSerial_) return;
            SoundBantanEntry(chennel, note_i, lidu);
            (IsOn(chennel) ? bantanTemp : bantanOffTemp_).erase(note_i);
        },
        0.1f);
}

void KeyBoard::FlushBantanTemp() {
    // With nothing waiting the serial stays as it is.
    if (bantanTemp.empty() && bantanOffTemp_.empty()) return;
    // Cancels only the waiting accompaniment-key notes; the rest of the queue stays. Every key
    // still waiting, pressed or already released, sounds once with the new chord and rings until
    // the next chord's all-sound-off.
    ++bantanSerial_;
    // The insert skips entries already present, so a key pressed and released within the wait is
    // played once.
    bantanTemp.insert(bantanOffTemp_.begin(), bantanOffTemp_.end());
    bantanOffTemp_.clear();
    for (const auto& [i, entry] : bantanTemp) {
        const int v = i == 0 ? std::min(bantanlidu + 5, 127) : bantanlidu;
        SoundBantanEntry(0x92, entry, v);
    }
    bantanTemp.clear();
}

void KeyBoard::SendLastmidiOFF() {
    for (std::size_t i = 0; i < lastmid.size(); ++i) {
        const int sent = i < lastmidSent_.size() ? lastmidSent_[i] : -1;
        if (sent >= 0)
            SendFinal(0x80, sent, 0, true);
        else
            PlayNote(0x80, lastmid[i], 0, true);
    }
    lastmid.clear();
    lastmidSent_.clear();
    // These numbers have just been switched off, so a later release must not find them.
    pianoSent_.fill(-1);
}

// Only channel 0, the piano, is moved by the key; transposition moves every channel. With diao 2
// and yidiao 1, note 60 becomes 63 on channel 0 and 61 on channel 2.
int KeyBoard::FinalNote(int chennel, int note) const {
    if ((chennel & 0x0F) == 0) note += diao;
    return note + yidiao;
}

int KeyBoard::PlayNote(int chennel, int note, int lidu, bool send2Synth) {
    const int kind = chennel & 0xF0;
    // Only note-offs (0x80 to 0x8F) and note-ons (0x90 to 0x9F) pass.
    if (chennel < 0x80 || chennel > 0x9F) return -1;
    // A note-on this quiet is dropped, which also keeps out velocity 0, which MIDI reads as a
    // note-off. The -1 tells the caller there is nothing to switch off later.
    if (kind == 0x90 && lidu <= 2) return -1;
    return SendFinal(chennel, FinalNote(chennel, note), lidu, send2Synth);
}

// Takes a number already moved by key and transposition, so a remembered one is not shifted twice.
// send2Synth governs the synthesizer alone; the Bluetooth message goes out either way, with its
// velocity limited to one MIDI data byte.
int KeyBoard::SendFinal(int chennel, int finalNote, int lidu, bool send2Synth) {
    // A key moved out of the MIDI range by octave, key or transposition is not sent at all.
    if (finalNote < 0 || finalNote > 127) return -1;
    if (send2Synth) InterfaceSound::SendMessageSynth(chennel, finalNote, lidu);
    const std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(chennel), static_cast<std::uint8_t>(finalNote),
                                          static_cast<std::uint8_t>(std::clamp(lidu, 0, 127))};
    InterfaceSound::SendDataToBle(bytes, 3, ScenePublicVar::bleAdress);
    return finalNote;
}

void KeyBoard::SetBtnColors(engine::GameObject* obj, bool newcolor) {
    if (!obj) return;
    auto* button = obj->GetComponent<engine::Button>();
    if (!button) return;
    engine::ColorBlock colors = button->colors;
    // highlightedColor is never written here, so it serves as the resting colour to return to.
    const engine::Color c = newcolor ? engine::Color::green() : colors.highlightedColor;
    colors.normalColor = c;
    // Normal and pressed get the same colour and the fade is 0, so the key changes at once and
    // looks the same in both button states.
    colors.pressedColor = c;
    colors.colorMultiplier = 1;
    colors.fadeDuration = 0;
    button->colors = colors;
}

// Picks the handler by name in the same order as GetKey, but leaves the touch slots and the key
// colours alone.
void KeyBoard::BtnDowm(engine::GameObject* btn) {
    if (!btn) return;
    const std::string& name = btn->name();
    if (Contains(name, "keymidi"))
        PianoKeyDown(name);
    else if (Contains(name, "chord"))
        ChordKeyDown(btn);
    else if (Contains(name, "bantan"))
        BantanKeyDown(name, false);
}

void KeyBoard::BtnUp(engine::GameObject* btn) {
    if (!btn) return;
    const std::string& name = btn->name();
    if (Contains(name, "keymidi"))
        PianoKeyUp(name);
    else if (Contains(name, "chord"))
        ChordKeyUp(btn);
    else if (Contains(name, "bantan"))
        BantanKeyUp(name);
}

// Controller 120 is all sound off: it cuts the notes of channel 2, the accompaniment keys'
// channel, without waiting for their release.
void KeyBoard::DisAllNote() { InterfaceSound::SendMessageSynth(0xB2, 120, 0); }
void KeyBoard::dischennel2() { InterfaceSound::SendMessageSynth(0xB2, 120, 0); }
// The same for channel 0, the piano keys.
void KeyBoard::dischennel0() { InterfaceSound::SendMessageSynth(0xB0, 120, 0); }
