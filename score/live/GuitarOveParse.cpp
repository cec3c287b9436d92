/*
 * Turns the bytes of a score into one time-ordered list, midis, together with beat, key and
 * settings values. OveFile drives it: Chushihua sets the starting values, loadStream walks the
 * chunks and fills the state inherited from OveReaderState, then GetLeftMidis and GetBanTan run
 * before the merge and sort. Texts found in a measure wait in hexian and kongzhi until the next
 * note or rest container takes them, so elements must be handled in file order. Tempo and meter
 * records share onePai, paidian and paizi, and each recomputes the beat from what the other left.
 */
#include "score/live/GuitarOveParse.h"

#include <algorithm>
#include <utility>

#include "keyboard/KeyBoard.h"
#include "score/live/SettingsText.h"
#include "score/read/TextPieces.h"

namespace Overture {

namespace {

struct KeyboardBeat {
    int paidian = 21;
    int paizi = 4;
    bool setsudubyme = false;
};

// Works on a copy, so the caller sees one consistent set of values; without a keyboard object the
// defaults of KeyboardBeat stand.
KeyboardBeat ReadKeyboard() {
    KeyboardBeat k;
    if (KeyBoard::keyBoard) {
        k.paidian = KeyBoard::keyBoard->paidian;
        k.paizi = KeyBoard::keyBoard->paizi;
        k.setsudubyme = KeyBoard::keyBoard->setsudubyme;
    }
    return k;
}

// The live strip: a narrower staff gap and a wider margin than the full-score readers, two lines a
// screen.
ReaderVariant LiveVariant() {
    ReaderVariant v;
    v.staffSpace = 50;
    v.MyOffset = 60;
    v.oneScreenLineCount = 2;
    v.tempoAsMetaEvent = false;
    return v;
}

}  // namespace

GuitarOveParse::GuitarOveParse() : OveReaderState(LiveVariant()) {}

// Sets what a score keeps when it lacks the matching records. With no keyboard object, paidian is
// 21 and onePai 21 * 4 = 84; tempo and meter records overwrite the beat later, and parseTitle the
// settings.
void GuitarOveParse::Chushihua() {
    const KeyboardBeat k = ReadKeyboard();
    onePai = k.paidian * k.paizi;
    paidian = k.paidian;
    paizi = 4;
    diao = 0;
    xiaojiehao = 0;
    jianpangyinse = -1;
    jiezouleixing = 2;
    shezhihexian.assign(1, '0');
    taban = 0;
}

void GuitarOveParse::OveFile(const std::vector<std::uint8_t>& oveByte) {
    Chushihua();
    // Must be set before loadStream, because parseNoteRest places rests relative to staffCenter
    // during the walk.
    staffCenter = static_cast<float>(staffSpace / 2 + screenHeight * 3 / 4);
    loadStream(oveByte);
    GetLeftMidis();
    GetBanTan();
    midis.insert(midis.end(), banTan.begin(), banTan.end());
    // The sort is stable, so at equal start ticks the entries already in midis stay ahead of those
    // appended from banTan.
    std::stable_sort(midis.begin(), midis.end(), [](const Midi& a, const Midi& b) { return a.starTime < b.starTime; });

    // A chord name repeated by a key press at the same tick is shown once.
    bool haveReference = false;
    std::string refChord;
    int refStart = 0;
    for (Midi& m : midis) {
        if (!m.noteON || !m.guitar) continue;
        if (!haveReference) {
            haveReference = true;
            refChord = m.chord;
            refStart = m.starTime;
            continue;
        }
        // The name is copied before it may be blanked, so a run is compared by its real name: of
        // three "C" entries at tick 100 the first keeps its name and both others lose it.
        const std::string chord = m.chord;
        const int start = m.starTime;
        if (chord == refChord && start == refStart) m.chord = "";
        refChord = chord;
        refStart = start;
    }

    // The empty byte array ends here too: a score without notes is refused, not reported as read.
    if (midis.empty()) throw OveError("the score has no notes");
    // A copy, not a reference, because the push_back calls below may move the elements of midis.
    const Midi last = midis.back();
    // Two closing entries follow the music, one bar index apart. If the last entry ends at 500 and
    // paidian is 21, they start at 501 and 521. The sums are made in long long so that CheckedInt
    // sees the true value before it is narrowed.
    Midi first;
    first.midi = 0;
    first.starTime = CheckedInt(static_cast<long long>(last.endTime) + 1, "end tick");
    first.endTime = 0;
    first.xiaojiehao = xiaojiehao;
    midis.push_back(first);
    Midi second;
    second.midi = -1;
    second.starTime = CheckedInt(static_cast<long long>(last.endTime) + paidian, "end tick");
    second.endTime = 0;
    second.xiaojiehao = CheckedInt(static_cast<long long>(xiaojiehao) + 1, "bar index");
    midis.push_back(second);
}

// ---- walk ----

void GuitarOveParse::loadStream(const std::vector<std::uint8_t>& oveByte) {
    const ByteView file(oveByte, "file");
    BeginWalk(file.size());
    OveChunkWalker walker(file);
    OveChunk chunk;
    WalkPosition at;
    while (walker.next(chunk)) {
        const std::string& tag = chunk.tag;
        if (ReadCommonChunk(chunk, file.size() - walker.pos(), at)) continue;
        if (tag == "COND") {
            parseCond(chunk.body, at.measure);
            // COND records count through the measures once; the horizontal layout waits for the
            // last one because it covers the whole row of measures.
            if (++at.measure == at.measures) {
                MeasPosXprocess();
                at.measure = 0;
            }
        } else if (tag == "BDAT") {
            BdatStep(chunk.body, at.measure, at.track);
            if (++at.measure == at.measures) {
                // The next track starts again at the left edge, so the screen index that
                // parseNoteRest moves forward has to return to 0.
                screenI = 0;
                ++at.track;
                at.measure = 0;
            }
        } else if (tag == "TITL") {
            parseTitle(chunk.body);
        }
        // TRKL, PAGL, LINL: counts not used; other sized chunks skipped; bare tags step on.
    }
}

void GuitarOveParse::BdatStep(const ByteView& body, int a, int t) {
    BeginMeasureData(t, a == 0);
    Meas& meas = measAt(a);
    // Cleared before the parse and set by parseNoteRest for notes and rests alike; if it is still
    // false afterwards, the measure had no container and gets a whole rest.
    measHaveNote = false;
    if (t >= 2) {
        BdatParse(body, a, t);
    } else {
        meas.clef[static_cast<std::size_t>(t)] = noteClef;
        BdatParse(body, a, t);
        if (!measHaveNote) AddWholeRest(a, t);
        if (t == 0) AddTimeSignature(204, meas.tickBegin, 0, meas, a == 0);
    }
    measNoteOnCount = 0;
    measFingerCount = 0;
}

// The base call comes first because it supplies the record read through trakHead.back(). The table
// equals 7 * key, shifted by twelves into -5 to 6: key 3 gives 21 - 24 = -3, key -5 gives -35 + 36
// = 1. A key outside the table leaves diao as it was, and with several tracks the last listed key
// wins.
void GuitarOveParse::TrakParse(const ByteView& tmp) {
    OveReaderState::TrakParse(tmp);
    switch (trakHead.back().key) {
    case -5: diao = 1; break;
    case -4: diao = -4; break;
    case -3: diao = 3; break;
    case -2: diao = -2; break;
    case -1: diao = 5; break;
    case 0: diao = 0; break;
    case 1: diao = -5; break;
    case 2: diao = 2; break;
    case 3: diao = -3; break;
    case 4: diao = 4; break;
    case 5: diao = -1; break;
    case 6: diao = 6; break;
    default: break;
    }
}

void GuitarOveParse::beatFromTempo(int tempo) {
    sudu = tempo;
    if (tempo == 0) throw OveError("measure tempo below one beat per minute");
    // A minute holds 6000 ticks of 10 ms, so tempo 120 gives 50 ticks a beat and tempo 90 gives
    // 66.67, rounded to 67.
    onePai = static_cast<int>(6000.0f / static_cast<float>(tempo) + 0.5f);
    beatFromMeter();
}

// Rounds paidian to whole ticks, then rebuilds onePai as an exact multiple of it, so the two
// cannot drift apart. With paizi 6 and onePai 50, paidian becomes 17 and onePai 51.
void GuitarOveParse::beatFromMeter() {
    if (paizi == 6) {
        paidian = static_cast<int>(static_cast<float>(onePai) / 3.0f + 0.5f);
        onePai = 3 * paidian;
    } else {
        paidian = CheckedDivide(onePai, paizi, "beats per bar");
        onePai = paizi * paidian;
    }
}

void GuitarOveParse::MeasParse(const ByteView& tmp, int measureIndex, int lineIndex) {
    if (lineIndex >= static_cast<int>(lineData.size()))
        throw OveError("measure record for line " + std::to_string(lineIndex) + " without a LINE record");
    if (trakHead.empty()) throw OveError("measure record before any TRAK record");
    const MeasRecord r = DecodeMeas(tmp);
    // Each measure's tempo sets the beat units, unless the player set the tempo.
    if (!ReadKeyboard().setsudubyme) beatFromTempo(r.tempo100 / 100);
    AddMeasure(r, measureIndex, lineIndex);
}

// Hides the base function rather than overriding it, since the return types differ; the numerator
// it decodes becomes the new divisor of the beat.
void GuitarOveParse::parseCond(const ByteView& tmp, int measureIndex) {
    const TimeBlock time = OveReaderState::parseCond(tmp, measureIndex);
    paizi = time.numerator;
    beatFromMeter();
}

void GuitarOveParse::BdatParse(const ByteView& tmp, int measureIndex, int truckIndex) {
    tmp.u16(0);
    // Elements begin at offset 2, behind the two-byte field read above.
    OveElementWalker walker(tmp, 2);
    OveElement e;
    while (walker.next(e)) {
        const int type = e.type;
        if (type == 174) {
            e.body.u16(3);
            e.body.u16(5);
            continue;
        }
        // Text stays pending for the container that follows, so it must be handled when met and
        // not collected for later.
        if (type == 29) {
            parseText(e.body, truckIndex, measureIndex);
            continue;
        }
        if (type == 112 || type == 128 || type == 144) {
            parseNoteRest(e.body, e.type, measureIndex, truckIndex);
            continue;
        }
        // Tracks from 2 up have no place in the model, so their beams and common elements are
        // skipped; texts and containers were already dealt with above.
        if (truckIndex >= 2) continue;
        if (type == 16) parseBeam(e.body, truckIndex, measureIndex);
        else ReadCommonElement(e, truckIndex, measureIndex);
    }
}

void GuitarOveParse::parseTitle(const ByteView& tmp) {
    if (tmp.u32(0) != 0x20002) return;
    ByteCursor c(tmp, 8);
    for (int i = 0; i < 4; ++i) {
        // Each of the four records is a byte count, that many bytes of text, and six bytes to step
        // over; the jump must happen whatever the text says, or the next count is read from the
        // wrong place.
        const std::size_t n = c.u16();
        const std::string text = DecodeGb2312(c.bytes(n));
        c.jump(6);
        if (Contains(text, "键盘音色：")) {
            // Both the label and the full stop separate, and empty pieces are dropped, so the
            // number comes first: "键盘音色：5.x" splits into "5" and "x" and gives 5.
            const auto pieces = SplitDrop(text, {"键盘音色：", "."});
            if (pieces.empty()) throw OveError("keyboard voice setting without a number");
            jianpangyinse = ParseSettingInt(pieces[0]);
        } else if (Contains(text, "节奏：")) {
            const auto pieces = SplitDrop(text, {"节奏：", "."});
            if (pieces.empty()) throw OveError("rhythm setting without a number");
            jiezouleixing = ParseSettingInt(pieces[0]);
        } else if (Contains(text, "设置和弦：")) {
            // Here the label is not a separator and stays as piece 0, so the value is piece 1 and
            // two pieces are required.
            const auto pieces = SplitDrop(text, {"："});
            if (pieces.size() < 2) throw OveError("chord-key setting without labels");
            shezhihexian = pieces[1];
        } else if (Contains(text, "踏板：")) {
            taban = Contains(text, "开") ? 1 : 0;
        }
    }
}

void GuitarOveParse::parseBeam(const ByteView& tmp, int truckIndex, int measureIndex) {
    parseBeamByStaves(tmp, truckIndex, measureIndex);
}

// The full-width colon decides the kind: with it the text becomes a control event of its own,
// without it a chord name for the next container. A second text of the same kind before that
// container replaces the first.
void GuitarOveParse::parseText(const ByteView& tmp, int, int) {
    const std::string text = DecodeTextElement(tmp);
    if (Contains(text, "：")) kongzhi = text;
    else hexian = text;
}

void GuitarOveParse::ClearData() {
    RightNoteOnList.clear();
    lyricRightData.clear();
    LeftNoteOnList.clear();
    lyricLeftData.clear();
}

}  // namespace Overture
