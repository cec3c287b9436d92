/*
 * Turns a MIDI file into bars of re-timed events. The merged track gets absolute times, is sorted,
 * then cut at bar lines; events go to the returned list and, while types last, to the parts of
 * chordMidi, four parts to a type.
 */
#include "keyboard/MidiSequencer.h"

#include <algorithm>
#include <limits>

#include "keyboard/MidiFile.h"

namespace {
// Sort key: at one instant controllers and program changes first, then note-offs, then note-ons.
std::int64_t SortKey(const MidiEvent& e, std::uint64_t t) {
    // Steps of 10 leave room for the offsets within one tick: at tick 5 a note-on gets 50, a
    // note-off 49 and a channel value from 0xA0 up 48, all above the 40 of tick 4.
    std::int64_t key = static_cast<std::int64_t>(t) * 10;
    if (e.midiChannelEvent == MidiHelper::MidiChannelEvent::Note_Off) key -= 1;
    if (e.channel >= 0xA0) key -= 2;
    return key;
}
}  // namespace

std::vector<MidiEvent> MidiSequencer::LoadMidi(std::span<const std::uint8_t> bytes, int onePaiTick, int paizi) {
    if (paizi <= 0) throw MidiLoadError("Meter of " + std::to_string(paizi) + " beats");
    if (onePaiTick <= 0) throw MidiLoadError("Beat of " + std::to_string(onePaiTick) + " ticks");
    MidiFile file(bytes, {.combine = true});
    const std::uint64_t D = static_cast<std::uint64_t>(file.mheader.DeltaTiming);
    const std::uint64_t barTicks = D * static_cast<std::uint64_t>(paizi);
    tickCount = paizi * onePaiTick;

    struct Keyed {
        std::int64_t key;
        std::uint64_t t;
        MidiEvent* event;
    };
    std::vector<Keyed> keyed;
    // The entries of keyed point into this vector, so it must not be resized before the last loop
    // ends.
    std::vector<MidiEvent> events = file.TakeEvents(0);
    keyed.reserve(events.size());
    std::uint64_t t = 0;
    for (auto& e : events) {
        t += e.deltaTime;
        const std::int64_t key = SortKey(e, t);
        // startTime receives the sort key, not a time. The clamp touches only this copy; sorting
        // uses the 64-bit key.
        e.startTime = static_cast<std::int32_t>(std::clamp<std::int64_t>(key, std::numeric_limits<std::int32_t>::min(),
                                                                         std::numeric_limits<std::int32_t>::max()));
        keyed.push_back({key, t, &e});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });

    for (int c = 0; c < 36; ++c)
        for (int p = 0; p < 4; ++p) chordMidi.Type(c).Part(p).clear();

    std::vector<MidiEvent> sorted;
    sorted.reserve(keyed.size());
    int part = 0, type = 0;
    std::uint64_t previousBar = 0;
    for (const auto& k : keyed) {
        const std::uint64_t bar = k.t / barTicks;
        // Time within the bar: (t x beat div D) - ticks per bar x bar, without the large product.
        const std::uint64_t within = k.t % barTicks;
        // With 480 file ticks per quarter, 4 beats and onePaiTick 50, time 2400 lies 480 ticks
        // into bar 1 and becomes 50: a position in the bar, no longer a gap.
        k.event->deltaTime = static_cast<std::uint32_t>(within * static_cast<std::uint64_t>(onePaiTick) / D);
        sorted.push_back(*k.event);
        if (type >= 36) continue;
        if (bar > previousBar) {
            // Moves on by one part at a change of bar, even when empty bars lie between the two
            // events.
            if (++part == 4) {
                part = 0;
                ++type;
            }
        }
        previousBar = bar;
        if (type >= 36) continue;
        chordMidi.Type(type).Part(part).push_back(*k.event);
    }
    return sorted;
}
