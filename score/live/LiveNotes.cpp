// Note and rest containers of the live reader: the note-on lists, the strum chords of track 0 and
// the pitch order of arpeggios.
#include "score/live/GuitarOveParse.h"

#include <algorithm>

#include "score/read/NoteRules.h"

namespace Overture {

// Sorts the last noteCount events by rising vaule1, so 64, 60, 67 becomes 60, 64, 67. Fields are
// swapped one by one: start and end times travel with their pitch, while fields not listed, such
// as chord, stay in their slot.
void GuitarOveParse::ArpeggioTick(std::vector<MidEvent>& midiEv, int noteCount, int) {
    // A negative count becomes 0 and one larger than the list covers all of it, so the subtraction
    // below cannot wrap. Ten events and a count of 3 sort indexes 7 to 9.
    const std::size_t n = std::min(midiEv.size(), static_cast<std::size_t>(noteCount > 0 ? noteCount : 0));
    const std::size_t first = midiEv.size() - n;
    for (std::size_t i = first; i < midiEv.size(); ++i) {
        for (std::size_t j = i + 1; j < midiEv.size(); ++j) {
            MidEvent& a = midiEv[i];
            MidEvent& b = midiEv[j];
            if (b.vaule1 >= a.vaule1) continue;
            std::swap(a.eventType, b.eventType);
            std::swap(a.startTime, b.startTime);
            std::swap(a.endTime, b.endTime);
            std::swap(a.track, b.track);
            std::swap(a.vaule1, b.vaule1);
            std::swap(a.vaule2, b.vaule2);
            std::swap(a.finger, b.finger);
            std::swap(a.lyricFinger, b.lyricFinger);
            std::swap(a.inChord, b.inChord);
            std::swap(a.x, b.x);
            std::swap(a.y, b.y);
            std::swap(a.chordOffset, b.chordOffset);
            std::swap(a.screenNO, b.screenNO);
        }
    }
}

// Turns one container into notes for the model and events for the play list. It takes the pending
// texts, builds either a rest or the notes of a chord, then orders the events just added for a
// strum or an arpeggio. BdatStep relies on the measHaveNote it sets, and loadStream resets the
// screenI it advances.
void GuitarOveParse::parseNoteRest(const ByteView& tmp, std::uint8_t type, int measureIndex, int truckIndex) {
    const ContainerRecord c = DecodeContainer(tmp, type);
    const int m = measureIndex;
    const int t = truckIndex;
    const float x = NoteDataOffset(m, c.xOffset);
    const auto noteType = static_cast<OveEnum::NoteType>(c.noteType);

    // The control text becomes an event ahead of the container's own events, in RightNoteOnList
    // whatever the track is. Clearing it afterwards keeps the next container from repeating it.
    if (!kongzhi.empty()) {
        MidEvent control;
        control.noteType = noteType;
        control.chord = kongzhi;
        control.vaule1 = 0;
        control.page = -1;
        RightNoteOnList.push_back(control);
        kongzhi.clear();
    }
    measHaveNote = true;
    ++noteIndex;

    // The model holds tracks 0 and 1 only; containers of other tracks add nothing.
    if (t < 0 || t >= 2 || t >= static_cast<int>(measAt(m).measBdatData.size())) {
        // The chord text belonged to this container, so it is dropped with it and cannot attach to
        // a later one.
        hexian.clear();
        return;
    }
    MeasBdatData& data = dataAt(m, t);
    std::vector<MidEvent>& target = t == 0 ? RightNoteOnList : LeftNoteOnList;

    std::vector<Note> notes;
    int head = 0;
    int spread = 0;
    const std::size_t n = c.notes.size();

    // A rest also enters the event list, with vaule1 0, so a chord name written over a rest is
    // kept.
    if (c.isRest) {
        Note rest;
        rest.isNote = false;
        rest.noteIsGrace = c.grace;
        rest.noteType = noteType;
        rest.noteDot = c.dots;
        rest.noteX = x;
        rest.noteY = staffCenter + static_cast<float>((LineSpace * c.restLine) / 2) - static_cast<float>(trackShift() * t);
        rest.noteKey = noteKey;
        rest.noteClef = noteClef;
        notes.push_back(rest);
        MidEvent e;
        e.noteType = noteType;
        e.chord = hexian;
        e.vaule1 = 0;
        e.measureIndex = m;
        // A dotted rest keeps its dot, so the melody after it stays in time.
        e.dot = c.dots;
        e.finger = -1;
        target.push_back(e);
    } else {
        // The head of the last note stands for the whole chord and decides the strum order further
        // down.
        head = c.notes.empty() ? 0 : c.notes.back().head;
        const Stem stem = c.beamed ? BeamStem(c, m, t, x) : Stem{false, PlainStem(c)};

        const int tick = CurrentTickCount(c.tick, m);
        int cross = 0;
        ChordSeconds seconds(c.stemUp);
        for (std::size_t i = 0; i < n; ++i) {
            const NoteRecord& r = c.notes[i];
            Note note = ContainerNote(c, r, stem, t, cross);
            const int length = NominalLength(r.length, c.noteType);
            note.noteX = x + static_cast<float>(seconds.Next(r.line));

            const int pitch = r.key + octaveShiftAt(m, t, x);

            MidEvent e;
            e.eventType = 144;
            // Grace notes before the first beat start with it: no event before tick 0.
            const long long start = std::max(0LL, static_cast<long long>(tick) + r.startOffset);
            // The start is limited to 0 before the end is derived from it, so the length survives:
            // tick 0 with offset -30 and length 480 gives 0 to 460. The end lies 20 before the
            // full length.
            e.startTime = CheckedInt(start, "note start tick");
            e.endTime = CheckedInt(start + length - 20, "note end tick");
            // pitchShift is indexed by track, so a track that no TRAK record described must be
            // refused before the lookup.
            if (t >= static_cast<int>(pitchShift.size())) throw OveError("track " + std::to_string(t) + " has no TRAK record");
            e.vaule1 = pitch + pitchShift[static_cast<std::size_t>(t)];
            e.vaule2 = r.velocity;
            e.track = t;
            e.voice = c.voice;
            e.noteType = noteType;
            e.dot = c.dots;
            e.tie = r.tie;
            e.noteHeadType = static_cast<OveEnum::NoteHeadType>(r.head);
            e.measureIndex = m;
            e.chord = hexian;
            e.x = note.noteX;
            e.y = note.noteY;
            e.inChord = n != 1;
            e.chordOffset = seconds.ChordOffset();
            // The six even positions follow 3 - line / 2: -6 gives 6, 0 gives 3, 4 gives 1. Any
            // other position gets -1.
            switch (r.line) {
            case -6: e.noteInLine = 6; break;
            case -4: e.noteInLine = 5; break;
            case -2: e.noteInLine = 4; break;
            case 0: e.noteInLine = 3; break;
            case 2: e.noteInLine = 2; break;
            case 4: e.noteInLine = 1; break;
            default: e.noteInLine = -1; break;
            }

            // screenI carries over from one container to the next, which relies on notes arriving
            // from left to right. A note past the right bound moves it on by one screen, and the
            // check comes before the lookup because an earlier note may have moved it past the
            // last.
            if (screenI < 0 || screenI >= static_cast<int>(oneScreenLine.size()))
                throw OveError("note outside the laid-out screens");
            const auto& screen = oneScreenLine[static_cast<std::size_t>(screenI)];
            if (screen[0] < note.noteX && note.noteX < screen[1]) {
                e.screenNO = screenI;
            } else if (note.noteX > screen[1]) {
                ++screenI;
                e.screenNO = screenI;
            }

            // A repeated note is left out of the event list and of measNoteOnCount, but it still
            // joins the notes to be drawn.
            const bool repeated = Repeated(target, e, measAt(m).measBarTickCount);
            if (!repeated) {
                target.push_back(e);
                ++measNoteOnCount;
            }
            notes.push_back(note);
        }

        // This has to follow the note loop, since the articulations need the heights of the first
        // and last note.
        if (c.hasArticulations)
            spread = parseArticulation(c, x, notes.empty() ? 0 : notes.front().noteY,
                                       notes.empty() ? 0 : notes.back().noteY, t, m).spread;
    }

    // Cleared after the loop, so that each note of the chord received the same name.
    hexian.clear();

    if (t == 0 && (head == 8 || head == 10) && n > 0) {
        const std::size_t w = std::min(n, RightNoteOnList.size());
        const std::size_t first = RightNoteOnList.size() - w;
        for (std::size_t e = first; e < RightNoteOnList.size(); ++e) {
            for (std::size_t f = e + 1; f < RightNoteOnList.size(); ++f) {
                const int a = RightNoteOnList[e].noteInLine;
                const int b = RightNoteOnList[f].noteInLine;
                if (head == 10 ? b < a : b > a) std::swap(RightNoteOnList[e], RightNoteOnList[f]);
            }
        }
        // The name is shown once per strum, so it stays on whichever event the sort put first;
        // blanking before the sort could leave it in the middle.
        for (std::size_t e = first + 1; e < RightNoteOnList.size(); ++e) RightNoteOnList[e].chord = "";
    }

    // Runs after the strum sort, so for a chord with both, the pitch order is the final one.
    if (n >= 2 && spread != 0) ArpeggioTick(target, static_cast<int>(n), spread);

    // A rest with this bit set keeps its event in the play list but adds nothing to the drawn
    // data.
    if (c.isRest && (c.voiceByte & 0x08)) return;
    data.noteData.push_back(std::move(notes));
}

}  // namespace Overture
