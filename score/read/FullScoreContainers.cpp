// Note and rest containers of the full-score readers: the notes of the model and the note-on and
// note-off events, in numbered or in staff notation.
#include "score/read/FullScoreReader.h"

#include <algorithm>
#include <numeric>

#include "score/OveData.h"
#include "score/read/NoteRules.h"

namespace Overture {

namespace {

using AT = OveEnum::AccidentalType;
using TT = OveEnum::TieType;

// The numbered notation's rewrite of naturals for movable do. A double sharp or flat stays
// written: the pitch read already sounds it, and the digit comes from the staff position.
void RewriteAccidental(Note& note, int pitch, const std::vector<float>& sharpsAndFlats) {
    // Set before the early returns, because FinishChord orders a numbered chord by noteMid.
    note.noteMid = pitch;
    if (note.noteAccidental != AT::Accidental_Natural || OveData::jwp != OveEnum::JwpNote::ShouDiaoJianPu) return;
    // A natural that answers a sharp or flat noted at the same height stays a natural.
    if (std::find(sharpsAndFlats.begin(), sharpsAndFlats.end(), note.noteY) != sharpsAndFlats.end()) return;
    // A natural against a key of sharps sounds lower than the key's own degree, hence a flat; with
    // flats it is the reverse. At noteKey 0 the natural stays.
    if (note.noteKey > 0) note.noteAccidental = AT::Accidental_Flat;
    else if (note.noteKey < 0) note.noteAccidental = AT::Accidental_Sharp;
}

}  // namespace

// Turns one container into model notes and events. A tied continuation only lengthens an earlier
// note-off; any other note adds a note-on to its hand's list and a note-off to midiEvList, unless
// Repeated holds it back. FinishChord then works on what was added, which is why `added` keeps
// indexes: the lists grow and would invalidate pointers.
void FullScoreReader::parseNoteRest(const ByteView& tmp, std::uint8_t type, int m, int t) {
    const ContainerRecord c = DecodeContainer(tmp, type);
    ++noteIndex;
    // Set for rests too, so BdatStep adds no whole rest to a measure that already has a written
    // one.
    measHaveNote = true;
    const float x = NoteDataOffset(m, c.xOffset);
    if (c.isRest) {
        ReadRest(c, m, t, x);
        return;
    }

    const bool staff = variant_.staffNotation;
    const bool followCross = staff || variant_.numberedFollowsCross;
    const auto skipUnderlines = [this, t](int k, std::size_t i) { return IsUnderline(k, t, i); };
    const Stem stem = !c.beamed ? Stem{false, PlainStem(c)}
                                : staff ? BeamStem(c, m, t, x) : BeamStem(c, m, t, x, skipUnderlines);
    const int tick = CurrentTickCount(c.tick, m);
    const int barTicks = measAt(m).measBarTickCount;
    // Carries state from note to note, so Next must run once for each note, in the container's
    // order.
    ChordSeconds seconds(c.stemUp);
    int cross = 0;
    float centre = staffCentre(t);
    std::vector<Note> notes;
    notes.reserve(c.notes.size());
    std::vector<AddedNote> added;

    for (const NoteRecord& r : c.notes) {
        Note note = ContainerNote(c, r, stem, t, cross, followCross);
        const int length = variant_.nominalLengths ? NominalLength(r.length, c.noteType) : r.length;
        note.noteX = staff ? x + static_cast<float>(seconds.Next(r.line)) : x;
        // A numbered note of the page readers stands on its staff's middle line until its chord is stacked.
        if (!followCross) note.noteY = note.noteStaffCenter;
        centre = note.noteStaffCenter;
        if (!staff) {
            if (note.noteAccidental == AT::Accidental_Sharp || note.noteAccidental == AT::Accidental_Flat)
                accidentalNoteTemp.push_back(note.noteY);
            // These are the final values for a tied continuation, which leaves the loop early. For
            // other notes RewriteAccidental replaces noteMid with the pitch after the octave
            // shift.
            note.noteMid = r.key;
            note.noteTieType = r.tie;
        }
        // No event before the first beat: grace notes there start with it.
        const int start = CheckedInt(std::max(0LL, static_cast<long long>(tick) + r.startOffset), "note start tick");
        // Ends 20 ticks short of the full length: a start of 480 and a length of 480 give 940,
        // clear of a note at 960. The sum is made in long long so that CheckedInt sees an overflow
        // instead of a wrapped value.
        const int end = CheckedInt(static_cast<long long>(start) + length - 20, "note end tick");

        if (r.tie == TT::Tie_End || r.tie == TT::Tie_Continue) {
            // A tied continuation sounds on in the note it continues.
            bool found = false;
            // Searches backwards, so the voice's latest tie gets the staff on which this note ends
            // it. Only the voice is compared, not the pitch.
            for (int k = m; k >= 0 && !found; --k) {
                auto& ties = dataAt(k, t).tieData;
                for (auto it = ties.rbegin(); it != ties.rend(); ++it)
                    if (it->voice == c.voice) {
                        it->staff = cross;
                        found = true;
                        break;
                    }
            }
            ExtendTie(t, c.voice, r.key, end, r.tie == TT::Tie_End);
            // The note is drawn, but it gets no events, no place in `added` and no count as a note
            // to be fingered.
            notes.push_back(std::move(note));
            continue;
        }

        if (t == 0) ++midiPowerCuontR;
        else if (t == 1) ++midiPowerCuontL;
        // Key plus the octave shift in force at this x. The track's own transposition goes into
        // the event only, not into the written note.
        const int pitch = r.key + octaveShiftAt(m, t, x);
        if (!staff) RewriteAccidental(note, pitch, accidentalNoteTemp);

        MidEvent on;
        on.eventType = 144;
        on.startTime = start;
        on.endTime = end;
        on.vaule1 = FoldPitch(pitchShift.at(static_cast<std::size_t>(t)) + pitch);
        on.vaule2 = ClampMidi(r.velocity);
        on.voice = c.voice;
        on.x = staff ? note.noteX : x;
        on.y = staff ? note.noteY : centre;
        on.chordOffset = staff ? seconds.ChordOffset() : 0;
        // Counts the container's notes, tied ones included: a new note beside a tied one is still
        // in a chord.
        on.inChord = c.notes.size() != 1;
        if (!staff) {
            note.startTime = start;
            note.noteVoice = c.voice;
        }

        PlaceNoteOn(on);

        // Head 9 puts the note in the right hand and head 8 in the left, whatever the track;
        // otherwise track 0 is the right hand. The note-off keeps the written track.
        const bool right = r.head == 9 || (r.head != 8 && t == 0);
        on.track = right ? 0 : 1;
        std::vector<MidEvent>& hand = right ? RightNoteOnList : LeftNoteOnList;
        if (!Repeated(hand, on, barTicks)) {
            MidEvent off;
            off.eventType = 128;
            // A tie start sounds 240 past its own end until a note continues it (ExtendTie).
            off.startTime = r.tie == TT::Tie_Start ? CheckedInt(end + 240LL, "note end tick") : end;
            // The negated start lets FinishChord find the written start again from the note-off
            // alone.
            off.endTime = -start;
            off.track = t;
            off.vaule1 = on.vaule1;
            off.vaule2 = ClampMidi(r.offVelocity);
            hand.push_back(std::move(on));
            // BdatStep compares this count with the measure's fingering digits.
            ++measNoteOnCount;
            midiEvList.push_back(std::move(off));
            added.push_back({right, hand.size() - 1, midiEvList.size() - 1, r.key, c.voice,
                             r.tie == TT::Tie_Start});
        }
        notes.push_back(std::move(note));
    }
    FinishChord(notes, c, m, t, x, tick, centre, added);
}

// A rest makes no events. It is stored as a chord of one entry with isNote false.
void FullScoreReader::ReadRest(const ContainerRecord& c, int m, int t, float x) {
    Note rest;
    rest.isNote = false;
    rest.noteIsGrace = c.grace;
    rest.noteType = static_cast<OveEnum::NoteType>(c.noteType);
    rest.noteDot = c.dots;
    rest.noteX = x;
    rest.noteKey = noteKey;
    rest.noteClef = noteClef;
    if (variant_.staffNotation) {
        // restLine counts half line spaces from the staff centre, so a value of 2 moves the rest
        // by one whole LineSpace.
        rest.noteY = staffCentre(t) + static_cast<float>((c.restLine * LineSpace) / 2);
    } else {
        rest.noteY = staffCentre(t);
        AddUnderlines(c, m, t, x, rest.noteY);
    }
    // Rests are never merged with, nor into, another voice.
    if (!(c.voiceByte & 0x08)) dataAt(m, t).noteData.push_back({rest});
}

// Applies the articulations, then stores the chord. The order of steps matters: staccato and
// arpeggio move the events first, the note-offs are then checked against the moved note-ons, and
// sorting the hand lists comes last because it makes the indexes in `added` stale.
void FullScoreReader::FinishChord(std::vector<Note>& notes, const ContainerRecord& c, int m, int t, float x, int tick,
                              float lastCentre, std::vector<AddedNote>& added) {
    ContainerMarks marks;
    if (c.hasArticulations) {
        if (notes.empty()) throw OveError("a container without notes carries articulations");
        marks = parseArticulation(c, x, notes.front().noteY, notes.back().noteY, t, m);
    }
    const bool staccato = marks.staccato;
    const int spread = marks.spread;

    auto onOf = [this](const AddedNote& a) -> MidEvent& {
        return (a.right ? RightNoteOnList : LeftNoteOnList)[a.onIndex];
    };
    // endTime holds the negated start, so a start of 480 gives 30 + 480 = 510: a staccato note
    // lasts 30 ticks, whatever its written length.
    if (staccato)
        for (const AddedNote& a : added)
            midiEvList[a.offIndex].startTime = CheckedInt(30LL - midiEvList[a.offIndex].endTime, "note end tick");
    if (c.notes.size() > 1 && spread != 0 && !added.empty()) {
        // The note-ons this container added, lowest pitch first, start later or earlier step by step.
        std::vector<std::size_t> order(added.size());
        // Sorts indexes, not events, so that the indexes in `added` stay valid for the steps
        // below.
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return onOf(added[a]).vaule1 < onOf(added[b]).vaule1; });
        const long long n = static_cast<long long>(added.size());
        for (std::size_t k = 0; k < order.size(); ++k) {
            MidEvent& on = onOf(added[order[k]]);
            // With a spread of -120 and three notes the starts move by 0, 20 and 40 ticks. A
            // positive spread moves them earlier, and the max stops them at tick 0.
            const long long shifted = on.startTime - (static_cast<long long>(k) * spread / n) / 2;
            on.startTime = CheckedInt(std::max(0LL, shifted), "note start tick");
        }
    }
    for (const AddedNote& a : added) {
        MidEvent& off = midiEvList[a.offIndex];
        const int onStart = onOf(a).startTime;
        // Keeps each note at least one tick long. A staccato end at start + 30 with an arpeggio
        // delay of 40 becomes start + 41.
        if (off.startTime <= onStart) off.startTime = CheckedInt(onStart + 1LL, "note end tick");
        // A staccato note is not entered, so a continuation cannot lengthen it again.
        if (a.tieStart && !staccato) pendingTies_.push_back({t, a.voice, a.key, a.offIndex, onStart});
    }
    // Each hand keeps the note-ons of a chord in pitch order, as the arpeggio plays them.
    for (bool right : {true, false}) {
        std::vector<MidEvent>& hand = right ? RightNoteOnList : LeftNoteOnList;
        // This container's note-ons were appended last, so they are the final `count` entries of
        // the hand's list.
        const auto count = std::count_if(added.begin(), added.end(), [right](const AddedNote& a) { return a.right == right; });
        if (spread != 0 && count > 1)
            std::stable_sort(hand.end() - count, hand.end(),
                             [](const MidEvent& a, const MidEvent& b) { return a.vaule1 < b.vaule1; });
    }

    if (variant_.staffNotation) {
        dataAt(m, t).noteData.push_back(std::move(notes));
        return;
    }
    // A numbered chord stands 40 apart, lowest pitch on the staff centre.
    // Insertion, stable: a chord has a few notes.
    for (auto it = notes.begin(); it != notes.end(); ++it)
        std::rotate(std::upper_bound(notes.begin(), it, *it, [](const Note& a, const Note& b) { return a.noteMid < b.noteMid; }),
                    it, it + 1);
    // With a centre of 300 the notes stand at 300, 340 and 380.
    for (std::size_t k = 0; k < notes.size(); ++k) notes[k].noteY = lastCentre + 40.0f * static_cast<float>(k);
    if (c.noteType >= 4 && !c.beamed) {
        if (notes.empty()) throw OveError("a container without notes needs underlines");
        AddUnderlines(c, m, t, notes.front().noteX, lastCentre);
    }
    StoreChord(std::move(notes), m, t, tick, c.voice);
}

