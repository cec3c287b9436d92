#pragma once

// What a full-score load must leave, whatever the bytes: true, or false with a reason; after true,
// playable events (sorted, no note before tick 0, MIDI values in range). Other events may come
// before the first beat: markers stand at -1 and -2, and a tempo or pedal element may name a tick
// before its measure.
#include <climits>
#include <cstddef>

#include "score/MidEvent.h"

namespace fuzzcheck {

template <class Reader>
void CheckLoad(Reader& reader, bool ok) {
    if (!ok) {
        if (reader.lastError.empty()) __builtin_trap();
        return;
    }
    int last = INT_MIN;
    for (const Overture::MidEvent& e : reader.midiEvList.vec()) {
        if (e.startTime < last) __builtin_trap();
        last = e.startTime;
        const bool note = e.eventType == 144 || e.eventType == 128;
        if (note && e.startTime < 0) __builtin_trap();
        if ((note || e.eventType == 176) && (e.vaule1 < 0 || e.vaule1 > 127 || e.vaule2 < 0 || e.vaule2 > 127))
            __builtin_trap();
    }
}

}  // namespace fuzzcheck
