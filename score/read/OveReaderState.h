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
    // Tempo elements as event 255 {81, bpm} (the full-score readers) or as event 81 {bpm} (the live reader).
    bool tempoAsMetaEvent = true;
    // An unchanged key or time signature stored as its value + 1000, and the score's first time
    // signature and each line's first key marked so too (the page readers, whose every line shows
    // them at its head); otherwise a plain 1000.
    bool markUnchanged = false;
    // A beam line ending left of its start is made 60 long (the page readers).
    bool beamEndAfterStart = false;
    // Numbered underline bars of a beam element on the staves its type names (the page readers),
    // or on the beam's own staff.
    bool underlinesOnBeamStaves = false;
    // Every lyric element is a fingering text (the page readers); otherwise verses 1 and up are sung.
    bool everyLyricIsFingering = false;
};

// Where a chunk walk stands: MEAS chunks count measures within their line, COND and BDAT chunks
// within the score; `measures` is the count of the BARL chunk.
struct WalkPosition {
    int measure = 0;
    int line = 0;
    int track = 0;
    int measures = 0;
};

// What every OVE reader reads into, and the readers they share: the chunk records (tracks, lines,
// measures, conditions, hands), the score elements other than containers, and the strip layout that
// places them. Each reader variant adds its own walk and containers on top. Every failure throws
// OveError.
class OveReaderState {
public:
    explicit OveReaderState(const ReaderVariant& variant);
    virtual ~OveReaderState() = default;
    OveReaderState(const OveReaderState&) = default;
    OveReaderState& operator=(const OveReaderState&) = default;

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
    bool tempoAsMetaEvent;
    bool markUnchanged;
    bool beamEndAfterStart;
    bool underlinesOnBeamStaves;
    bool everyLyricIsFingering;

    // Chunk records.
    void OvscParse(const ByteView& tmp);
    // A reader may add to the track and measure records (the live reader derives its beat units).
    virtual void TrakParse(const ByteView& tmp);
    // `bytesAfter`: what the file holds after the chunk, where the line's STAF chunks must fit.
    void LineParse(const ByteView& tmp, std::size_t bytesAfter);
    virtual void MeasParse(const ByteView& tmp, int measureIndex, int lineIndex);
    void AddMeasure(const MeasRecord& r, int measureIndex, int lineIndex);
    TimeBlock parseCond(const ByteView& tmp, int measureIndex);
    void MeasRepeatProcess(OveEnum::RepeatType measRepeat, int stratTick, int endTick);
    void parseLeftHand(const ByteView& tmp);
    void parseRightHand(const ByteView& tmp);
    void parseHandData(const ByteView& tmp);
    int CurrentTickCount(int startTick, int measureIndex) const;
    // Not called by the strip walks: the counts of TRKL and PAGL, and a STAF body into the staff
    // `staffNo` of the last line read.
    void TrklParse(int _tracksCount) { tracksCount = _tracksCount; }
    void PaglParse(int _pageCount) { pageCount = _pageCount; }
    void StaffParse(const ByteView& tmp, int staffNo);

    // Layout. A measure is addressed by its index in the score or, in a reader of pages, by its index
    // in the line being read; the virtual ones are where a reader places by its own geometry.
    static float MeasOffset(int key, int numerator);
    static float MeasTimeOffset(int numerator);
    virtual float NoteDataOffset(int meas, int offsetX) const;
    void MeasPosXprocess();
    void OneScreen();
    float BeamStartCeant(OveEnum::BeamType beam, int track) const;
    float BeamEndCeant(OveEnum::BeamType beam, int track) const;
    int trackShift() const { return staffSpace + 5 * LineSpace; }
    // The y of the middle line of the staff of `track`.
    virtual float staffCentre(int track) const;
    // The measure where a span from `measureIndex` ends, `measuresOn` measures further.
    virtual int SpanEndMeasure(int measureIndex, int measuresOn) const;
    // True for the first measure of the score.
    virtual bool FirstMeasureOfScore(int measureIndex) const { return measureIndex == 0; }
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
    // A container's articulation records become one mark array of its measure, each mark once.
    struct ContainerMarks {
        int spread = 0;         // of an arpeggio record; 0 for none
        bool staccato = false;  // a staccato or staccatissimo record
    };
    ContainerMarks parseArticulation(const ContainerRecord& c, float xPosition, float y1, float y2, int truckIndex,
                                     int measureIndex);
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
    // A note of a container as every reader places it: on its track's staff or, after a staff change
    // (which `cross` carries from note to note) and when `followCross`, on the staff above or below;
    // x is left to the reader.
    Note ContainerNote(const ContainerRecord& c, const NoteRecord& r, const Stem& stem, int truckIndex, int& cross,
                       bool followCross = true) const;

    virtual Meas& measAt(int index);
    const Meas& measAt(int index) const;
    MeasBdatData& dataAt(int measureIndex, int truckIndex);

protected:
    // A track record, as every reader keeps it.
    void AddTrack(const TrakRecord& r);
    // A measure of the record, starting where the measures before it end; and its barline markers.
    Meas NewMeasure(const MeasRecord& r);
    void AddBarlineMarkers(const Meas& m);
    // A walk over a file of `fileSize` bytes begins.
    void BeginWalk(std::size_t fileSize);
    // Reads a chunk that every reader reads alike (OVSC, TRAK, LINE, BARL, MEAS, LHAD, RHAD, DATA);
    // false for the others. `bytesAfter`: what the file holds after the chunk.
    bool ReadCommonChunk(const OveChunk& chunk, std::size_t bytesAfter, WalkPosition& at);
    // The same for the chunks that no reader addresses by a cursor: OVSC, TRAK, LHAD, RHAD, DATA.
    bool ReadTrackOrHandChunk(const OveChunk& chunk);
    // The start of a BDAT chunk of `truckIndex`: a track's first measure (`trackStarts`) takes the
    // clef and key of its track record.
    void BeginMeasureData(int truckIndex, bool trackStarts);
    // Reads an element of a BDAT chunk that every reader reads alike (all but beams, texts and
    // containers); false for the others.
    bool ReadCommonElement(const OveElement& e, int truckIndex, int measureIndex);
    // The whole rest a measure without containers shows on the staff of `truckIndex`.
    void AddWholeRest(int measureIndex, int truckIndex);
    // The time signature of a measure as an event, and as the start record for the first measure.
    void AddTimeSignature(std::uint8_t code, int startTime, int voice, const Meas& meas, bool firstMeasure);

private:
    std::vector<Beam> BeamLines(const BeamRecord& r, int measureIndex) const;

    std::size_t fileSize_ = 0;
    std::size_t stavesDeclared_ = 0;
};

}  // namespace Overture