void FullScoreReader::AddUnderlines(const ContainerRecord& c, int m, int t, float x, float centre) {
    if (c.noteType < 4 || c.beamed) return;
    // Type 4 has one underline, 5 two, 6 three, up to six for type 9; types above 9 get one.
    const int count = c.noteType >= 5 && c.noteType <= 9 ? c.noteType - 3 : 1;
    std::vector<Beam> lines(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        Beam& b = lines[static_cast<std::size_t>(k)];
        b.x1 = b.x2 = x;
        // With a centre of 300 the underlines lie at 285, 280, 275 and so on downwards.
        b.y1 = b.y2 = centre - 15.0f - 5.0f * static_cast<float>(k);
    }
    dataAt(m, t).beamData.push_back(std::move(lines));
    // Numbered readers keep one flag for each array in beamData, in the same order: true here,
    // false from parseBeam. Adding to one without the other would make IsUnderline answer for the
    // wrong array.
    underlinesOf(m, t).push_back(true);
}

// Stores a numbered chord, or joins it to one that another voice began at the same tick. stored_
// holds indexes into this measure's noteData, which is why BdatStep empties it for each measure
// record.
void FullScoreReader::StoreChord(std::vector<Note> notes, int m, int t, int tick, int voice) {
    auto& noteData = dataAt(m, t).noteData;
    if (!notes.empty()) {
        for (const StoredChord& s : stored_) {
            if (s.tick != tick || s.voice == voice) continue;
            // Another voice at the same start joins that chord, stacked above it.
            std::vector<Note>& chord = noteData[s.index];
            const float top = chord.back().noteY;
            for (std::size_t i = 0; i < notes.size(); ++i) {
                notes[i].noteY = top + 40.0f * static_cast<float>(i + 1);
                // The higher type is the shorter value, and both sides take it: a type 5 note
                // joining a type 3 chord turns the chord's first note into type 5.
                const auto shorter = std::max(notes[i].noteType, chord.front().noteType);
                notes[i].noteType = shorter;
                chord.front().noteType = shorter;
            }
            // The joined notes get no entry of their own, so a further voice finds the same chord
            // and stacks above its new top.
            chord.insert(chord.end(), notes.begin(), notes.end());
            return;
        }
        // Taken before the push below, the size is the index the chord will have.
        stored_.push_back({noteData.size(), tick, voice});
    }
    noteData.push_back(std::move(notes));
}

