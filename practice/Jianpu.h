#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "practice/Midi.h"

// The numbered-notation reader: one score's play-along list and its settings, read from a
// numbered-notation text, a recording text or an ".evo" score.
class Jianpu {
public:
    std::vector<Midi> midis;
    int onePai = 480;            // ticks per beat
    int paidian = 21;            // ticks per beat divided by beats per bar
    int xiaojiehao = 0;          // bar count
    int diao = 0;                // key in semitones: C 0 .. F sharp 6, G -5 .. B -1
    int paizi = 4;               // beats per bar: 4, 3 or 6
    int sudu = 70;               // tempo in beats per minute
    int jiezouleixing = -1;      // style variation 1 to 4, -1 none
    int jianpangyinse = -1;      // keyboard voice counted from 1, -1 none
    std::string shezhihexian = "0";  // chord-key labels "n.Name|..." or "0"
    int taban = 0;               // sustain mode 0 or 1

    void LoadJianpu(const std::string& text);
    void LoadRecord(const std::string& text);
    // Reads an ".evo" score through GuitarOveParse; a failed conversion throws to the caller.
    void LoadEvo(const std::vector<std::uint8_t>& evo);
};
