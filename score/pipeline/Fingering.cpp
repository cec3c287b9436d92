/*
 * Turns texts of digits into finger numbers on the note-ons of one hand. MidiAddFinger sorts both
 * lists, then takes as many notes from a running position as each text has digits and hands that
 * group to FingerFort, which matches fingers to pitches by rank. Only the order of the texts
 * counts: their ticks are not compared with those of the notes.
 */
#include "score/pipeline/Fingering.h"

#include <algorithm>
#include <functional>
#include <string>

#include "score/format/OveBytes.h"

namespace Overture {

void MidiEvSort(std::vector<MidEvent>& midiEv) {
    std::stable_sort(midiEv.begin(), midiEv.end(),
                     [](const MidEvent& a, const MidEvent& b) { return a.startTime < b.startTime; });
}

void LyricSort(std::vector<Lyric>& lyricData) {
    std::stable_sort(lyricData.begin(), lyricData.end(),
                     [](const Lyric& a, const Lyric& b) { return a.lyricStartTick < b.lyricStartTick; });
}

void FingerFort(std::vector<int> finger, std::vector<int> note, std::size_t midiIndex, std::vector<MidEvent>& midiEv,
                int truck) {
    // Example for the left hand: fingers 1, 3, 5 become 5, 3, 1, so of pitches 48, 55, 60 the
    // lowest gets 5 and the highest 1.
    if (truck == 0) std::sort(finger.begin(), finger.end());
    else if (truck == 1) std::sort(finger.begin(), finger.end(), std::greater<>());
    std::sort(note.begin(), note.end());
    for (std::size_t i = 0; i < note.size(); ++i) {
        MidEvent& e = midiEv.at(midiIndex + i);
        // The events keep their order, and the rank of the pitch picks the finger. Equal pitches
        // find the same first rank and share a finger.
        const auto at = std::find(note.begin(), note.end(), e.vaule1);
        e.finger = finger.at(static_cast<std::size_t>(at - note.begin()));
    }
}

void MidiAddFinger(std::vector<MidEvent>& midiEv, std::vector<Lyric>& lyricData, int truck) {
    MidiEvSort(midiEv);
    LyricSort(lyricData);
    std::size_t p = 0;
    for (const Lyric& item : lyricData) {
        const std::string& s = item.lyric;
        std::vector<int> fingers;
        for (char ch : s) {
            if (ch < '0' || ch > '9') throw OveError("fingering \"" + s + "\" holds a character that is no digit");
            fingers.push_back(ch - '0');
        }
        // Texts left over after the last note are ignored, though their digits have been checked
        // by then. The test also keeps the subtraction below from wrapping.
        if (p >= midiEv.size()) return;
        if (fingers.size() > midiEv.size() - p)
            throw OveError("fingering \"" + s + "\" for more notes than the hand has left");
        midiEv[p].lyricFinger = s;
        std::vector<int> pitches;
        for (std::size_t i = 0; i < fingers.size(); ++i) pitches.push_back(midiEv[p + i].vaule1);
        FingerFort(fingers, pitches, p, midiEv, truck);
        p += fingers.size();
    }
}

}  // namespace Overture
