#pragma once

// Checks of the full-score readers over the OVE fixtures: note-ons against the reference reading,
// and cut files refused until the last measure data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "score/MidEvent.h"
#include "score/model/SharedList.h"
#include "tests/score/OveReference.h"

namespace fullscore {

using Bytes = std::vector<std::uint8_t>;

inline std::vector<ovefixtures::RefNote> NoteOns(const std::vector<Overture::MidEvent>& events, int hand) {
    std::vector<ovefixtures::RefNote> ons;
    for (const Overture::MidEvent& e : events)
        if (e.eventType == 144 && e.track == hand) ons.push_back({e.startTime, e.vaule1});
    std::sort(ons.begin(), ons.end());
    return ons;
}

// Fixtures of chords, voices, staff changes, accidentals, keys, clefs, tuplets and dots.
inline const char* const kNoteOnFixtures[] = {
    "note-scale-c.ove", "key.ove", "harmony 2.ove", "tuplet 2.ove", "note-voices.ove", "note-voices-3.ove",
    "note-cross-staff.ove", "beam - multiple voices.ove", "note.ove", "note-dot.ove", "note-accidental.ove",
    "clef-2.ove", "slur.ove"};

// The note-ons of each hand agree with the notes of its staff in the reference reading of `file`.
inline void ExpectNoteOnsAgree(const std::vector<Overture::MidEvent>& events, const ovefixtures::fs::path& file) {
    for (int staff : {1, 2}) {
        SCOPED_TRACE("staff " + std::to_string(staff));
        ovefixtures::RefScore ref = ovefixtures::ReadReference(file.string() + "-ref.mscx", staff);
        // Voices in unison sound once.
        ref.notes.erase(std::unique(ref.notes.begin(), ref.notes.end()), ref.notes.end());
        const auto ours = NoteOns(events, staff - 1);
        ASSERT_EQ(ours.size(), ref.notes.size());
        for (std::size_t i = 0; i < ours.size(); ++i) {
            SCOPED_TRACE("note " + std::to_string(i));
            EXPECT_EQ(ours[i].pitch, ref.notes[i].pitch);
            // Event starts carry the file's small playback offsets on top of the notated onset.
            EXPECT_NEAR(ours[i].onset, ref.notes[i].onset, 30);
        }
    }
}

// Events as the package loader reads them.
inline std::string Describe(const std::vector<Overture::MidEvent>& events) {
    std::string out;
    for (const Overture::MidEvent& e : events)
        out += std::to_string(e.eventType) + "@" + std::to_string(e.startTime) + ":" + std::to_string(e.vaule1) + "," +
               std::to_string(e.vaule2) + "," + std::to_string(e.track) + "," + std::to_string(e.page) + " ";
    return out;
}

struct LoadResult {
    bool ok = false;
    std::string error;
    std::string events;  // Describe of the reader's events
};

// A cut inside any chunk, or at a chunk boundary before the last measure data, is refused with a
// reason and leaves `handOff` (a list of OveData) as it was; a cut after it reads as the whole file.
// `load` reads bytes into a new reader.
template <class LoadFn, class T>
void ExpectCutsRefusedUntilTheLastMeasureData(const Bytes& bytes, LoadFn load, const Overture::SharedList<T>& handOff) {
    const LoadResult whole = load(bytes);
    ASSERT_TRUE(whole.ok) << whole.error;
    Overture::SharedList<T> published = handOff;
    const ovefixtures::Cuts cuts = ovefixtures::CutsOf(bytes);
    auto cut = [&](std::size_t at) { return load(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at))); };
    for (std::size_t at : cuts.inside) {
        SCOPED_TRACE("cut inside a chunk at " + std::to_string(at));
        const LoadResult part = cut(at);
        EXPECT_FALSE(part.ok);
        EXPECT_FALSE(part.error.empty());
        EXPECT_TRUE(handOff.SameListAs(published));
    }
    for (std::size_t at : cuts.boundaries) {
        SCOPED_TRACE("cut between chunks at " + std::to_string(at));
        const LoadResult part = cut(at);
        if (at < cuts.lastMeasureData) {
            EXPECT_FALSE(part.ok);
            EXPECT_FALSE(part.error.empty());
            EXPECT_TRUE(handOff.SameListAs(published));
        } else {
            ASSERT_TRUE(part.ok) << part.error;
            EXPECT_EQ(part.events, whole.events);
            published = handOff;
        }
    }
}

}  // namespace fullscore
