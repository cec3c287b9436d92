// The score elements every reader reads alike: clef, hairpin, dynamics, decorator, key, octave
// shift, tie, MIDI controller, and the clef of a note written on the other staff.
#include "score/read/OveReaderState.h"

#include <algorithm>

#include "score/read/NoteRules.h"

namespace Overture {

// The clef also stays in `noteClef`, which `ContainerNote` gives to the notes read after it, so
// elements must come in score order.
void OveReaderState::parseClef(const ByteView& tmp, int truckIndex, int measureIndex) {
    const ClefRecord r = DecodeClef(tmp);
    noteClef = r.clef;
    Clef c;
    c.clefXOffset = NoteDataOffset(measureIndex, r.xOffset);
    c.clefType = r.clef;
    dataAt(measureIndex, truckIndex).clefData.push_back(c);
}

void OveReaderState::parseWedge(const ByteView& tmp, int truckIndex, int measureIndex) {
    const WedgeRecord r = DecodeWedge(tmp);
    Wedge w;
    w.wedgeType = r.type;
    w.wedgeHeight = r.height;
    w.shartX = NoteDataOffset(measureIndex, r.startX);
    // The record counts measures from this one; `SpanEndMeasure` turns that into an index, and the
    // end is placed with the end measure's own scale.
    const int endMeasure = SpanEndMeasure(measureIndex, r.endMeasure);
    w.endX = NoteDataOffset(endMeasure, r.endX);
    // An end left of the start is moved to the right edge of the end measure, offset 1024, so a
    // hairpin never runs backwards because of its own end offset.
    if (w.endX < w.shartX) w.endX = NoteDataOffset(endMeasure, 1024);
    w.wedgeY = markHeight(truckIndex, r.yOffset);
    dataAt(measureIndex, truckIndex).wedgeData.push_back(w);
}

void OveReaderState::parseDynamics(const ByteView& tmp, int truckIndex, int measureIndex) {
    const DynamicsRecord r = DecodeDynamics(tmp);
    Dynamics d;
    d.dynamicsType = r.type;
    d.dynamicsX = NoteDataOffset(measureIndex, r.xOffset);
    d.dynamicsY = markHeight(truckIndex, r.yOffset);
    dataAt(measureIndex, truckIndex).dynamicsData.push_back(d);
}

void OveReaderState::parseDecorators(const ByteView& tmp, int truckIndex, int measureIndex) {
    const DecoratorRecord r = DecodeDecorator(tmp);
    Articulation a;
    a.articulation = GetArticulationType(r.code);
    a.artX = NoteDataOffset(measureIndex, r.xOffset);
    // `articulationData` holds groups of marks. A decorator stands alone, so it goes in as a group
    // of one.
    dataAt(measureIndex, truckIndex).articulationData.push_back({a});
    // A pedal mark is also heard: it adds a MIDI control change (176) for the sustain pedal,
    // controller 64, with the value from the record.
    if (a.articulation == OveEnum::ArticulationType::Articulation_Pedal_Down ||
        a.articulation == OveEnum::ArticulationType::Articulation_Pedal_Up) {
        MidEvent e;
        e.eventType = 176;
        e.startTime = CurrentTickCount(r.tick, measureIndex);
        e.vaule1 = 64;
        e.vaule2 = ClampMidi(r.value);
        midiEvList.push_back(e);
    }
}

// `noteKey` holds the key in force and is compared before it is replaced. Going from -3 to 0
// stores -13, from which `MeasOffset` still reserves room for three signs; an unchanged key stores
// 1000, or k + 1000 with `markUnchanged`, and reserves none.
void OveReaderState::parseKey(const ByteView& tmp, int truckIndex, int measureIndex) {
    const int k = DecodeKeyElement(tmp);
    Meas& meas = measAt(measureIndex);
    if (measureIndex == 0) meas.key = markUnchanged ? k + 1000 : k;
    // A change to C stores the cancelled key, 10 away from it.
    else if (k == 0 && noteKey != 0) meas.key = noteKey > 0 ? noteKey + 10 : noteKey - 10;
    else if (k == noteKey) meas.key = markUnchanged ? k + 1000 : 1000;
    else meas.key = k;
    noteKey = k;
    // The offset is shared by all tracks of the measure, so only track 0 adds to it; otherwise
    // each staff would widen the space again.
    if (truckIndex == 0) meas.measTempiKeyOffset += MeasOffset(meas.key, 1000);
}

void OveReaderState::parseOctaveShift(const ByteView& tmp, int truckIndex, int measureIndex) {
    const OctaveRecord r = DecodeOctaveShift(tmp);
    const Meas& meas = measAt(measureIndex);
    Octave o;
    int semitones = 0;
    // Returns the position and fills `semitones` through the reference.
    o.octaveShiftPosition = extractOctave(r.code, semitones);
    o.vaule = semitones;
    o.startX = NoteDataOffset(measureIndex, r.startX);
    o.endX = NoteDataOffset(measureIndex, r.endX);
    // The same sum as in `octaveShiftAt`, which recognises a span from the left edge by comparing
    // for equality. Change both together.
    const float left = meas.measStartX + MyOffset;
    const float right = left + meas.measLength;
    using P = OveEnum::OctaveShiftPosition;
    // A shift that goes on past this measure is stretched to its edge: a start runs to the right
    // edge, a stop begins at the left, a continuation fills the measure. Only a shift that both
    // stops and starts here keeps its two read offsets.
    switch (o.octaveShiftPosition) {
    case P::OctavePosition_Start: o.endX = right; break;
    case P::OctavePosition_Continue: o.startX = left; o.endX = right; break;
    case P::OctavePosition_Stop: o.startX = left; break;
    case P::OctavePosition_Stop_Start: break;
    }
    o.voice = r.voice;
    o.startTick = r.startTick;
    o.endTick = r.endTick;
    o.posY = markHeight(truckIndex, r.yOffset);
    dataAt(measureIndex, truckIndex).octaveData.push_back(o);
}

// Returns false only for a type it does not know, so the caller can try its own; types read and
// dropped count as handled.
bool OveReaderState::ReadCommonElement(const OveElement& e, int truckIndex, int measureIndex) {
    switch (e.type) {
    case 18: parseClef(e.body, truckIndex, measureIndex); break;
    case 19: parseWedge(e.body, truckIndex, measureIndex); break;
    case 20: parseDynamics(e.body, truckIndex, measureIndex); break;
    case 22: parseDecorators(e.body, truckIndex, measureIndex); break;
    case 23: parseKey(e.body, truckIndex, measureIndex); break;
    case 24: parseLyric(e.body, truckIndex, measureIndex); break;
    case 25: parseOctaveShift(e.body, truckIndex, measureIndex); break;
    case 30: parseTie(e.body, truckIndex, measureIndex); break;
    // This one takes the measure before the track, unlike its neighbours; both are int, so a swap
    // would compile.
    case 171: parseMidiController(e.body, measureIndex, truckIndex); break;
    // Program change, channel pressure and pitch wheel are read and dropped.
    case 172: e.body.u8(2); e.body.u16(3); e.body.u8(6); break;
    case 173: e.body.u16(3); e.body.u8(6); break;
    case 174: e.body.u16(3); e.body.u16(5); break;
    default: return false;
    }
    return true;
}

// Adds one group per container, even an empty one. Staccato and spread go back to the caller, as
// they concern the notes and not only the drawn marks.
OveReaderState::ContainerMarks OveReaderState::parseArticulation(const ContainerRecord& c, float xPosition, float y1,
                                                                 float y2, int truckIndex, int measureIndex) {
    ContainerMarks result;
    std::vector<Articulation> marks;
    for (const ArticulationRecord& a : c.articulations) {
        const auto code = static_cast<OveEnum::ArticulationType>(a.code);
        // Read before the duplicate test, so a repeated spread mark still sets `spread` and the
        // last one counts.
        if (a.code == 23 || a.code == 24) result.staccato = true;
        if (a.code == 30) result.spread = a.spread;
        // Of several marks with the same code the first is kept, with its own side above or below.
        if (std::any_of(marks.begin(), marks.end(), [code](const Articulation& m) { return m.articulation == code; }))
            continue;
        Articulation mark;
        mark.articulation = code;
        mark.artUp = a.above;
        mark.artX = xPosition;
        mark.artY1 = y1;
        mark.artY2 = y2;
        marks.push_back(mark);
    }
    dataAt(measureIndex, truckIndex).articulationData.push_back(std::move(marks));
    return result;
}

// Looks only at the span read last in this measure and track, so it has to be asked while the
// elements are being read. Without a span, or outside it, the shift is 0.
int OveReaderState::octaveShiftAt(int measureIndex, int truckIndex, float x) {
    const auto& spans = dataAt(measureIndex, truckIndex).octaveData;
    if (spans.empty()) return 0;
    const Octave& o = spans.back();
    const Meas& meas = measAt(measureIndex);
    // A span from the measure's left edge has no lower limit, so a note placed further left still
    // belongs to it.
    const bool inside = (x >= o.startX || o.startX == meas.measStartX + MyOffset) && x <= o.endX;
    return inside ? o.vaule : 0;
}

void OveReaderState::parseTie(const ByteView& tmp, int truckIndex, int measureIndex) {
    const TieRecord r = DecodeTie(tmp);
    Tie tie;
    // Both ends are drawn in by 5, which makes the tie 10 shorter than the distance between its
    // offsets.
    tie.xbegin = NoteDataOffset(measureIndex, r.startX) + 5;
    // The end of a tie across measures is placed with this measure's scale, 1088 units a measure.
    const long long endOffset = r.endMeasure >= 1 ? r.endX + 1088LL * r.endMeasure : r.endX;
    tie.xEnd = NoteDataOffset(measureIndex, CheckedInt(endOffset, "tie end")) - 5;
    tie.leftXoffset = r.leftXoffset;
    tie.leftYoffset = r.leftYoffset;
    tie.rightXoffset = r.rightXoffset;
    tie.rightYoffset = r.rightYoffset;
    tie.leftLine = r.leftLine;
    tie.rightLine = r.rightLine;
    tie.height = r.height;
    dataAt(measureIndex, truckIndex).tieData.push_back(tie);
}

// The event goes into the list common to all tracks, so the track argument is left unnamed.
void OveReaderState::parseMidiController(const ByteView& tmp, int measureIndex, int) {
    const ControllerRecord r = DecodeController(tmp);
    MidEvent e;
    e.eventType = 176;
    e.startTime = CurrentTickCount(r.tick, measureIndex);
    e.vaule1 = ClampMidi(r.controller);
    e.vaule2 = ClampMidi(r.value);
    midiEvList.push_back(e);
}

OveEnum::ClefType OveReaderState::GetKuaHangClef(int line, int noteNo) {
    // The white key `line` diatonic steps from B4 (71) at line 0.
    int natural = 0;
    if (line >= -41 && line <= 33) {
        static const int steps[7] = {0, 2, 4, 5, 7, 9, 11};
        const int white = line + 41;
        natural = (white / 7) * 12 + steps[white % 7];
    }
    const int diff = noteNo - natural;
    return (diff > 3 || diff < -3) ? OveEnum::ClefType::Clef_Bass : OveEnum::ClefType::Clef_Treble;
}

}  // namespace Overture
