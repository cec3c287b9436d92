#include "score/live/GuitarOveParse.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <utility>

#include "keyboard/KeyBoard.h"
#include "score/format/OveRecords.h"

namespace Overture {

namespace {

using BT = OveEnum::BarlineType;
using RT = OveEnum::RepeatType;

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

std::vector<std::string> SplitKeep(const std::string& s, const std::string& sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = s.find(sep, start);
        if (at == std::string::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, at - start));
        start = at + sep.size();
    }
}

// Splits at every occurrence of any separator, dropping empty pieces.
std::vector<std::string> SplitDrop(const std::string& s, const std::vector<std::string>& seps) {
    std::vector<std::string> out;
    std::string current;
    std::size_t i = 0;
    while (i < s.size()) {
        bool matched = false;
        for (const auto& sep : seps) {
            if (!sep.empty() && s.compare(i, sep.size(), sep) == 0) {
                if (!current.empty()) out.push_back(current);
                current.clear();
                i += sep.size();
                matched = true;
                break;
            }
        }
        if (!matched) current.push_back(s[i++]);
    }
    if (!current.empty()) out.push_back(current);
    return out;
}

int ParseInt(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    std::size_t i = b;
    if (i < e && (text[i] == '+' || text[i] == '-')) ++i;
    if (i == e) throw OveError("\"" + text + "\" is not an integer");
    long long v = 0;
    for (; i < e; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) throw OveError("\"" + text + "\" is not an integer");
        v = v * 10 + (text[i] - '0');
        if (v > 1LL << 32) throw OveError("\"" + text + "\" is out of range");
    }
    if (text[b] == '-') v = -v;
    return CheckedInt(v, "settings number");
}

bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// The chord names of each key, in the order of the chord keys "chord0" to "chord8".
struct KeyChords {
    int diao;
    const char* names[9];
};
const KeyChords kKeyChords[] = {
    {0, {"C", "Dm", "Em", "F", "G", "Am", "E", "E7", "G7"}},
    {1, {"bD", "bEm", "Fm", "bG", "bA", "bBm", "F", "F7", "bD7"}},
    {2, {"D", "Em", "#Fm", "G", "A", "Bm", "#F", "#F7", "D7"}},
    {3, {"bE", "Fm", "Gm", "bA", "bB", "Cm", "G", "G7", "bE7"}},
    {4, {"E", "#Fm", "#Gm", "A", "B", "#Cm", "#G", "#G7", "E7"}},
    {5, {"F", "Gm", "Am", "bB", "C", "Dm", "A", "A7", "F7"}},
    {6, {"#F", "#Gm", "#Am", "B", "#C", "Dm", "#A", "#A7", "#F7"}},
    {-5, {"G", "Am", "Bm", "C", "D", "Em", "B", "B7", "G7"}},
    {-4, {"bA", "bBm", "Cm", "bD", "bE", "Fm", "C", "C7", "bA7"}},
    {-3, {"A", "Bm", "#Cm", "D", "E", "#Fm", "#C", "#C7", "A7"}},
    {-2, {"bB", "Cm", "Dm", "bE", "F", "Gm", "D", "D7", "bB7"}},
    {-1, {"B", "#Cm", "#Dm", "E", "#F", "#Gm", "#D", "#D7", "B7"}},
};

}  // namespace

GuitarOveParse::GuitarOveParse() = default;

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
            LineParse(chunk.body);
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
            auto hands = DecodeHands(chunk.body);
            LeftHand.insert(LeftHand.end(), hands.begin(), hands.end());
        } else if (tag == "RHAD") {
            auto hands = DecodeHands(chunk.body);
            RightHand.insert(RightHand.end(), hands.begin(), hands.end());
        } else if (tag == "DATA") {
            auto poses = DecodeHandData(chunk.body);
            handData.insert(handData.end(), poses.begin(), poses.end());
        }
        // TRKL, PAGL, LINL: counts not used; other sized chunks skipped; bare tags step on.
    }
}

void GuitarOveParse::OvscParse(const ByteView& tmp) { version = tmp.u8(0); }

