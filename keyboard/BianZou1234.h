#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "keyboard/MidiEvent.h"
#include "keyboard/MidiSequencer.h"
#include "keyboard/StyleBytes.h"

// The accompaniment player: four style variation slots, two drum fills and their play state.
// This file holds the style store and its loading; the player's tick and chord keys build on it.
class BianZou1234 {
public:
    static constexpr int kSlots = 4;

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

    // Silences channels 3 to 15 and gives slot i a new, empty sequencer.
    void IntiBianZou1234(int i);
    // A downloaded ".stl" style at path file into slot bianzouI; its meter comes from the file name.
    void PasureChord(const std::string& file, int onePaiTick, int bianzouI);
    // A built-in style (bare Standard MIDI file) into slot bianzouI; file is its name ("+y").
    void PasureChord2(std::span<const std::uint8_t> bytes, const std::string& file, int onePaiTick, int paizi,
                      int bianzouI);
    // Reads slot bianzouI again from its kept bytes with a new beat length.
    void Reload(int bianzouI, int onePaiTick);
    // A drum fill into fill gumber (1 or 2); failures go to the log and leave the fill as it was.
    void LoadDrum(std::span<const std::uint8_t> bytes, int onePaiTick, int paizi, int gumber);
    // Instrument set-up of the current variation: the non-note channel messages of part A of C.
    void SetYueqi();

    // length bytes from index as one big-endian number; throws std::out_of_range past the end.
    static std::int32_t toUnsignedInt(std::span<const std::uint8_t> bytes, std::size_t index, std::size_t length);
    // Beats per bar named by a downloaded style's file name: the digit before the last "-" of the
    // file name (not of its folders); 6 counts as 3. 0 when the name gives no meter.
    static int MeterFromPath(const std::string& path);
    // All Sound Off (controller 120) on channels 3 to 15.
    static void SoundOffStyleChannels();

    static bool ValidSlot(int i) { return i >= 0 && i < kSlots; }
};
