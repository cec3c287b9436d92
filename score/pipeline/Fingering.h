#pragma once

#include <vector>

#include "score/MidEvent.h"
#include "score/ScoreModel.h"

// The fingering pass: each fingering text of a hand gives fingers to the next note-ons of that hand.
namespace Overture {

// Orders note-ons and fingering items by start tick; items of one tick keep their reading order.
void MidiEvSort(std::vector<MidEvent>& midiEv);
void LyricSort(std::vector<Lyric>& lyricData);

// Gives the fingers to the `note.size()` events from `midiIndex`: in a right-hand chord (`truck` 0)
// the lowest pitch gets the lowest finger, in a left-hand chord (1) the highest.
void FingerFort(std::vector<int> finger, std::vector<int> note, std::size_t midiIndex, std::vector<MidEvent>& midiEv,
                int truck);

// Sorts both lists, then walks the fingering items: an item of n digits fingers the next n
// note-ons. A character that is not a digit, or more digits than note-ons left, throws OveError.
void MidiAddFinger(std::vector<MidEvent>& midiEv, std::vector<Lyric>& lyricData, int truck);

}  // namespace Overture