void GuitarOveParse::TrakParse(const ByteView& tmp) {
    const TrakRecord r = DecodeTrak(tmp);
    TrakHead head;
    head.clef = r.clef;
    head.key = r.key;
    trakHead.push_back(head);
    lastKey = r.key;
    pitchShift.push_back(r.transposition);
    yueqi.push_back(r.program);
    switch (r.key) {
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

void GuitarOveParse::LineParse(const ByteView& tmp) {
    const LineRecord r = DecodeLine(tmp);
    Line line(r.staffCount);
    line.beginBar = r.beginBar;
    line.barCount = r.barCount;
    line.staffCount = r.staffCount;
    line.yOffset = r.yOffset;
    line.leftXoffset = static_cast<float>(r.leftXoffset);
    line.rightXoffset = static_cast<float>(r.rightXoffset);
    lineData.push_back(std::move(line));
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
    if (!ReadKeyboard().setsudubyme) beatFromTempo(r.tempo100 / 100);

    Meas meas(tracksCount);
    meas.pickup = r.pickup;
    meas.measLeftBarline = r.leftBarline;
    meas.measRightBarline = r.rightBarline;
    meas.measBarTickCount = r.barTicks;
    meas.measBarLength = r.barLength;
    meas.tickBegin = CheckedInt(lastMeasTick, "measure start tick");
    measData.push_back(std::move(meas));
    lastMeasTick += r.barTicks;

    const Line& line = lineData[static_cast<std::size_t>(lineIndex)];
    if (measureIndex >= line.barCount - 1) {
        const std::size_t count = static_cast<std::size_t>(measureIndex) + 1;
        const std::size_t first = measData.size() >= count ? measData.size() - count : 0;
        int sum = 0;
        for (std::size_t i = first; i < measData.size(); ++i) sum += measData[i].measBarLength;
        for (std::size_t i = first; i < measData.size(); ++i) measData[i].measLineLength = sum;
    }

    Meas& m = measData.back();
    if (measData.size() == 1) {
        m.key = trakHead[0].key;
        m.measTempiKeyOffset = MeasOffset(m.key, 5);
    }

    const int tb = m.tickBegin;
    const int end = CheckedInt(static_cast<long long>(tb) + m.measBarTickCount, "measure end tick");
    auto marker = [this](int type, int start) {
        MidEvent e;
        e.eventType = static_cast<std::uint8_t>(type);
        e.startTime = start;
        midiEvList.push_back(e);
    };
    if (m.measLeftBarline == BT::Barline_RepeatLeft) marker(240, tb - 2);
    if (m.measLeftBarline == BT::Barline_RepeatRight) marker(241, tb - 1);
    if (m.measRightBarline == BT::Barline_RepeatLeft) marker(242, end - 1);
    if (m.measRightBarline == BT::Barline_RepeatRight) marker(243, end - 3);
}

void GuitarOveParse::parseCond(const ByteView& tmp, int measureIndex) {
    Meas& meas = measAt(measureIndex);
    const int count = tmp.u16(0);
    const TimeBlock time = DecodeTimeBlock(tmp);
    paizi = time.numerator;
    beatFromMeter();
    meas.measCondTickCount = time.condTickCount;
    if (measureIndex == 0 || time.numerator != lastNumerator) {
        meas.numerator = time.numerator;
        meas.denominator = time.denominator;
        lastNumerator = time.numerator;
    } else {
        meas.numerator = 1000;
        meas.denominator = 1000;
    }
    meas.measTempiKeyOffset += MeasOffset(0, meas.numerator);

    std::size_t pos = 38;
    for (int i = 0; i < count; ++i) {
        const CondElementRecord e = DecodeCondElement(tmp, pos);
        pos = e.next;
        switch (e.type) {
        case 28: {
            MidEvent ev;
            ev.eventType = 81;
            ev.startTime = CurrentTickCount(e.tick, measureIndex);
            ev.vaule1 = e.tempo100 / 100;
            midiEvList.push_back(ev);
            if (measStart.track == 0) measStart.track = ev.vaule1;
            break;
        }
        case 49: {
            const auto repeat = static_cast<RT>(e.repeatCode + 1);
            meas.repeat.push_back(repeat);
            const int end = CheckedInt(static_cast<long long>(meas.tickBegin) + meas.measBarTickCount, "measure end tick");
            MeasRepeatProcess(repeat, meas.tickBegin, end);
            break;
        }
        case 50: {
            meas.RepeatJump = repeatJump ? 2 : 1;
            MidEvent ev;
            ev.eventType = repeatJump ? 245 : 244;
            ev.startTime = meas.tickBegin - 1;
            midiEvList.push_back(ev);
            break;
        }
        default: break;
        }
    }
    if (meas.measLeftBarline == BT::Barline_RepeatLeft) repeatJump = false;
    if (meas.measRightBarline == BT::Barline_RepeatRight) repeatJump = true;
}

void GuitarOveParse::MeasRepeatProcess(RT measRepeat, int stratTick, int endTick) {
    MidEvent e;
    switch (measRepeat) {
    case RT::Repeat_Segno: e.eventType = 252; e.startTime = stratTick - 1; break;
    case RT::Repeat_Coda: e.eventType = 246; e.startTime = stratTick - 1; break;
    case RT::Repeat_ToCoda: e.eventType = 253; e.startTime = endTick - 1; break;
    case RT::Repeat_DSAlCoda: e.eventType = 249; e.startTime = endTick - 3; break;
    case RT::Repeat_DSAlFine: e.eventType = 250; e.startTime = endTick - 3; break;
    case RT::Repeat_DCAlCoda: e.eventType = 247; e.startTime = endTick - 3; break;
    case RT::Repeat_DCAlFine: e.eventType = 248; e.startTime = endTick - 3; break;
    case RT::Repeat_Fine: e.eventType = 138; e.startTime = endTick - 1; e.vaule1 = 120; break;
    default: return;
    }
    midiEvList.push_back(e);
}

int GuitarOveParse::CurrentTickCount(int startTick, int measureIndex) const {
    const Meas& m = measAt(measureIndex);
    long long tick = static_cast<long long>(startTick) + m.tickBegin;
    if (m.pickup) tick += static_cast<long long>(m.measBarTickCount) - m.measCondTickCount;
    return CheckedInt(tick, "tick");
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
            jianpangyinse = ParseInt(pieces[0]);
        } else if (Contains(text, "节奏：")) {
            const auto pieces = SplitDrop(text, {"节奏：", "."});
            if (pieces.empty()) throw OveError("rhythm setting without a number");
            jiezouleixing = ParseInt(pieces[0]);
        } else if (Contains(text, "设置和弦：")) {
            const auto pieces = SplitDrop(text, {"："});
            if (pieces.size() < 2) throw OveError("chord-key setting without labels");
            shezhihexian = pieces[1];
        } else if (Contains(text, "踏板：")) {
            taban = Contains(text, "开") ? 1 : 0;
        }
    }
}

