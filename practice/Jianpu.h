#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "practice/HeXian.h"
#include "practice/Midi.h"
#include "practice/MidiSTR.h"

// A score text that cannot be read.
class JianpuError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A setting of a score file out of its range (tempo, meter, key, voice): the user is told.
class JianpuRangeError : public JianpuError {
public:
    using JianpuError::JianpuError;
};

// The numbered-notation reader: one score's play-along list and its settings, read from a
// numbered-notation text, a recording text or an ".evo" score.
class Jianpu {
public:
    static constexpr const char* kLoadErrorMessage = "加载出错！文件有问题！";

    Midi lastmidi;                 // the last note-on made
    Midi lastLeftLianyinxianmidi;  // the pending tie start
    int onePai = 480;              // ticks per beat: the length of a plain note
    int paidian = 21;              // ticks per beat divided by beats per bar
    int xiaojiehao = 0;            // bar count
    std::vector<Midi> midis;       // the play-along list
    std::vector<MidiSTR> jpmid;    // note tokens of the text being read
    std::vector<HeXian> heXians;   // chord attachments by element number
    std::vector<HeXian> heXians2;  // chord attachments by bar and note
    int diao = 0;                  // key in semitones: C 0 .. F sharp 6, G -5 .. B -1
    int paizi = 4;                 // beats per bar: 4, 3 or 6
    int sudu = 70;                 // tempo in beats per minute
    int jianpangyinse = -1;        // keyboard voice counted from 1, -1 none
    int jiezouleixing = -1;        // style variation 1 to 4, -1 none
    std::string shezhihexian = "0";  // chord-key labels "n.Name|..." or "0"
    int taban = 0;                 // sustain mode 0 or 1
    std::string loadError;         // why the last load failed; empty after a successful one
    bool loadErrorShown = false;   // the last failed load has shown the user its message

    // Resets the settings before a load; keeps sudu and the lists.
    void Chushihua();

    // Reads a numbered-notation text. On failure returns false with loadError set and the reader
    // holding no score; a setting out of range is also shown to the user.
    bool LoadJianpu(const std::string& jpWordStr);
    // Steps of LoadJianpu; they throw JianpuError.
    void LoadSet(const std::string& str);
    void PasureMid();
    int PasureChordMid(const std::string& ns, int startTime, int c);

    static int GetMIDI(int m);
    static bool IsNumber(char s);
    // Chord name to chord-key name ("chord0" ..) through the labels of shezhihexian, then the
    // default labels of the score's key; unchanged when found nowhere. Throws JianpuError when
    // shezhihexian is malformed.
    std::string SetChordName(const std::string& name) const;

    // Reads a recording text. On failure shows the load error, keeps what was read before the
    // fault and returns false. A list that lacks the end entry (a recording read in part) is
    // closed as a whole recording ends: a note-off for every key still sounding, then the end entry.
    bool LoadRecord(const std::string& luzihStr);
    // Reads an ".evo" score through GuitarOveParse; a failed conversion throws to the caller.
    void LoadEvo(const std::vector<std::uint8_t>& evo);

private:
    void ReadJianpu(const std::string& text);
    void ReadRecord(const std::string& text);
    void CloseRecord();
    void Clear();
    const std::vector<std::pair<int, std::string>>& ChordLabels() const;

    mutable std::string labelsText_;
    mutable std::vector<std::pair<int, std::string>> labels_;
};
