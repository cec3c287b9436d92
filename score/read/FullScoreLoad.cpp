// The load of the full-score readers, from bytes to the hand-off, and the chunk of measure data.
#include "score/read/FullScoreReader.h"

#include "engine/Application.h"
#include "score/pipeline/EventPasses.h"
#include "score/pipeline/Fingering.h"
#include "score/pipeline/HandOff.h"

namespace Overture {

FullScoreReader::FullScoreReader(const ReaderVariant& layout, const Variant& variant)
    : OveReaderState(layout), variant_(variant) {}

// Runs the whole load and reports failure through the return value and lastError, not by an
// exception. The order of the passes is fixed: each one relies on the lists as the step before
// left them.
bool FullScoreReader::Load(const std::vector<std::uint8_t>& oveByte, bool fingering, const std::function<void()>& draw) {
    lastError.clear();
    try {
        loadStream(oveByte);
        if (fingering) {
            // BdatStep clears this flag when a measure's digits and note-ons differ in number.
            // This return does not pass the log call at the end.
            if (!NoteFingerOK) {
                lastError = "the fingering does not match the notes";
                return false;
            }
            MidiAddFinger(RightNoteOnList, lyricRightData, 0);
            MidiAddFinger(LeftNoteOnList, lyricLeftData, 1);
        }
        // Comes after the fingering, whose digits also count the left-hand notes removed here;
        // removing them first would shift the fingers of all later notes.
        MidiPower();
        MergeEvents(midiEvList, RightNoteOnList, LeftNoteOnList, banzouEvList);
        FindRepeat();
        FindHnadIndex();
        Publish(fingering);
        // An empty function means nothing to draw.
        if (draw) draw();
        ClearData();
        return true;
    } catch (const std::exception& e) {
        lastError = e.what();
    } catch (...) {
        lastError = "unknown error";
    }
    if (variant_.logFailures) engine::Debug::LogError("OVE score not loaded: " + lastError);
    return false;
}

void FullScoreReader::Publish(bool withHands) {
    PublishEvents(midiEvList, yueqi, midiPowerPercent, measStart, midiPowerCuontR, midiPowerCuontL);
    if (withHands) PublishHands(RightHand, LeftHand, handData);
}

// Reads one measure of one track. Tracks 0 and 1 are the two hands and go into the model; state
// that belongs to a single measure is reset around the parse.
void FullScoreReader::BdatStep(const ByteView& body, int m, int t, bool trackStarts) {
    BeginMeasureData(t, trackStarts);
    measHaveNote = false;
    stored_.clear();
    if (t < 2) {
        Meas& meas = measAt(m);
        meas.clef[static_cast<std::size_t>(t)] = noteClef;
        BdatParse(body, m, t);
        if (variant_.staffNotation && !measHaveNote) AddWholeRest(m, t);
        // One mismatch is enough to refuse the fingering for the whole score; a load without
        // fingering ignores the flag.
        if (measNoteOnCount != measFingerCount) NoteFingerOK = false;
        // Track 0 alone adds it, so a measure does not get one from each hand. The tick before the
        // measure sorts it ahead of the notes: 1919 for a measure at 1920.
        if (t == 0) AddTimeSignature(251, meas.tickBegin - 1, m, meas, trackStarts);
    } else {
        BdatParse(body, m, t);
    }
    measNoteOnCount = 0;
    measFingerCount = 0;
    // Otherwise the noted sharps and flats stay in force in the measures that follow.
    if (variant_.accidentalsPerMeasure) accidentalNoteTemp.clear();
}

void FullScoreReader::BdatParse(const ByteView& tmp, int measureIndex, int truckIndex) {
    // The elements begin after these two bytes, whose value is not used.
    tmp.u16(0);
    OveElementWalker walker(tmp, 2);
    OveElement e;
    while (walker.next(e)) {
        if (truckIndex >= 2) continue;
        if (e.type == 16) parseBeam(e.body, truckIndex, measureIndex);
        else if (e.type == 112 || e.type == 128 || e.type == 144) parseNoteRest(e.body, e.type, measureIndex, truckIndex);
        else ReadCommonElement(e, truckIndex, measureIndex);
    }
}

void FullScoreReader::parseBeam(const ByteView& tmp, int truckIndex, int measureIndex) {
    if (variant_.staffNotation) {
        parseBeamByStaves(tmp, truckIndex, measureIndex);
    } else if (parseBeamOnStaff(tmp, truckIndex, measureIndex)) {
        // Keeps the flags in step with beamData, where AddUnderlines enters true. Staff notation
        // adds no underlines and needs no flags.
        underlinesOf(measureIndex, truckIndex).push_back(false);
    }
}

void FullScoreReader::MidiPower() {
    midiPowerPercent = 80;
    if (RightNoteOnList.empty() || LeftNoteOnList.empty()) return;
    // The doubled notes were counted when read, so the left hand's count drops by those removed.
    midiPowerCuontL -= Overture::MidiPower(RightNoteOnList, LeftNoteOnList);
}

void FullScoreReader::FindRepeat() { Overture::FindRepeat(midiEvList, variant_.dsLink); }

void FullScoreReader::FindHnadIndex() { Overture::FindHnadIndex(RightHand, LeftHand, handData); }

// Empties only lists that Publish did not hand over. The published ones are shared, so clearing
// them here would empty the score on display.
void FullScoreReader::ClearData() {
    RightNoteOnList.clear();
    lyricRightData.clear();
    LeftNoteOnList.clear();
    lyricLeftData.clear();
}

void FullScoreReader::MidiAddFinger(std::vector<MidEvent>& midiEv, std::vector<Lyric>& lyricData, int truck) {
    Overture::MidiAddFinger(midiEv, lyricData, truck);
}

// In midiEvList it comes before the note-ons of tick 0, because MergeEvents puts this list first
// on equal ticks.
void FullScoreReader::MidiBeginAddController() { midiEvList.push_back(SustainOffAtStart()); }

}  // namespace Overture