// ---- layout ----

float GuitarOveParse::MeasOffset(int key, int numerator) {
    int k = key;
    if (key > 10) k = key - 10;
    else if (key < -10) k = key + 10;
    const int mag = k < 0 ? -k : k;
    const int keyPart = (mag >= 1 && mag <= 7) ? 9 * mag : 0;
    const int timePart = numerator == 1000 ? 0 : (numerator >= 10 ? 20 : 15);
    return static_cast<float>(keyPart + timePart + 3);
}

Meas& GuitarOveParse::measAt(int index) {
    if (index < 0 || index >= static_cast<int>(measData.size()))
        throw OveError("measure " + std::to_string(index) + " past the " + std::to_string(measData.size()) +
                       " measures read");
    return measData[static_cast<std::size_t>(index)];
}

const Meas& GuitarOveParse::measAt(int index) const {
    return const_cast<GuitarOveParse*>(this)->measAt(index);
}

MeasBdatData& GuitarOveParse::dataAt(int measureIndex, int truckIndex) {
    Meas& m = measAt(measureIndex);
    if (truckIndex < 0 || truckIndex >= static_cast<int>(m.measBdatData.size()))
        throw OveError("track " + std::to_string(truckIndex) + " has no measure data");
    return m.measBdatData[static_cast<std::size_t>(truckIndex)];
}

float GuitarOveParse::NoteDataOffset(int meas, int offsetX) const {
    const Meas& m = measAt(meas);
    return (m.measLength - m.measTempiKeyOffset) * static_cast<float>(offsetX + 64) / 1088.0f + m.measTempiKeyOffset +
           m.measStartX + MyOffset;
}

void GuitarOveParse::MeasPosXprocess() {
    for (std::size_t i = 0; i < measData.size(); ++i) {
        Meas& m = measData[i];
        const int share = CheckedDivide(lineLenght * m.measBarLength, m.measLineLength, "line length of a measure");
        m.measLength = m.measTempiKeyOffset + static_cast<float>(share);
        if (i >= 1) m.measStartX = measData[i - 1].measStartX + measData[i - 1].measLength;
    }
    if (lineData.empty() || measData.empty()) throw OveError("measure layout without lines or measures");
    lineData.front().leftXoffset = 0;
    lineData.back().rightXoffset = measData.back().measLength + measData.back().measStartX + MyOffset;
    long long b = lineData[0].barCount;
    std::size_t j = 1;
    for (std::size_t k = 0; k < measData.size(); ++k) {
        if (static_cast<long long>(k) == b && j < lineData.size()) {
            lineData[j].leftXoffset = MyOffset + measData[k].measStartX;
            lineData[j - 1].rightXoffset = MyOffset + measData[k].measStartX;
            b += lineData[j].barCount;
            ++j;
        }
    }
    OneScreen();
}

void GuitarOveParse::OneScreen() {
    oneScreenLine.clear();
    const std::size_t L = lineData.size();
    const std::size_t S = static_cast<std::size_t>(oneScreenLineCount);
    if (L == 0) return;
    if (L < S) {
        const float left = lineData[0].leftXoffset;
        oneScreenLine.push_back({left, (left + (lineData[0].rightXoffset - left)) * 3});
        return;
    }
    const std::size_t M = (L / S) * S;
    for (std::size_t i = 0; i < M; ++i)
        if ((i + 1) % S == 0) oneScreenLine.push_back({lineData[i - S + 1].leftXoffset, lineData[i].rightXoffset});
    if (M < L) {
        const float left = lineData[M].leftXoffset;
        oneScreenLine.push_back({left, left + (oneScreenLine[0][1] - oneScreenLine[0][0])});
    }
}

float GuitarOveParse::staffCentre(int track) const {
    return staffCenter - static_cast<float>(trackShift() * track);
}

float GuitarOveParse::BeamStartCeant(OveEnum::BeamType beam, int track) const {
    const int b = static_cast<int>(beam);
    if (b < 0 || b > 8) return 0;
    static const int shift[9] = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
    return staffCentre(track + shift[b]);
}

float GuitarOveParse::BeamEndCeant(OveEnum::BeamType beam, int track) const {
    const int b = static_cast<int>(beam);
    if (b < 0 || b > 8) return 0;
    static const int shift[9] = {-1, 1, 0, -1, 1, 0, -1, 1, 0};
    return staffCentre(track + shift[b]);
}

