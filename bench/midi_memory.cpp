// Peak memory of reading a large MIDI file, for /usr/bin/time -v (not a timed benchmark):
//   midi_memory none|parse|combine|falling
// none builds the file only; parse reads it; combine also merges its tracks; falling times it
// for the falling notes as the view loads it.
#include <cstdio>
#include <cstring>

#include "bench/LargeMidiFile.h"
#include "keyboard/MidiFile.h"
#include "practice/MidiFileSequencer.h"

int main(int argc, char** argv) {
    const char* what = argc > 1 ? argv[1] : "none";
    const auto bytes = LargeMidiFile();
    std::size_t events = 0;
    if (std::strcmp(what, "parse") == 0 || std::strcmp(what, "combine") == 0) {
        MidiFile file(bytes);
        if (std::strcmp(what, "combine") == 0) file.CombineTracks();
        for (const auto& t : file.tracks) events += t.MidiEvents.size();
    } else if (std::strcmp(what, "falling") == 0) {
        events = MidiFileSequencer::Timed(bytes, 0).size();
    }
    std::printf("%s: %zu bytes, %zu events\n", what, bytes.size(), events);
    return 0;
}
