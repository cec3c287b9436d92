#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "keyboard/MidiEvent.h"
#include "keyboard/MidiSequencer.h"
#include "keyboard/StyleBytes.h"

// The accompaniment player: four style variation slots, two drum fills and their play state.
// The keyboard calls PlayMidi once every 10 ms tick; chord keys and the style buttons steer it.
class BianZou1234 {
public:
    static constexpr int kSlots = 4;
    // Ticks of one quarter note accepted from a load: tempo 300 to 20 at 10 ms a tick.
    static constexpr int kShortestBeat = 20;
    static constexpr int kLongestBeat = 300;

    std::array<std::unique_ptr<MidiSequencer>, kSlots> midiSequencers;
    std::array<std::unique_ptr<StyleBytes>, kSlots> styleBytes;
    std::vector<MidiEvent> midiDrum1;
    std::vector<MidiEvent> midiDrum2;
    // The fill that plays next (a copy).
    std::vector<MidiEvent> midiDrum;
    // Current variation slot, 0 to 3.
    int danqinBianzouI = 0;
    // Part (0 A to 3 D) that the next pattern switch takes.
    int abcd = 0;

    // Play state.
    // The pattern being played: a copy of one part, deltaTime = tick within the bar.
    std::vector<MidiEvent> midiEvent;
    std::int32_t midiEventI = 0;
    // Tick within the bar; one below 0 after a release without synchronised start.
    std::int32_t tickNber = 0;
    bool chordOpen = false;
    std::string dangqianchord = "C";
    std::string chord_C_Name = "C";
    std::int32_t offset = 0;
    std::int32_t shenjiang = 0;
    std::int32_t yidiao = 0;
    bool bianzouON = false;
    bool charuDrum = false;
    std::int32_t gudianI = 0;
    bool tongbu = true;
    bool zidongbanzou = true;
    bool zidongbanzou0 = false;
    bool gu = true;
    std::int32_t hexianglidu = 60;
    std::int32_t gulidu = 80;

    // Silences channels 3 to 15 and gives slot i a new, empty sequencer.
    void IntiBianZou1234(int i);
    // The loads below change slot bianzouI only when they succeed (true); a meter other than 3, 4
    // or 6 or a beat outside kShortestBeat to kLongestBeat is refused.
    // A downloaded ".stl" style at path file into slot bianzouI; its meter comes from the file name.
    // Failures say "加载出错！" (or that the file is missing).
    bool PasureChord(const std::string& file, int onePaiTick, int bianzouI);
    // A built-in style (bare Standard MIDI file) into slot bianzouI; file is its name ("+y").
    bool PasureChord2(std::span<const std::uint8_t> bytes, const std::string& file, int onePaiTick, int paizi,
                      int bianzouI);
    // Reads slot bianzouI again from its kept bytes with a new beat length.
    bool Reload(int bianzouI, int onePaiTick);
    // Whether a bare Standard MIDI file, as a download or a file given to the app brings it,
    // loads as a style (of the meter its name gives, 4 when it gives none) or as a drum fill.
    static bool Loads(std::span<const std::uint8_t> bytes, bool style, const std::string& name);
    // A drum fill into fill gumber (1 or 2); failures go to the log and leave the fill as it was.
    void LoadDrum(std::span<const std::uint8_t> bytes, int onePaiTick, int paizi, int gumber);
    // Instrument set-up of the current variation: the non-note channel messages of part A of C.
    void SetYueqi();

    // One 10 ms tick; does nothing while the current slot holds no style.
    void PlayMidi();
    // chord: an optional "#" or "b", then a name of the chord tables; yd: the keyboard's transposition.
    // A name in none of the tables is refused and changes nothing.
    void ChordKeyDown(const std::string& chord, int yd);
    void ChordKeyUp(const std::string& chord);
    // midiEvent becomes a copy of part abcd of the current chord type of the current slot.
    void SwitchChord();
    // Variation slot i at once.
    void SetBianZou0(int i);
    // Variation i from a button: at the end of the bar while the accompaniment runs.
    void SetBianZou(int i);
    // Fill-in 1 or 2 to the end of the bar.
    void CharuGuDian(int gunber);
    // The fill events that fall on this tick.
    void GuDian();
    // Toggles automatic accompaniment; true when it is on or pending.
    bool SetZidongbanzou();
    bool SetGu();
    bool SetGu(bool gugu);
    bool Getgu() const { return gu; }
    bool SetTongbu();
    // Stops the accompaniment and ends every note it started.
    void JingYin0();
    // All Sound Off on the style channels only.
    void JingYin();
    void SetLidu(int hexianglidu0, int gulidu0);

    // True when slot i holds a style that can play.
    bool Loaded(int i) const;
    // Velocity sent for stored velocity v at scale s.
    static int Scale(int v, int s);
    static bool SaneMeter(int paizi) { return paizi == 3 || paizi == 4 || paizi == 6; }
    static bool SaneBeat(int onePaiTick) { return onePaiTick >= kShortestBeat && onePaiTick <= kLongestBeat; }

    // length bytes from index as one big-endian number; throws std::out_of_range past the end.
    static std::int32_t toUnsignedInt(std::span<const std::uint8_t> bytes, std::size_t index, std::size_t length);
    // Beats per bar named by a downloaded style's file name: the digit before the last "-" of the
    // file name (not of its folders); 6 counts as 3. 0 when the name gives no meter.
    static int MeterFromPath(const std::string& path);
    // All Sound Off (controller 120) on channels 3 to 15.
    static void SoundOffStyleChannels();

    static bool ValidSlot(int i) { return i >= 0 && i < kSlots; }

private:
    // Parses style into a new sequencer and, when that works, puts both into slot i.
    bool Install(int i, std::unique_ptr<StyleBytes> style);
    // Sends one message and keeps track of the notes it starts and ends.
    void Send(int status, int data1, int data2);
    // All Sound Off on channels 3 to 15; those notes are no longer sounding.
    void SoundOff();
    // Note-off for every note still sounding.
    void EndNotes();
    // After slot i was loaded again: the playing copy takes the new times at the same place in the bar.
    void Retime(int i, int oldBar, bool sameEvents);
    void PlayEvent(const MidiEvent& e);

    // Notes sounding per channel, as sent (after transposition).
    std::array<std::bitset<128>, 16> sounding_{};
    // Slot and part the playing copy came from; -1 when none.
    int playingSlot_ = -1;
    int playingPart_ = 0;
};