// ---- elements ----

void GuitarOveParse::parseBeam(const ByteView& tmp, int truckIndex, int measureIndex) {
    const BeamRecord r = DecodeBeam(tmp);
    if (!r.valid || r.segments.empty()) return;
    const OveEnum::BeamType type = BeamTypeFromCode(r.staffCode);
    std::vector<Beam> group;
    for (const BeamSegmentRecord& s : r.segments) {
        Beam b;
        b.beamVoice = r.voice;
        b.beamIsGrace = r.grace;
        b.beamStartOffset = s.startX;
        b.beamStopOffset = s.stopX;
        b.x1 = NoteDataOffset(measureIndex + s.startMeasure, s.startX);
        b.x2 = NoteDataOffset(measureIndex + s.stopMeasure, s.stopX);
        b.y1 = BeamStartCeant(type, truckIndex) + static_cast<float>((LineSpace * r.startLine) / 2);
        b.y2 = BeamEndCeant(type, truckIndex) + static_cast<float>((LineSpace * r.stopLine) / 2);
        group.push_back(b);
    }
    dataAt(measureIndex, truckIndex).beamData.push_back(std::move(group));
}

void GuitarOveParse::parseClef(const ByteView& tmp, int truckIndex, int measureIndex) {
    const ClefRecord r = DecodeClef(tmp);
    noteClef = r.clef;
    Clef c;
    c.clefXOffset = NoteDataOffset(measureIndex, r.xOffset);
    c.clefType = r.clef;
    dataAt(measureIndex, truckIndex).clefData.push_back(c);
}

void GuitarOveParse::parseWedge(const ByteView& tmp, int truckIndex, int measureIndex) {
    const WedgeRecord r = DecodeWedge(tmp);
    Wedge w;
    w.wedgeType = r.type;
    w.wedgeHeight = r.height;
    w.shartX = NoteDataOffset(measureIndex, r.startX);
    const int endMeasure = CheckedInt(static_cast<long long>(measureIndex) + r.endMeasure, "measure index");
    w.endX = NoteDataOffset(endMeasure, r.endX);
    if (w.endX < w.shartX) w.endX = NoteDataOffset(endMeasure, 1024);
    w.wedgeY = staffCentre(truckIndex) - static_cast<float>(LineSpace * (r.yOffset / 20));
    dataAt(measureIndex, truckIndex).wedgeData.push_back(w);
}

void GuitarOveParse::parseDynamics(const ByteView& tmp, int truckIndex, int measureIndex) {
    const DynamicsRecord r = DecodeDynamics(tmp);
    Dynamics d;
    d.dynamicsType = r.type;
    d.dynamicsX = NoteDataOffset(measureIndex, r.xOffset);
    d.dynamicsY = staffCentre(truckIndex) - static_cast<float>(LineSpace * (r.yOffset / 20));
    dataAt(measureIndex, truckIndex).dynamicsData.push_back(d);
}

void GuitarOveParse::parseDecorators(const ByteView& tmp, int truckIndex, int measureIndex) {
    const DecoratorRecord r = DecodeDecorator(tmp);
    Articulation a;
    a.articulation = GetArticulationType(r.code);
    a.artX = NoteDataOffset(measureIndex, r.xOffset);
    dataAt(measureIndex, truckIndex).articulationData.push_back({a});
    if (a.articulation == OveEnum::ArticulationType::Articulation_Pedal_Down ||
        a.articulation == OveEnum::ArticulationType::Articulation_Pedal_Up) {
        MidEvent e;
        e.eventType = 176;
        e.startTime = CurrentTickCount(r.tick, measureIndex);
        e.vaule1 = 64;
        e.vaule2 = r.value;
        midiEvList.push_back(e);
    }
}

void GuitarOveParse::parseKey(const ByteView& tmp, int truckIndex, int measureIndex) {
    const int k = DecodeKeyElement(tmp);
    Meas& meas = measAt(measureIndex);
    if (measureIndex > 0) meas.key = k == noteKey ? 1000 : k;
    if (k == 0 && noteKey != 0) meas.key = noteKey > 0 ? noteKey + 10 : noteKey - 10;
    if (measureIndex == 0) meas.key = k;
    noteKey = k;
    if (truckIndex == 0) meas.measTempiKeyOffset += MeasOffset(meas.key, 1000);
}

