// A container's note as every reader places it.
#include "score/read/NoteRules.h"
#include "score/read/OveReaderState.h"

namespace Overture {

// `cross` is read and written: a nibble other than 1 or 7 leaves the caller's value, so a crossing
// lasts for the following notes until it is changed.
Note OveReaderState::ContainerNote(const ContainerRecord& c, const NoteRecord& r, const Stem& stem, int truckIndex,
                                   int& cross, bool followCross) const {
    if (r.staffNibble == 1) cross = -1;
    else if (r.staffNibble == 7) cross = 1;
    Note note;
    note.noteIsGrace = c.grace;
    note.noteType = static_cast<OveEnum::NoteType>(c.noteType);
    note.noteDot = c.dots;
    note.noteInBeam = stem.inBeam;
    note.noteStemUp = c.stemUp;
    note.noteStemY = stem.y;
    note.isNote = true;
    note.noteKey = noteKey;
    note.noteAccidental = AccidentalOf(r.accidentalByte);
    // On the other staff the track's clef does not apply, so the clef is worked out from line and
    // key.
    note.noteClef = cross != 0 ? GetKuaHangClef(r.line, r.key) : noteClef;
    note.noteInLine = r.line;
    // The staff above a track is the one of the track before it.
    const float centre = staffCentre(followCross ? truckIndex - cross : truckIndex);
    // One line step is half a line space.
    note.noteY = centre + static_cast<float>((LineSpace * r.line) / 2);
    note.noteStaffCenter = centre;
    return note;
}

// Offset 512 lies a little right of the middle of the note space, (512 + 64) / 1088 or about 53
// percent. The rest counts as a note in `noteIndex` and `measHaveNote`.
void OveReaderState::AddWholeRest(int m, int t) {
    ++noteIndex;
    Note rest;
    rest.isNote = false;
    rest.noteType = OveEnum::NoteType::Note_Whole;
    rest.noteX = NoteDataOffset(m, 512);
    rest.noteY = staffCentre(t) + static_cast<float>(LineSpace / 2);
    dataAt(m, t).noteData.push_back({rest});
    measHaveNote = true;
}

// Passes on the values `parseCond` stored, so an unchanged signature arrives with its 1000 mark.
void OveReaderState::AddTimeSignature(std::uint8_t code, int startTime, int voice, const Meas& meas, bool firstMeasure) {
    MidEvent e;
    e.eventType = code;
    e.vaule1 = meas.numerator;
    e.vaule2 = meas.denominator;
    e.voice = voice;
    e.startTime = startTime;
    midiEvList.push_back(e);
    // `measStart.track` is left alone here, since `parseCond` keeps the first tempo in it.
    if (firstMeasure) {
        measStart.eventType = e.eventType;
        measStart.vaule1 = e.vaule1;
        measStart.vaule2 = e.vaule2;
        measStart.startTime = e.startTime;
    }
}

}  // namespace Overture
