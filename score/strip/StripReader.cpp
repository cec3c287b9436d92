// The walk of the full-score strip readers, and their load from bytes to the hand-off.
#include "score/strip/StripReader.h"

#include <string>

#include "engine/Application.h"
#include "score/pipeline/EventPasses.h"
#include "score/pipeline/Fingering.h"
#include "score/pipeline/HandOff.h"

namespace Overture {

namespace {

// Three lines a screen on screens more than twice as wide as high.
int LinesPerScreen(int width, int height) {
    return height != 0 && static_cast<float>(width) / static_cast<float>(height) > 2.0f ? 3 : 2;
}

ReaderVariant StripLayout(const StripReader::StripVariant& variant) {
    ReaderVariant v;
    v.staffSpace = 70;
    v.MyOffset = variant.MyOffset;
    v.oneScreenLineCount = LinesPerScreen(engine::Screen::width, engine::Screen::height);
    v.zeroWidthLineFails = false;
    v.tempoAsMetaEvent = true;
    return v;
}

}  // namespace

StripReader::StripReader(const StripVariant& variant) : OveReaderState(StripLayout(variant)), variant_(variant) {
    screenWidth = engine::Screen::width;
    screenHeight = engine::Screen::height;
}

bool StripReader::Load(const std::vector<std::uint8_t>& oveByte, bool fingering, const std::function<void()>& draw) {
    lastError.clear();
    try {
        staffCenter = static_cast<float>(staffSpace / 2 + (screenHeight * 3) / 4);
        loadStream(oveByte);
        if (fingering) {
            if (!NoteFingerOK) {
                lastError = "the fingering does not match the notes";
                return false;
            }
            MidiAddFinger(RightNoteOnList, lyricRightData, 0);
            MidiAddFinger(LeftNoteOnList, lyricLeftData, 1);
        }
        MidiPower();
        MergeEvents(midiEvList, RightNoteOnList, LeftNoteOnList, banzouEvList);
        FindRepeat();
        FindHnadIndex();
        Publish(fingering);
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

void StripReader::Publish(bool withHands) {
    PublishEvents(midiEvList, yueqi, midiPowerPercent, measStart, midiPowerCuontR, midiPowerCuontL);
    PublishStrip(lineData, oneScreenLine, trueLyric, staffCenter, staffSpace, LineSpace);
    if (withHands) PublishHands(RightHand, LeftHand, handData);
}

void StripReader::loadStream(const std::vector<std::uint8_t>& oveByte) {
    const ByteView file(oveByte, "file");
    BeginWalk(file.size());
    OveChunkWalker walker(file);
    OveChunk chunk;
    WalkPosition at;
    int conds = 0;
    std::size_t bdats = 0;
    bool laidOut = false;
    const auto& N = at.measures;
    while (walker.next(chunk)) {
        const std::string& tag = chunk.tag;
        if (ReadCommonChunk(chunk, file.size() - walker.pos(), at)) continue;
        if (tag == "COND") {
            if (++conds > N) throw OveError("more measure conditions than the " + std::to_string(N) + " measures counted");
            parseCond(chunk.body, at.measure);
            if (++at.measure == N) {
                if (measData.size() != static_cast<std::size_t>(N))
                    throw OveError("the score counts " + std::to_string(N) + " measures and has " +
                                   std::to_string(measData.size()));
                MeasPosXprocess();
                underlines_.assign(measData.size(), {});
                laidOut = true;
                at.measure = 0;
            }
        } else if (tag == "BDAT") {
            if (!laidOut) throw OveError("measure data before the measures are laid out");
            BdatStep(chunk.body, at.measure, at.track);
            ++bdats;
            if (++at.measure == N) {
                ++at.track;
                screenI = 0;
                at.measure = 0;
            }
        }
        // TRKL, PAGL, LINL: counts not used; other sized chunks skipped; bare tags step on.
    }
    if (measData.empty()) throw OveError("the score has no measures");
    if (!laidOut || measData.size() != static_cast<std::size_t>(N))
        throw OveError("the score counts " + std::to_string(N) + " measures, has " + std::to_string(measData.size()) +
                       " and conditions for " + std::to_string(conds));
    const std::size_t expected = static_cast<std::size_t>(N) * trakHead.size();
    if (bdats < expected)
        throw OveError("measure data for " + std::to_string(bdats) + " of " + std::to_string(expected) +
                       " measures of its tracks");
}

void StripReader::BdatStep(const ByteView& body, int m, int t) {
    BeginMeasureData(m, t);
    measHaveNote = false;
    stored_.clear();
    if (t < 2) {
        Meas& meas = measAt(m);
        meas.clef[static_cast<std::size_t>(t)] = noteClef;
        BdatParse(body, m, t);
        if (variant_.staffNotation && !measHaveNote) AddWholeRest(m, t);
        if (measNoteOnCount != measFingerCount) NoteFingerOK = false;
        if (t == 0) AddTimeSignature(251, meas.tickBegin - 1, m, meas, m == 0);
    } else {
        BdatParse(body, m, t);
    }
    measNoteOnCount = 0;
    measFingerCount = 0;
    accidentalNoteTemp.clear();
}

void StripReader::BdatParse(const ByteView& tmp, int measureIndex, int truckIndex) {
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

void StripReader::parseBeam(const ByteView& tmp, int truckIndex, int measureIndex) {
    if (variant_.staffNotation) {
        parseBeamByStaves(tmp, truckIndex, measureIndex);
    } else if (parseBeamOnStaff(tmp, truckIndex, measureIndex)) {
        underlinesOf(measureIndex, truckIndex).push_back(false);
    }
}

void StripReader::MidiPower() {
    midiPowerPercent = 80;
    if (RightNoteOnList.empty() || LeftNoteOnList.empty()) return;
    midiPowerCuontL -= Overture::MidiPower(RightNoteOnList, LeftNoteOnList);
}

void StripReader::FindRepeat() { Overture::FindRepeat(midiEvList); }

void StripReader::FindHnadIndex() { Overture::FindHnadIndex(RightHand, LeftHand, handData); }

void StripReader::ClearData() {
    RightNoteOnList.clear();
    lyricRightData.clear();
    LeftNoteOnList.clear();
    lyricLeftData.clear();
}

void StripReader::MidiAddFinger(std::vector<MidEvent>& midiEv, std::vector<Lyric>& lyricData, int truck) {
    Overture::MidiAddFinger(midiEv, lyricData, truck);
}

void StripReader::MidiBeginAddController() { midiEvList.push_back(SustainOffAtStart()); }

}  // namespace Overture
