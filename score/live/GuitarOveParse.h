#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "practice/Midi.h"
#include "score/MidEvent.h"
#include "score/format/OveBytes.h"
#include "score/OveEnum.h"
#include "score/ScoreModel.h"

namespace Overture {

// The live OVE reader: reads an ".evo" score (track 0 the strum tab of the accompaniment keys,
// track 1 the melody) and converts it into one play-along list in 10 ms ticks with its settings.
// One object per file; failures throw OveError to the caller.
class GuitarOveParse {
public:
    GuitarOveParse();

    // The whole conversion.
    void OveFile(const std::vector<std::uint8_t>& oveByte);
    void Chushihua();

    // Results.
    std::vector<Midi> midis;
    std::vector<Midi> banTan;
    int onePai = 480;
    int paidian = 0;
    int paizi = 0;
    int sudu = 0;
    int diao = 0;
    int xiaojiehao = 0;
    int jianpangyinse = -1;
    int jiezouleixing = 2;
    std::string shezhihexian;
    int taban = 0;

    // Reader state.
    std::uint8_t version = 0;
    std::vector<TrakHead> trakHead;
    std::vector<Line> lineData;
    std::vector<Meas> measData;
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
    std::vector<MidEvent> midiEvList;
    std::vector<MidEvent> RightNoteOnList;
    std::vector<MidEvent> LeftNoteOnList;
    std::string hexian;
    std::string kongzhi;
    MidEvent measStart;
    std::vector<int> yueqi;
    std::vector<int> pitchShift;
    std::vector<Hand> RightHand;
    std::vector<Hand> LeftHand;
    std::vector<HandData> handData;
    std::vector<Lyric> lyricRightData;
    std::vector<Lyric> lyricLeftData;
    std::vector<Geci> trueLyric;
    float lastX = -1;
    bool inchord = false;

    // Layout.
    int staffSpace = 50;
    int LineSpace = 12;
    int lineLenght = 800;
    float MyOffset = 60;
    float staffCenter = 0;
    int screenHeight = 1080;
    int oneScreenLineCount = 2;
    std::vector<std::array<float, 2>> oneScreenLine;
    int screenI = 0;

    // Walk and chunk records.
    void loadStream(const std::vector<std::uint8_t>& oveByte);
    void OvscParse(const ByteView& tmp);
    void TrakParse(const ByteView& tmp);
    void LineParse(const ByteView& tmp);
    void MeasParse(const ByteView& tmp, int measureIndex, int lineIndex);
    void parseCond(const ByteView& tmp, int measureIndex);
    void BdatParse(const ByteView& tmp, int measureIndex, int truckIndex);
    void parseTitle(const ByteView& tmp);
    int CurrentTickCount(int startTick, int measureIndex) const;
    void MeasRepeatProcess(OveEnum::RepeatType measRepeat, int stratTick, int endTick);

    // Layout.
    static float MeasOffset(int key, int numerator);
    float NoteDataOffset(int meas, int offsetX) const;
    void MeasPosXprocess();
    void OneScreen();
    float BeamStartCeant(OveEnum::BeamType beam, int track) const;
    float BeamEndCeant(OveEnum::BeamType beam, int track) const;

    // Elements.
    void parseBeam(const ByteView& tmp, int truckIndex, int measureIndex);
    void parseClef(const ByteView& tmp, int truckIndex, int measureIndex);
    void parseWedge(const ByteView& tmp, int truckIndex, int measureIndex);
    void parseDynamics(const ByteView& tmp, int truckIndex, int measureIndex);
    void parseDecorators(const ByteView& tmp, int truckIndex, int measureIndex);
    void parseKey(const ByteView& tmp, int truckIndex, int measureIndex);
    void parseLyric(const ByteView& tmp, int truckIndex, int measureIndex);
    void parseOctaveShift(const ByteView& tmp, int truckIndex, int measureIndex);
    void parseText(const ByteView& tmp, int truckIndex, int measureIndex);
    void parseTie(const ByteView& tmp, int truckIndex, int measureIndex);
    void parseMidiController(const ByteView& tmp, int measureIndex, int truckIndex);
    void parseNoteRest(const ByteView& tmp, std::uint8_t type, int measureIndex, int truckIndex);
    static void ArpeggioTick(std::vector<MidEvent>& midiEv, int noteCount, int arpeggioTick);
    static OveEnum::ClefType GetKuaHangClef(int line, int noteNo);

    // Conversion.
    void GetLeftMidis();
    void GetBanTan();
    std::string SetChordName(const std::string& name) const;
    void ClearData();

private:
    Meas& measAt(int index);
    const Meas& measAt(int index) const;
    MeasBdatData& dataAt(int measureIndex, int truckIndex);
    float staffCentre(int track) const;
    int trackShift() const { return staffSpace + 5 * LineSpace; }
    void beatFromTempo(int tempo);
    void beatFromMeter();
    int stepLength(const MidEvent& e) const;
};

}  // namespace Overture