void GuitarOveParse::parseLyric(const ByteView& tmp, int truckIndex, int measureIndex) {
    const LyricRecord r = DecodeLyric(tmp);
    const int tick = CurrentTickCount(r.tick, measureIndex);
    if (r.verse != 0) {
        Lyric syllable;
        syllable.lyric = r.text;
        syllable.lyricStartTick = tick;
        const std::size_t lines = trueLyric.size();
        const auto screen = static_cast<std::size_t>(screenI);
        if (lines == screen + 1) {
            trueLyric[screen].lineLyric.push_back(syllable);
            trueLyric[screen].lyric += syllable.lyric;
        } else if (lines == screen) {
            Geci line;
            if (!trueLyric.empty() && !trueLyric.back().lineLyric.empty()) {
                Geci& previous = trueLyric.back();
                Lyric moved = previous.lineLyric.back();
                previous.lineLyric.pop_back();
                const std::size_t cut = std::min(moved.lyric.size(), previous.lyric.size());
                previous.lyric.erase(previous.lyric.size() - cut);
                line.lyric = moved.lyric;
                line.lineLyric.push_back(moved);
            }
            line.lyric += syllable.lyric;
            line.lineLyric.push_back(syllable);
            trueLyric.push_back(std::move(line));
        }
        return;
    }

    auto toRight = [truckIndex](const std::string& s) {
        return Contains(s, "r") || (!Contains(s, "l") && truckIndex == 0);
    };
    auto keep = [](const std::string& s, const char* allowed) {
        std::string out;
        for (char ch : s)
            if (std::string(allowed).find(ch) != std::string::npos) out.push_back(ch);
        return out;
    };
    auto add = [this](bool right, const std::string& digits, int at) {
        Lyric f;
        f.lyric = digits;
        f.lyricStartTick = at;
        (right ? lyricRightData : lyricLeftData).push_back(f);
        measFingerCount += static_cast<int>(digits.size());
    };
    const bool right = toRight(r.text);
    const std::string text = keep(r.text, "12345/rl");
    if (text.empty()) return;
    if (Contains(text, "/")) {
        const auto parts = SplitKeep(text, "/");
        const long long P = static_cast<long long>(parts.size());
        for (std::size_t i = 0; i < parts.size(); ++i)
            add(toRight(parts[i]), keep(parts[i], "12345"),
                CheckedInt(static_cast<long long>(tick) + static_cast<long long>(i) - P - 1, "tick"));
    } else {
        add(right, keep(text, "12345"), tick);
    }
}

void GuitarOveParse::parseOctaveShift(const ByteView& tmp, int truckIndex, int measureIndex) {
    const OctaveRecord r = DecodeOctaveShift(tmp);
    const Meas& meas = measAt(measureIndex);
    Octave o;
    int semitones = 0;
    o.octaveShiftPosition = extractOctave(r.code, semitones);
    o.vaule = semitones;
    o.startX = NoteDataOffset(measureIndex, r.startX);
    o.endX = NoteDataOffset(measureIndex, r.endX);
    const float left = meas.measStartX + MyOffset;
    const float right = left + meas.measLength;
    using P = OveEnum::OctaveShiftPosition;
    switch (o.octaveShiftPosition) {
    case P::OctavePosition_Start: o.endX = right; break;
    case P::OctavePosition_Continue: o.startX = left; o.endX = right; break;
    case P::OctavePosition_Stop: o.startX = left; break;
    case P::OctavePosition_Stop_Start: break;
    }
    o.voice = r.voice;
    o.startTick = r.startTick;
    o.endTick = r.endTick;
    o.posY = staffCentre(truckIndex) - static_cast<float>(LineSpace * (r.yOffset / 20));
    dataAt(measureIndex, truckIndex).octaveData.push_back(o);
}

void GuitarOveParse::parseText(const ByteView& tmp, int, int) {
    const std::string text = DecodeTextElement(tmp);
    if (Contains(text, "：")) kongzhi = text;
    else hexian = text;
}

void GuitarOveParse::parseTie(const ByteView& tmp, int truckIndex, int measureIndex) {
    const TieRecord r = DecodeTie(tmp);
    Tie tie;
    tie.xbegin = NoteDataOffset(measureIndex, r.startX) + 5;
    const int endOffset = r.endMeasure >= 1 ? r.endX + 1088 * r.endMeasure : r.endX;
    tie.xEnd = NoteDataOffset(measureIndex, endOffset) - 5;
    tie.leftXoffset = r.leftXoffset;
    tie.leftYoffset = r.leftYoffset;
    tie.rightXoffset = r.rightXoffset;
    tie.rightYoffset = r.rightYoffset;
    tie.leftLine = r.leftLine;
    tie.rightLine = r.rightLine;
    tie.height = r.height;
    dataAt(measureIndex, truckIndex).tieData.push_back(tie);
}

void GuitarOveParse::parseMidiController(const ByteView& tmp, int measureIndex, int) {
    const ControllerRecord r = DecodeController(tmp);
    MidEvent e;
    e.eventType = 176;
    e.startTime = CurrentTickCount(r.tick, measureIndex);
    e.vaule1 = r.controller;
    e.vaule2 = r.value;
    midiEvList.push_back(e);
}

OveEnum::ClefType GuitarOveParse::GetKuaHangClef(int line, int noteNo) {
    int natural = 0;
    if (line >= -41 && line <= 33) {
        static const int steps[7] = {0, 2, 4, 5, 7, 9, 11};
        const int white = line + 41;
        natural = (white / 7) * 12 + steps[white % 7];
    }
    const int diff = noteNo - natural;
    return (diff > 3 || diff < -3) ? OveEnum::ClefType::Clef_Bass : OveEnum::ClefType::Clef_Treble;
}

