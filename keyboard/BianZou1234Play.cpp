/*
 * Plays the accompaniment in real time. ChordKeyDown works out the chord type and pitch offset and
 * has SwitchChord copy the matching part into midiEvent; PlayMidi then sends the events due on
 * each tick and applies pending changes when the bar ends. Pattern and fill notes go out through
 * Send, which records them in sounding_, so that muting, key release and stopping can end exactly
 * what still sounds. While charuDrum is set, GuDian plays the fill in place of the pattern's
 * drums.
 */
#include <algorithm>
#include <cstdint>

#include "core/InterfaceSound.h"
#include "keyboard/BianZou1234.h"

namespace {
constexpr int kDrumChannel = 9;

bool IsNote(int status) { return status >= 0x80 && status <= 0x9F; }
bool IsNoteOff(int status, int velocity) { return (status & 0xF0) == 0x80 || velocity == 0; }

struct Root {
    const ChordMidi::NameTable* table;
    int offset;
};
// Semitones from C, with F to B taken downwards so that shifts stay between -7 and 4: F is -7, not
// 5.
const Root kRoots[] = {{&ChordMidi::chord_C, 0},  {&ChordMidi::chord_D, 2},  {&ChordMidi::chord_E, 4},
                       {&ChordMidi::chord_F, -7}, {&ChordMidi::chord_G, -5}, {&ChordMidi::chord_A, -3},
                       {&ChordMidi::chord_B, -1}};
}  // namespace

int BianZou1234::Scale(int v, int s) {
    if (v == 0) return 0;
    // A scale of 80 leaves velocity unchanged; 100 at scale 60 gives 75, and 120 at scale 100
    // gives 150, cut to 127.
    const std::int64_t scaled = static_cast<std::int64_t>(s) * v / 80;
    return static_cast<int>(std::clamp<std::int64_t>(scaled, 0, 127));
}

bool BianZou1234::Loaded(int i) const {
    return ValidSlot(i) && styleBytes[i] && midiSequencers[i] && midiSequencers[i]->tickCount > 0 &&
           styleBytes[i]->paiziTickCount > 0;
}

void BianZou1234::Send(int status, int data1, int data2) {
    // Dropping values outside 0 to 127 also keeps data1 a valid index into the 128 bits below.
    if (data1 < 0 || data1 > 127 || data2 < 0 || data2 > 127) return;
    InterfaceSound::SendMessageSynth(status, data1, data2);
    if (!IsNote(status)) return;
    auto& keys = sounding_[status & 0x0F];
    keys.set(static_cast<std::size_t>(data1), !IsNoteOff(status, data2));
}

void BianZou1234::SoundOff() {
    SoundOffStyleChannels();
    // All Sound Off has ended these notes, so their marks go too, or EndNotes would end them a
    // second time.
    for (int ch = 3; ch < 16; ++ch) sounding_[ch].reset();
}

void BianZou1234::EndNotes() {
    for (int ch = 0; ch < 16; ++ch) {
        if (sounding_[ch].none()) continue;
        for (int key = 0; key < 128; ++key)
            if (sounding_[ch].test(key)) InterfaceSound::SendMessageSynth(0x80 | ch, key, 0);
        sounding_[ch].reset();
    }
}

void BianZou1234::PlayEvent(const MidiEvent& e) {
    const int status = e.channel;
    // With no chord open the clock in PlayMidi still runs, but the events it passes are silent.
    if (status < 0x80 || !chordOpen) return;
    const int ch = status & 0x0F;
    if (IsNote(status)) {
        // A note-off of a note still sounding always goes out, so muting never leaves one hanging.
        const bool off = IsNoteOff(status, e.parameter2);
        if (ch == kDrumChannel) {
            // The mask keeps the index below 128, since bitset::test throws beyond it.
            if ((charuDrum || !gu) && !(off && sounding_[ch].test(e.parameter1 & 0x7F))) return;
            Send(status, e.parameter1, Scale(e.parameter2, gulidu));
            return;
        }
        // Patterns are stored for C: note 60 under an F chord becomes 53, and a transposition of 2
        // sends key 55.
        const int n = offset + e.parameter1;
        if (n < 1 || n > 126) return;
        const int key = yidiao + n;
        if (key < 0 || key > 127) return;
        // With the accompaniment off, only the note-offs of keys still sounding pass.
        if (!zidongbanzou && !(off && sounding_[ch].test(key))) return;
        Send(status, key, Scale(e.parameter2, hexianglidu));
        return;
    }
    // Pitch bend (0xE0), system messages and the drum channel's controllers are not passed on from
    // a pattern.
    if (ch == kDrumChannel || status >= 0xF0 || (status & 0xF0) == 0xE0) return;
    Send(status, e.parameter1, e.parameter2);
}

