#pragma once

#include <vector>

#include "score/MidEvent.h"
#include "score/ScoreModel.h"

// The passes over a full score's events between reading and publishing.
namespace Overture {

// Removes from `left` the note-ons that double a right-hand note-on (same start, same pitch),
// walking both lists once in their reading order. Returns how many were removed.
int MidiPower(const std::vector<MidEvent>& right, std::vector<MidEvent>& left);

// Appends `right`, `left` and `accompaniment` to `events` and sorts the whole by start tick. The sort
// is stable: at one tick the events read first (note-offs, markers) stay before the note-ons, and a
// to-coda stays before the coda of the measure after it.
void MergeEvents(std::vector<MidEvent>& events, const std::vector<MidEvent>& right, const std::vector<MidEvent>& left,
                 const std::vector<MidEvent>& accompaniment);

// Where a D.S. mark links: to its segno's index itself (the strip readers) or, like every other
// link, to that index + 1 (the page readers).
enum class DsLink { Segno, PastSegno };

// Links the repeat and ending markers of the sorted list: each link is an index + 1 (a D.S. as `ds`
// says), 0 for none.
void FindRepeat(std::vector<MidEvent>& events, DsLink ds);

// Each hand cue points at the first pose whose name is the cue's name before its first "/".
void FindHnadIndex(std::vector<Hand>& right, std::vector<Hand>& left, const std::vector<HandData>& poses);

// A sustain-pedal release at tick 0.
MidEvent SustainOffAtStart();

}  // namespace Overture