void GuitarOveParse::ArpeggioTick(std::vector<MidEvent>& midiEv, int noteCount, int) {
    const std::size_t n = std::min(midiEv.size(), static_cast<std::size_t>(noteCount > 0 ? noteCount : 0));
    const std::size_t first = midiEv.size() - n;
    for (std::size_t i = first; i < midiEv.size(); ++i) {
        for (std::size_t j = i + 1; j < midiEv.size(); ++j) {
            MidEvent& a = midiEv[i];
            MidEvent& b = midiEv[j];
            if (b.vaule1 >= a.vaule1) continue;
            std::swap(a.eventType, b.eventType);
            std::swap(a.startTime, b.startTime);
            std::swap(a.endTime, b.endTime);
            std::swap(a.track, b.track);
            std::swap(a.vaule1, b.vaule1);
            std::swap(a.vaule2, b.vaule2);
            std::swap(a.finger, b.finger);
            std::swap(a.lyricFinger, b.lyricFinger);
            std::swap(a.inChord, b.inChord);
            std::swap(a.x, b.x);
            std::swap(a.y, b.y);
            std::swap(a.chordOffset, b.chordOffset);
            std::swap(a.screenNO, b.screenNO);
        }
    }
}

void GuitarOveParse::parseNoteRest(const ByteView& tmp, std::uint8_t type, int measureIndex, int truckIndex) {
    const ContainerRecord c = DecodeContainer(tmp, type);
    const int m = measureIndex;
    const int t = truckIndex;
    const float x = NoteDataOffset(m, c.xOffset);
    const auto noteType = static_cast<OveEnum::NoteType>(c.noteType);

    if (!kongzhi.empty()) {
        MidEvent control;
        control.noteType = noteType;
        control.chord = kongzhi;
        control.vaule1 = 0;
        control.page = -1;
        RightNoteOnList.push_back(control);
        kongzhi.clear();
    }
    measHaveNote = true;
    ++noteIndex;

    // The model holds tracks 0 and 1 only; containers of other tracks add nothing.
    if (t < 0 || t >= 2 || t >= static_cast<int>(measAt(m).measBdatData.size())) {
        hexian.clear();
        return;
    }
    MeasBdatData& data = dataAt(m, t);
    std::vector<MidEvent>& target = t == 0 ? RightNoteOnList : LeftNoteOnList;

    std::vector<Note> notes;
    int head = 0;
    int spread = 0;
    const std::size_t n = c.notes.size();

    if (c.isRest) {
        Note rest;
        rest.isNote = false;
        rest.noteIsGrace = c.grace;
        rest.noteType = noteType;
        rest.noteDot = c.dots;
        rest.noteX = x;
        rest.noteY = staffCenter + static_cast<float>((LineSpace * c.restLine) / 2) - static_cast<float>(trackShift() * t);
        rest.noteKey = noteKey;
        rest.noteClef = noteClef;
        notes.push_back(rest);
        MidEvent e;
        e.noteType = noteType;
        e.chord = hexian;
        e.vaule1 = 0;
        e.measureIndex = m;
        // A dotted rest keeps its dot, so the melody after it stays in time.
        e.dot = c.dots;
        e.finger = -1;
        target.push_back(e);
    } else {
        head = c.notes.empty() ? 0 : c.notes.back().head;
        float stemY = static_cast<float>(c.stemValue + 14) * static_cast<float>(LineSpace) * 0.25f;
        bool inBeam = false;
        if (c.beamed) {
            for (int k = m; k >= 0 && !inBeam; --k) {
                auto& groups = dataAt(k, t).beamData;
                for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
                    Beam& s = g->front();
                    if (s.beamVoice != c.voice || s.beamIsGrace != c.grace) continue;
                    inBeam = true;
                    if (c.xOffset == s.beamStartOffset) s.beamLeftUp = c.stemUp;
                    // A beam of no width has no slope.
                    stemY = s.x2 != s.x1 ? s.y1 + (x - s.x1) * (s.y2 - s.y1) / (s.x2 - s.x1) : s.y1;
                    if (c.xOffset == s.beamStopOffset) {
                        s.beamRightUp = c.stemUp;
                        const int count = static_cast<int>(g->size());
                        if (count >= 2) {
                            if (s.beamLeftUp && !s.beamRightUp) stemY -= static_cast<float>(6 * count - 6);
                            else if (!s.beamLeftUp && s.beamRightUp) stemY += static_cast<float>(6 * count - 6);
                        }
                    }
                    break;
                }
            }
        }

        const int tick = CurrentTickCount(c.tick, m);
        int cross = 0;
        int chordOffset = 0;
        bool previousSecond = false;
        for (std::size_t i = 0; i < n; ++i) {
            const NoteRecord& r = c.notes[i];
            if (r.staffNibble == 1) cross = -1;
            else if (r.staffNibble == 7) cross = 1;

            Note note;
            note.noteIsGrace = c.grace;
            note.noteType = noteType;
            note.noteDot = c.dots;
            note.noteInBeam = inBeam;
            note.noteStemUp = c.stemUp;
            note.noteStemY = stemY;
            note.isNote = true;
            note.noteKey = noteKey;
            note.noteAccidental = (r.accidentalByte & 0x20) ? static_cast<OveEnum::AccidentalType>(r.accidentalByte & 0x0F)
                                                            : OveEnum::AccidentalType::UnShow;
            note.noteClef = cross != 0 ? GetKuaHangClef(r.line, r.key) : noteClef;
            note.noteInLine = r.line;

            int length = r.length;
            if (length > 3840 && c.noteType <= 9) length = 3840 >> c.noteType;

            bool second = false;
            if (i >= 1) {
                const int d = r.line - c.notes[i - 1].line;
                second = d < 2 && d > -2;
            }
            note.noteX = x;
            if (second && !previousSecond) {
                note.noteX = c.stemUp ? x + 14 : x - 14;
                chordOffset = c.stemUp ? 14 : -14;
            }
            previousSecond = second;

            const float centre = staffCenter - static_cast<float>(trackShift() * t) + static_cast<float>(trackShift() * cross);
            note.noteY = centre + static_cast<float>((LineSpace * r.line) / 2);
            note.noteStaffCenter = centre;

            int pitch = r.key;
            if (!data.octaveData.empty()) {
                const Octave& o = data.octaveData.back();
                const Meas& meas = measAt(m);
                if ((x >= o.startX || o.startX == meas.measStartX + MyOffset) && x <= o.endX) pitch += o.vaule;
            }

            MidEvent e;
            e.eventType = 144;
            const long long start = static_cast<long long>(tick) + r.startOffset;
            e.startTime = CheckedInt(start, "note start tick");
            e.endTime = CheckedInt(start + length - 20, "note end tick");
            if (t >= static_cast<int>(pitchShift.size())) throw OveError("track " + std::to_string(t) + " has no TRAK record");
            e.vaule1 = pitch + pitchShift[static_cast<std::size_t>(t)];
            e.vaule2 = r.velocity;
            e.track = t;
            e.voice = c.voice;
            e.noteType = noteType;
            e.dot = c.dots;
            e.tie = static_cast<OveEnum::TieType>(r.tie);
            e.noteHeadType = static_cast<OveEnum::NoteHeadType>(r.head);
            e.measureIndex = m;
            e.chord = hexian;
            e.x = note.noteX;
            e.y = note.noteY;
            e.inChord = n != 1;
            e.chordOffset = chordOffset;
            switch (r.line) {
            case -6: e.noteInLine = 6; break;
            case -4: e.noteInLine = 5; break;
            case -2: e.noteInLine = 4; break;
            case 0: e.noteInLine = 3; break;
            case 2: e.noteInLine = 2; break;
            case 4: e.noteInLine = 1; break;
            default: e.noteInLine = -1; break;
            }

            if (screenI < 0 || screenI >= static_cast<int>(oneScreenLine.size()))
                throw OveError("note outside the laid-out screens");
            const auto& screen = oneScreenLine[static_cast<std::size_t>(screenI)];
            if (screen[0] < note.noteX && note.noteX < screen[1]) {
                e.screenNO = screenI;
            } else if (note.noteX > screen[1]) {
                ++screenI;
                e.screenNO = screenI;
            }

            bool repeated = false;
            const long long limit = static_cast<long long>(e.startTime) - measAt(m).measBarTickCount;
            for (auto it = target.rbegin(); it != target.rend(); ++it) {
                if (it->startTime == e.startTime && it->vaule1 == e.vaule1) {
                    repeated = true;
                    break;
                }
                if (it->startTime < limit) break;
            }
            if (!repeated) {
                target.push_back(e);
                ++measNoteOnCount;
            }
            notes.push_back(note);
        }

        if (c.hasArticulations) {
            std::vector<Articulation> marks;
            for (const ArticulationRecord& a : c.articulations) {
                const auto code = static_cast<OveEnum::ArticulationType>(a.code);
                if (a.code == 30) spread = a.spread;
                if (std::any_of(marks.begin(), marks.end(), [code](const Articulation& e) { return e.articulation == code; }))
                    continue;
                Articulation mark;
                mark.articulation = code;
                mark.artUp = a.above;
                mark.artX = x;
                mark.artY1 = notes.empty() ? 0 : notes.front().noteY;
                mark.artY2 = notes.empty() ? 0 : notes.back().noteY;
                marks.push_back(mark);
            }
            data.articulationData.push_back(std::move(marks));
        }
    }

    hexian.clear();

    if (t == 0 && (head == 8 || head == 10) && n > 0) {
        const std::size_t w = std::min(n, RightNoteOnList.size());
        const std::size_t first = RightNoteOnList.size() - w;
        for (std::size_t e = first; e < RightNoteOnList.size(); ++e) {
            for (std::size_t f = e + 1; f < RightNoteOnList.size(); ++f) {
                const int a = RightNoteOnList[e].noteInLine;
                const int b = RightNoteOnList[f].noteInLine;
                if (head == 10 ? b < a : b > a) std::swap(RightNoteOnList[e], RightNoteOnList[f]);
            }
        }
        for (std::size_t e = first + 1; e < RightNoteOnList.size(); ++e) RightNoteOnList[e].chord = "";
    }

    if (n >= 2 && spread != 0) ArpeggioTick(target, static_cast<int>(n), spread);

    if (c.isRest && (c.voiceByte & 0x08)) return;
    data.noteData.push_back(std::move(notes));
}

