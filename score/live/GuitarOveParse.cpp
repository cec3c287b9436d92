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
// screen, and a line of no width is a load error.
ReaderVariant LiveVariant() {
    ReaderVariant v;
    v.staffSpace = 50;
    v.MyOffset = 60;
    v.oneScreenLineCount = 2;
    v.zeroWidthLineFails = true;
    v.tempoAsMetaEvent = false;
    return v;
}

}  // namespace

GuitarOveParse::GuitarOveParse() : OveReaderState(LiveVariant()) {}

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
    staffCenter = static_cast<float>(staffSpace / 2 + screenHeight * 3 / 4);
    loadStream(oveByte);
    GetLeftMidis();
    GetBanTan();
    midis.insert(midis.end(), banTan.begin(), banTan.end());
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
        const std::string chord = m.chord;
        const int start = m.starTime;
        if (chord == refChord && start == refStart) m.chord = "";
        refChord = chord;
        refStart = start;
    }

    if (midis.empty()) throw OveError("the score has no notes");
    const Midi last = midis.back();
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
    int a = 0, l = 0, t = 0, N = 0;
    while (walker.next(chunk)) {
        const std::string& tag = chunk.tag;
        if (tag == "OVSC") {
            OvscParse(chunk.body);
        } else if (tag == "TRAK") {
            TrakParse(chunk.body);
        } else if (tag == "LINE") {
            LineParse(chunk.body, file.size() - walker.pos());
        } else if (tag == "BARL") {
            N = chunk.count;
        } else if (tag == "MEAS") {
            MeasParse(chunk.body, a, l);
            if (a + 1 < lineData[static_cast<std::size_t>(l)].barCount) {
                ++a;
            } else {
                a = 0;
                ++l;
            }
        } else if (tag == "COND") {
            parseCond(chunk.body, a);
            ++a;
            if (a == N) {
                MeasPosXprocess();
                a = 0;
            }
        } else if (tag == "BDAT") {
            if (t >= static_cast<int>(trakHead.size()))
                throw OveError("measure data of track " + std::to_string(t) + " without a TRAK record");
            if (a == 0) {
                noteClef = trakHead[static_cast<std::size_t>(t)].clef;
                noteKey = trakHead[static_cast<std::size_t>(t)].key;
                truckOneNoteIndex.push_back(noteIndex);
            }
            Meas& meas = measAt(a);
            if (t < 2) {
                meas.clef[static_cast<std::size_t>(t)] = noteClef;
                measHaveNote = false;
                BdatParse(chunk.body, a, t);
                if (!measHaveNote) {
                    ++noteIndex;
                    Note rest;
                    rest.isNote = false;
                    rest.noteType = OveEnum::NoteType::Note_Whole;
                    rest.noteX = NoteDataOffset(a, 512);
                    rest.noteY = staffCenter + static_cast<float>(LineSpace / 2) - static_cast<float>(trackShift() * t);
                    dataAt(a, t).noteData.push_back({rest});
                    measHaveNote = true;
                }
                if (t == 0) {
                    MidEvent e;
                    e.eventType = 204;
                    e.vaule1 = meas.numerator;
                    e.vaule2 = meas.denominator;
                    e.startTime = meas.tickBegin;
                    midiEvList.push_back(e);
                    if (a == 0) {
                        measStart.eventType = e.eventType;
                        measStart.vaule1 = e.vaule1;
                        measStart.vaule2 = e.vaule2;
                        measStart.startTime = e.startTime;
                    }
                }
            } else {
                measHaveNote = false;
                BdatParse(chunk.body, a, t);
            }
            measNoteOnCount = 0;
            measFingerCount = 0;
            ++a;
            if (a == N) {
                screenI = 0;
                ++t;
                a = 0;
            }
        } else if (tag == "TITL") {
            parseTitle(chunk.body);
        } else if (tag == "LHAD") {
            parseLeftHand(chunk.body);
        } else if (tag == "RHAD") {
            parseRightHand(chunk.body);
        } else if (tag == "DATA") {
            parseHandData(chunk.body);
        }
        // TRKL, PAGL, LINL: counts not used; other sized chunks skipped; bare tags step on.
    }
}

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
    onePai = static_cast<int>(6000.0f / static_cast<float>(tempo) + 0.5f);
    beatFromMeter();
}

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

void GuitarOveParse::parseCond(const ByteView& tmp, int measureIndex) {
    const TimeBlock time = OveReaderState::parseCond(tmp, measureIndex);
    paizi = time.numerator;
    beatFromMeter();
}

void GuitarOveParse::BdatParse(const ByteView& tmp, int measureIndex, int truckIndex) {
    tmp.u16(0);
    OveElementWalker walker(tmp, 2);
    OveElement e;
    while (walker.next(e)) {
        const int type = e.type;
        if (type == 174) {
            e.body.u16(3);
            e.body.u16(5);
            continue;
        }
        if (type == 29) {
            parseText(e.body, truckIndex, measureIndex);
            continue;
        }
        if (type == 112 || type == 128 || type == 144) {
            parseNoteRest(e.body, e.type, measureIndex, truckIndex);
            continue;
        }
        if (truckIndex >= 2) continue;
        switch (type) {
        case 16: parseBeam(e.body, truckIndex, measureIndex); break;
        case 18: parseClef(e.body, truckIndex, measureIndex); break;
        case 19: parseWedge(e.body, truckIndex, measureIndex); break;
        case 20: parseDynamics(e.body, truckIndex, measureIndex); break;
        case 22: parseDecorators(e.body, truckIndex, measureIndex); break;
        case 23: parseKey(e.body, truckIndex, measureIndex); break;
        case 24: parseLyric(e.body, truckIndex, measureIndex); break;
        case 25: parseOctaveShift(e.body, truckIndex, measureIndex); break;
        case 30: parseTie(e.body, truckIndex, measureIndex); break;
        case 171: parseMidiController(e.body, measureIndex, truckIndex); break;
        case 172:
            e.body.u8(2); e.body.u16(3); e.body.u8(6);
            break;
        case 173:
            e.body.u16(3); e.body.u8(6);
            break;
        default: break;
        }
    }
}

void GuitarOveParse::parseTitle(const ByteView& tmp) {
    if (tmp.u32(0) != 0x20002) return;
    ByteCursor c(tmp, 8);
    for (int i = 0; i < 4; ++i) {
        const std::size_t n = c.u16();
        const std::string text = DecodeGb2312(c.bytes(n));
        c.jump(6);
        if (Contains(text, "键盘音色：")) {
            const auto pieces = SplitDrop(text, {"键盘音色：", "."});
            if (pieces.empty()) throw OveError("keyboard voice setting without a number");
            jianpangyinse = ParseSettingInt(pieces[0]);
        } else if (Contains(text, "节奏：")) {
            const auto pieces = SplitDrop(text, {"节奏：", "."});
            if (pieces.empty()) throw OveError("rhythm setting without a number");
            jiezouleixing = ParseSettingInt(pieces[0]);
        } else if (Contains(text, "设置和弦：")) {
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
