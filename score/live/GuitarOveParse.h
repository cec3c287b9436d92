#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "practice/Midi.h"
#include "score/read/OveReaderState.h"

namespace Overture {

// The live OVE reader: reads an ".evo" score (track 0 the strum tab of the accompaniment keys,
// track 1 the melody) and converts it into one play-along list in 10 ms ticks with its settings.
// One object per file; failures throw OveError to the caller.
class GuitarOveParse : public OveReaderState {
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

    // Pending texts of the containers, and the strum state of the conversion.
    std::string hexian;
    std::string kongzhi;
    float lastX = -1;
    bool inchord = false;

    // Walk and the chunk records that differ from the other readers'.
    void loadStream(const std::vector<std::uint8_t>& oveByte);
    void TrakParse(const ByteView& tmp) override;
    void MeasParse(const ByteView& tmp, int measureIndex, int lineIndex) override;
    void parseCond(const ByteView& tmp, int measureIndex);
    void BdatParse(const ByteView& tmp, int measureIndex, int truckIndex);
    void parseTitle(const ByteView& tmp);

    // Elements of its own.
    void parseBeam(const ByteView& tmp, int truckIndex, int measureIndex);
    void parseText(const ByteView& tmp, int truckIndex, int measureIndex);
    void parseNoteRest(const ByteView& tmp, std::uint8_t type, int measureIndex, int truckIndex);
    static void ArpeggioTick(std::vector<MidEvent>& midiEv, int noteCount, int arpeggioTick);

    // Conversion.
    void GetLeftMidis();
    void GetBanTan();
    std::string SetChordName(const std::string& name) const;
    void ClearData();

private:
    void BdatStep(const ByteView& body, int measureIndex, int truckIndex);
    void beatFromTempo(int tempo);
    void beatFromMeter();
    int stepLength(const MidEvent& e) const;
};

}  // namespace Overture