// ---- conversion ----

int GuitarOveParse::stepLength(const MidEvent& e) const {
    int length = 0;
    switch (e.noteType) {
    case OveEnum::NoteType::Note_Whole: length = 4 * onePai; break;
    case OveEnum::NoteType::Note_Half: length = 2 * onePai; break;
    case OveEnum::NoteType::Note_Quarter: length = onePai; break;
    case OveEnum::NoteType::Note_Eight: length = onePai / 2; break;
    case OveEnum::NoteType::Note_Sixteen: length = onePai / 4; break;
    default: break;
    }
    if (e.dot == 1) length += length / 2;
    return length;
}

void GuitarOveParse::GetLeftMidis() {
    long long t = 0;
    for (const MidEvent& e : LeftNoteOnList) {
        Midi on;
        on.midi = e.vaule1 == 0 ? 0 : e.vaule1 - diao;
        on.chord = "";
        on.noteON = true;
        on.starTime = CheckedInt(t, "melody tick");
        on.xiaojiehao = e.measureIndex;
        on.lianyinxianLeft = e.tie == OveEnum::TieType::Tie_Start;
        on.lianyinxianRight = e.tie == OveEnum::TieType::Tie_End;
        t += stepLength(e);
        on.endTime = CheckedInt(t - 2, "melody tick");
        midis.push_back(on);
        if (e.tie == OveEnum::TieType::Tie_None || e.tie == OveEnum::TieType::Tie_End) {
            Midi off;
            off.midi = on.midi;
            off.starTime = on.endTime;
            off.endTime = on.endTime;
            off.xiaojiehao = e.measureIndex;
            midis.push_back(off);
        }
    }
    std::stable_sort(midis.begin(), midis.end(), [](const Midi& a, const Midi& b) { return a.starTime < b.starTime; });
}

