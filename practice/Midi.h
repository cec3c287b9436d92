#pragma once

#include <string>

// One entry of a play-along list, a recording or a numbered-notation score: a note-on or note-off,
// a chord-key press or release, a command for the accompaniment, or an end marker.
struct Midi {
    int midi = 0;           // key number; 0 for a command entry, -1 for the closing marker
    int lidu = 0;           // velocity; 1 and -1 for a recorded chord press and release
    int starTime = 0;       // start in 10 ms ticks
    int endTime = 0;        // end in ticks; 0 or -1 in a command or release entry
    bool noteON = false;
    std::string chord;      // none, "0", a chord name, a chord-key name or a command label
    int xiaojiehao = -1;    // bar index
    bool lianyinxianLeft = false;   // tie start
    bool lianyinxianRight = false;  // tie continuation
    bool guitar = false;    // accompaniment-key entry
};
