#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "score/MidEvent.h"
#include "score/OveEnum.h"
#include "score/ScoreModel.h"
#include "score/format/OveBytes.h"
#include "score/format/OveRecords.h"
#include "score/model/SharedList.h"

namespace Overture {

// The values in which the readers differ where they share code.
struct ReaderVariant {
    int staffSpace = 70;
    float MyOffset = 30;
    int oneScreenLineCount = 2;
    // A line whose bar lengths add up to 0: a load error, or its measures get their signature width only.
    bool zeroWidthLineFails = false;
    // Tempo elements as event 255 {81, bpm} (the full-score readers) or as event 81 {bpm} (the live reader).
    bool tempoAsMetaEvent = true;
};

// What every OVE reader reads into, and the readers they share: the chunk records (tracks, lines,
// measures, conditions, hands), the score elements other than containers, and the strip layout that
// places them. Each reader variant adds its own walk and containers on top. Every failure throws
// OveError.
class OveReaderState {
public:
    explicit OveReaderState(const ReaderVariant& variant);

    // Model and events.
    std::uint8_t version = 0;
    std::vector<TrakHead> trakHead;
    SharedList<Line> lineData;
    std::vector<Meas> measData;
    SharedList<MidEvent> midiEvList;  // all events but the note-ons while reading
    std::vector<MidEvent> RightNoteOnList;
    std::vector<MidEvent> LeftNoteOnList;
    MidEvent measStart;
    SharedList<int> yueqi;
    std::vector<int> pitchShift;
    SharedList<Hand> RightHand;
    SharedList<Hand> LeftHand;
    SharedList<HandData> handData;
    std::vector<Lyric> lyricRightData;
    std::vector<Lyric> lyricLeftData;
    SharedList<Geci> trueLyric;

    // Reading state.
    int tracksCount = 2;
    int pageCount = 0;
    long long lastMeasTick = 0;
    int lastNumerator = 0;
    int lastKey = 0;
    bool repeatJump = false;
    OveEnum::ClefType noteClef = OveEnum::ClefType::Clef_Treble;
    int noteKey = 0;
    int noteIndex = 0;
    std::vector<int> truckOneNoteIndex;
    bool measHaveNote = false;
    int measNoteOnCount = 0;
    int measFingerCount = 0;

    // Strip layout.
    int staffSpace;
    int LineSpace = 12;
    int lineLenght = 800;
    float MyOffset;
    float staffCenter = 0;
    int screenHeight = 1080;
    int oneScreenLineCount;
    SharedList<std::array<float, 2>> oneScreenLine;
    int screenI = 0;
    bool zeroWidthLineFails;
    bool tempoAsMetaEvent;

    // Chunk records.
    void OvscParse(const ByteView& tmp);
    void TrakParse(const ByteView& tmp);
    // `bytesAfter`: what the file holds after the chunk, where the line's STAF chunks must fit.
    void LineParse(const ByteView& tmp, std::size_t bytesAfter);
    void MeasParse(const ByteView& tmp, int measureIndex, int lineIndex);
    void AddMeasure(const MeasRecord& r, int measureIndex, int lineIndex);
    TimeBlock parseCond(const ByteView& tmp, int measureIndex);
    void MeasRepeatProcess(OveEnum::RepeatType measRepeat, int stratTick, int endTick);
    void parseLeftHand(const ByteView& tmp);
    void parseRightHand(const ByteView& tmp);
    void parseHandData(const ByteView& tmp);
    int CurrentTickCount(int startTick, int measureIndex) const;

    // Layout.
    static float MeasOffset(int key, int numerator);
    static float MeasTimeOffset(int numerator);
    float NoteDataOffset(int meas, int offsetX) const;
    void MeasPosXprocess();
    void OneScreen();
    float BeamStartCeant(OveEnum::BeamType beam, int track) const;
    float BeamEndCeant(OveEnum::BeamType beam, int track) const;
    int trackShift() const { return staffSpace + 5 * LineSpace; }
    float staffCentre(int track) const;
    // Height of a mark of `track` whose file y offset is `yOffset`.
    float markHeight(int track, int yOffset) const;

    // Elements.
    void parseClef(const ByteView& tmp, int truckIndex, int measureIndex);
    void parseWedge(const ByteView& tmp, int truckIndex, int measureIndex);
    void parseDynamics(const ByteView& tmp, int truckIndex, int measureIndex);
    void parseDecorators(const ByteView& tmp, int truckIndex, int measureIndex);
    void parseKey(const ByteView& tmp, int truckIndex, int measureIndex);
    void parseLyric(const ByteView& tmp, int truckIndex, int measureIndex);
    void parseOctaveShift(const ByteView& tmp, int truckIndex, int measureIndex);
    void parseTie(const ByteView& tmp, int truckIndex, int measureIndex);
    void parseMidiController(const ByteView& tmp, int measureIndex, int truckIndex);
    static OveEnum::ClefType GetKuaHangClef(int line, int noteNo);
    // Semitones the measure's last octave shift adds at container x (0 outside it).
    int octaveShiftAt(int measureIndex, int truckIndex, float x);

    // Beams: placed between the staves of their two ends, or flat on their own staff (numbered notation).
    // Both return false when the element adds nothing.
    bool parseBeamByStaves(const ByteView& tmp, int truckIndex, int measureIndex);
    bool parseBeamOnStaff(const ByteView& tmp, int truckIndex, int measureIndex);

    // The stem end of a beamed container, from the last beam array of its voice in this or an earlier
    // measure; `skip` passes over arrays (measure, index) that are no beams. Sets the beam's end flags.
    struct Stem {
        bool inBeam = false;
        float y = 0;
    };
    Stem BeamStem(const ContainerRecord& c, int measureIndex, int truckIndex, float x,
                  const std::function<bool(int, std::size_t)>& skip = {});
    // The stem end of a container outside a beam.
    float PlainStem(const ContainerRecord& c) const;

    Meas& measAt(int index);
    const Meas& measAt(int index) const;
    MeasBdatData& dataAt(int measureIndex, int truckIndex);

protected:
    // A walk over a file of `fileSize` bytes begins.
    void BeginWalk(std::size_t fileSize);

private:
    std::vector<Beam> BeamLines(const BeamRecord& r, int measureIndex) const;

    std::size_t fileSize_ = 0;
    std::size_t stavesDeclared_ = 0;
};

}  // namespace Overture