void GuitarOveParse::GetBanTan() {
    long long t = 0;
    long long c = 0;
    for (const MidEvent& e : RightNoteOnList) {
        Midi on;
        on.midi = e.noteInLine;
        on.chord = SetChordName(e.chord);
        on.noteON = true;
        on.guitar = true;
        on.xiaojiehao = e.measureIndex;
        on.lianyinxianLeft = e.tie == OveEnum::TieType::Tie_Start;
        on.lianyinxianRight = e.tie == OveEnum::TieType::Tie_End;
        if (!e.inChord) inchord = false;
        if (e.x == lastX && inchord) {
            if (e.noteHeadType == OveEnum::NoteHeadType::NoteHead_Closed_Do ||
                e.noteHeadType == OveEnum::NoteHeadType::NoteHead_Closed_Re)
                c += 1;
            on.starTime = CheckedInt(c, "key tick");
            on.endTime = CheckedInt(t - 1, "key tick");
        } else {
            inchord = false;
            if (e.page == -1) {
                on.starTime = CheckedInt(t - 1, "key tick");
                on.endTime = CheckedInt(t - 2, "key tick");
                c = t;
            } else {
                on.starTime = CheckedInt(t, "key tick");
                c = t;
                t += stepLength(e);
                on.endTime = CheckedInt(t - 2, "key tick");
            }
        }
        lastX = e.x;
        inchord = e.inChord;
        banTan.push_back(on);
        if (e.tie == OveEnum::TieType::Tie_None || e.tie == OveEnum::TieType::Tie_End) {
            Midi off;
            off.midi = on.midi;
            off.guitar = true;
            off.starTime = on.endTime;
            off.endTime = on.endTime;
            off.xiaojiehao = on.xiaojiehao;
            xiaojiehao = on.xiaojiehao;
            banTan.push_back(off);
        }
    }
    std::stable_sort(banTan.begin(), banTan.end(), [](const Midi& a, const Midi& b) { return a.starTime < b.starTime; });
}

std::string GuitarOveParse::SetChordName(const std::string& name) const {
    if (name.empty()) return "";
    std::string result;
    for (const KeyChords& row : kKeyChords) {
        if (row.diao != diao) continue;
        for (int i = 0; i < 9; ++i)
            if (name == row.names[i]) {
                result = "chord" + std::to_string(i);
                break;
            }
        break;
    }
    if (result.empty() && shezhihexian != "0") {
        for (const std::string& item : SplitKeep(shezhihexian, "|")) {
            const auto parts = SplitKeep(item, ".");
            if (parts.size() < 2) throw OveError("chord-key label \"" + item + "\" without a '.'");
            const long long number = static_cast<long long>(ParseInt(parts[0])) - 1;
            if (name == parts[1]) result = "chord" + std::to_string(number);
        }
    }
    return result.empty() ? name : result;
}

void GuitarOveParse::ClearData() {
    RightNoteOnList.clear();
    lyricRightData.clear();
    LeftNoteOnList.clear();
    lyricLeftData.clear();
}

}  // namespace Overture
