// Peak memory of reading a MIDI file, for /usr/bin/time -v (not a timed benchmark):
//   midi_memory write DIR                    writes the benchmark files (gen-8MB.mid, ..., empty.mid) into DIR
//   midi_memory FILE parse|combine|falling   reads FILE: parse it, also merge its tracks afterwards,
//                                            or time it for the falling notes as the view loads it
// The peak of a load is the maximum resident set less that of the same run on empty.mid.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/LargeMidiFile.h"
#include "keyboard/MidiFile.h"
#include "practice/MidiFileSequencer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: midi_memory write DIR | midi_memory FILE parse|combine|falling\n");
        return 2;
    }
    if (std::strcmp(argv[1], "write") == 0) {
        for (int k = 0; k <= kBenchMidiFiles; ++k) {
            const std::vector<std::uint8_t> bytes = BenchMidiFile(k);
            const std::string path = std::string(argv[2]) + "/" + BenchMidiName(k) + ".mid";
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<std::streamsize>(bytes.size()));
            std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
        }
        return 0;
    }
    std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::string what = argv[2];
    std::size_t events = 0;
    try {
        if (what == "parse" || what == "combine") {
            MidiFile file(bytes);
            if (what == "combine") file.CombineTracks();
            for (const auto& t : file.tracks) events += t.MidiEvents.size();
        } else if (what == "falling") {
            events = MidiFileSequencer::Timed(bytes, 0).size();
        }
    } catch (const MidiLoadError& e) {
        std::printf("%s: %s\n", what.c_str(), e.cause().c_str());
    }
    std::printf("%s: %zu bytes, %zu events\n", what.c_str(), bytes.size(), events);
    return 0;
}