void BianZou1234::PlayMidi() {
    if (!Loaded(danqinBianzouI)) return;
    // Runs before the tick advances, so fill and pattern events of the same tick sound together.
    GuDian();
    const auto size = static_cast<std::int32_t>(midiEvent.size());
    while (midiEventI >= 0 && midiEventI < size &&
           static_cast<std::int64_t>(midiEvent[midiEventI].deltaTime) <= tickNber)
        PlayEvent(midiEvent[midiEventI++]);
    ++tickNber;
    // A bar that shrank under the clock ends at once.
    if (tickNber < styleBytes[danqinBianzouI]->paiziTickCount) return;
    // With a 200-tick bar, ticks 0 to 199 are played and the clock then returns to 0.
    tickNber = 0;
    midiEventI = 0;
    if (bianzouON) {
        // SetYueqi resets abcd, so SwitchChord copies part A of the new variation.
        SetYueqi();
        SwitchChord();
        bianzouON = false;
    }
    if (zidongbanzou0) {
        zidongbanzou = true;
        zidongbanzou0 = false;
    }
    // A fill lasts to the end of the bar; from the next tick the pattern's drums are heard again
    // if gu is on.
    charuDrum = false;
}

void BianZou1234::GuDian() {
    if (!charuDrum || !chordOpen) return;
    const auto size = static_cast<std::int32_t>(midiDrum.size());
    // The search starts afresh on each tick, so a fill called at tick 120 skips its earlier
    // strokes instead of playing them all at once.
    std::int32_t k = 0;
    while (k < size && static_cast<std::int64_t>(midiDrum[k].deltaTime) < tickNber) ++k;
    for (; k < size && static_cast<std::int64_t>(midiDrum[k].deltaTime) <= tickNber; ++k) {
        const MidiEvent& e = midiDrum[k];
        if (!IsNote(e.channel)) continue;
        // Fill note-offs go out as note-ons of velocity 0, never as new strokes.
        const int velocity = IsNoteOff(e.channel, e.parameter2) ? 0 : Scale(e.parameter2, gulidu);
        Send(0x90 | kDrumChannel, e.parameter1, velocity);
    }
    gudianI = k;
}

void BianZou1234::SwitchChord() {
    if (!ValidSlot(danqinBianzouI) || !midiSequencers[danqinBianzouI] || abcd < 0 || abcd > 3) return;
    auto& types = midiSequencers[danqinBianzouI]->chordMidi.chordType;
    const auto found = types.find(chord_C_Name);
    // An unknown chord type leaves the old pattern and its slot and part in place.
    if (found == types.end() || !found->second) return;
    midiEvent = found->second->Part(abcd);
    playingSlot_ = danqinBianzouI;
    playingPart_ = abcd;
}

void BianZou1234::Retime(int i, int oldBar, bool sameEvents) {
    // A load into a slot that isn't the source of the playing copy needs no change here.
    if (i != playingSlot_ || !Loaded(i)) return;
    auto& types = midiSequencers[i]->chordMidi.chordType;
    const auto found = types.find(chord_C_Name);
    if (found == types.end() || !found->second) return;
    // Tick 100 of a 200-tick bar moves to 100 * 120 / 200 = 60 when the new bar has 120 ticks.
    const int newBar = styleBytes[i]->paiziTickCount;
    // The same place in the bar under the new beat.
    if (oldBar > 0 && tickNber > 0)
        tickNber = static_cast<std::int32_t>(static_cast<std::int64_t>(tickNber) * newBar / oldBar);
    midiEvent = found->second->Part(playingPart_);
    const auto size = static_cast<std::int32_t>(midiEvent.size());
    if (sameEvents) {
        // Same events in the same order: the ones already played stay played.
        midiEventI = std::clamp(midiEventI, 0, size);
        return;
    }
    // The event order may differ, so the place is searched by time; events exactly at tickNber are
    // still to be played.
    midiEventI = 0;
    while (midiEventI < size && static_cast<std::int64_t>(midiEvent[midiEventI].deltaTime) < tickNber) ++midiEventI;
}

