// Fuzzes the Standard MIDI file reader, track merging, the falling-notes load and the style and
// fill loaders.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/Application.h"
#include "keyboard/BianZou1234.h"
#include "keyboard/MidiFile.h"
#include "keyboard/MidiSequencer.h"
#include "practice/MidiFileSequencer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::sink = nullptr;  // the fill loader logs every refused file
    return 0;
}

// The input goes through each loader in turn, each with its own try, so a refusal by one never
// keeps the bytes from the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    try {
        MidiFile file(bytes);
        file.CombineTracks();
        // With no tracks the loop runs over an empty list, so tracks[0] is only touched when it
        // exists; otherwise every parameter of every merged event is read.
        for (const MidiEvent& e : file.tracks.empty() ? std::vector<MidiEvent>{} : file.tracks[0].MidiEvents)
            for (std::size_t k = 0; k < MidiParameters::size(); ++k) (void)e.Parameters()[k];
    } catch (const MidiLoadError&) {
    }
    try {
        MidiFile file(bytes, {.combine = true, .leaveOutCutTracks = true});
    } catch (const MidiLoadError&) {
    }
    for (const int bpm : {0, 70}) {
        try {
            MidiFileSequencer::Timed(bytes, bpm);
        } catch (const MidiLoadError&) {
        }
    }
    try {
        MidiSequencer sequencer;
        sequencer.LoadMidi(bytes, 84, 4);
    } catch (const MidiLoadError&) {
    }
    BianZou1234 player;
    // LoadDrum stands outside any try: an exception from it would end the run, so a refused file
    // has to come back without one.
    player.LoadDrum(bytes, 87, 6, 1);
    return 0;
}