// Moves the waiting note-off to the end of the continuation. A tie start ending at 460 waits at
// 700; a continuation ending at 940 sets it to 940. The entry stays until the chain ends, and
// without a match nothing changes.
void FullScoreReader::ExtendTie(int t, int voice, int key, int endTick, bool chainEnds) {
    for (auto it = pendingTies_.begin(); it != pendingTies_.end(); ++it) {
        if (it->track != t || it->voice != voice || it->key != key) continue;
        midiEvList[it->offIndex].startTime = CheckedInt(std::max<long long>(endTick, it->onStart + 1LL), "note end tick");
        // The erase invalidates the iterator, so the loop must not go on after it.
        if (chainEnds) pendingTies_.erase(it);
        return;
    }
}

bool FullScoreReader::IsUnderline(int m, int t, std::size_t array) const {
    const auto at = static_cast<std::size_t>(MeasureOrdinal(m));
    // A negative ordinal becomes a huge unsigned number and fails the first test as well.
    if (at >= underlines_.size() || t < 0 || t > 1) return false;
    const auto& flags = underlines_[at][static_cast<std::size_t>(t)];
    return array < flags.size() && flags[array];
}

std::vector<bool>& FullScoreReader::underlinesOf(int m, int t) {
    // One entry for each measure that has underlines or beams, up to the last.
    const int ordinal = MeasureOrdinal(m);
    if (ordinal < 0 || t < 0 || t > 1) throw OveError("underlines of no measure");
    const auto at = static_cast<std::size_t>(ordinal);
    // Growing may move the entries, so a reference from an earlier call must not be kept.
    if (at >= underlines_.size()) underlines_.resize(at + 1);
    return underlines_[at][static_cast<std::size_t>(t)];
}

}  // namespace Overture