void BianZou1234::ChordKeyDown(const std::string& chord, int yd) {
    std::string name = chord;
    int sign = 0;
    if (!name.empty() && (name[0] == '#' || name[0] == 'b')) {
        sign = name[0] == '#' ? 1 : -1;
        name.erase(0, 1);
    }
    int index = -1, root = 0;
    for (const Root& r : kRoots) {
        const auto at = std::find(r.table->begin(), r.table->end(), name);
        if (at == r.table->end()) continue;
        index = static_cast<int>(at - r.table->begin());
        root = r.offset;
        break;
    }
    // Returns before any state changes, so an unknown name leaves the current chord playing.
    if (index < 0) return;

    dangqianchord = chord;
    yidiao = yd;
    midiEventI = 0;
    tickNber = 0;
    shenjiang = sign;
    offset = root;
    SoundOff();
    chordOpen = true;
    charuDrum = false;
    // The position found in a root's table selects the entry of chord_C, the name under which
    // SwitchChord looks up the pattern.
    chord_C_Name = ChordMidi::chord_C[static_cast<std::size_t>(index)];
    // A variation waiting for the bar's end takes effect now, since the new chord restarts the bar
    // anyway.
    if (bianzouON) {
        SetYueqi();
        bianzouON = false;
    }
    if (zidongbanzou0) {
        zidongbanzou = true;
        zidongbanzou0 = false;
    }
    SwitchChord();
    // A sharp on the F root gives -7 + 1 = -6.
    offset += shenjiang;
    const bool turns = ValidSlot(danqinBianzouI) && styleBytes[danqinBianzouI] && styleBytes[danqinBianzouI]->bianhuaABCD;
    // Advanced after SwitchChord, so this press plays the current part and the next press takes
    // the following one, D leading back to A.
    abcd = turns ? (abcd + 1) % 4 : 0;
}

void BianZou1234::ChordKeyUp(const std::string& chord) {
    if (tongbu) {
        // Releasing an older key is ignored once another chord has taken over.
        if (chord != dangqianchord) return;
        chordOpen = false;
        EndNotes();
        return;
    }
    // Without synchronised start the chord plays on after release; just the fill is cancelled and
    // the clock set back one tick.
    charuDrum = false;
    --tickNber;
}

void BianZou1234::SetBianZou0(int i) {
    if (!ValidSlot(i)) return;
    danqinBianzouI = i;
    SetYueqi();
}

void BianZou1234::SetBianZou(int i) {
    if (!ValidSlot(i)) return;
    danqinBianzouI = i;
    // The slot changes at once, but midiEvent is still the old copy, and the switch waits for the
    // bar's end or the next chord.
    bianzouON = true;
    if (chordOpen)
        charuDrum = true;
    else
        SetYueqi();
}

void BianZou1234::CharuGuDian(int gunber) {
    charuDrum = true;
    // Numbers other than 1 and 2 keep the fill already in midiDrum.
    if (gunber == 1) midiDrum = midiDrum1;
    if (gunber == 2) midiDrum = midiDrum2;
    if (!chordOpen) tickNber = 0;
}

bool BianZou1234::SetZidongbanzou() {
    // A pending start counts as on, so a second press cancels it.
    if (zidongbanzou || zidongbanzou0) {
        zidongbanzou = false;
        zidongbanzou0 = false;
        SoundOff();
        return false;
    }
    // While a chord plays with drums, the start waits for the next bar and a fill leads into it.
    if (chordOpen && gu) {
        zidongbanzou0 = true;
        charuDrum = true;
        return true;
    }
    zidongbanzou = true;
    return true;
}

bool BianZou1234::SetGu() { return SetGu(!gu); }

bool BianZou1234::SetGu(bool gugu) {
    gu = gugu;
    // Drums switched on in mid-bar come in with a fill, and the pattern's own drums follow at the
    // next bar.
    if (gu && chordOpen) charuDrum = true;
    return gugu;
}

bool BianZou1234::SetTongbu() {
    tongbu = !tongbu;
    if (!tongbu) {
        // No key release may follow that would end the chord, because ChordKeyUp stops notes only
        // while tongbu is set.
        chordOpen = false;
        EndNotes();
    }
    return tongbu;
}

void BianZou1234::JingYin0() {
    chordOpen = false;
    SoundOff();
    // SoundOff has already cleared channels 3 to 15, so this sends note-offs just for channels 0
    // to 2.
    EndNotes();
    abcd = 0;
}

// chordOpen stays as it is, so an open chord goes on with its next event.
void BianZou1234::JingYin() { SoundOff(); }

void BianZou1234::SetLidu(int hexianglidu0, int gulidu0) {
    hexianglidu = hexianglidu0;
    gulidu = gulidu0;
}
