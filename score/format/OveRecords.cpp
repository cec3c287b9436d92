/*
 * Reads the bodies of OVE chunks and elements at fixed byte offsets and returns plain records.
 * Reads go through ByteView, so a body too short for one of them throws OveError and no partial
 * record comes back. The decoders share no changing state and can run in any order. Several fields
 * stay raw codes, which separate functions here turn into enum values. COND elements are the
 * exception to one body per call: the caller passes each result's next offset back in until the
 * walk ends.
 */
#include "score/format/OveRecords.h"

namespace Overture {

// Flats come out negative and sharps positive: 3 gives -3, 10 gives 3. The input range is not
// checked here.
int OveKeyToKey(int oveKey) {
    if (oveKey == 0) return 0;
    if (oveKey >= 8) return oveKey - 7;
    return -oveKey;
}

TrakRecord DecodeTrak(const ByteView& body) {
    // The highest offset read below is 129, so this one test covers them all and names the record
    // in its message.
    if (body.size() < 130) throw OveError("TRAK record of " + std::to_string(body.size()) + " bytes, below 130");
    TrakRecord r;
    r.clef = static_cast<OveEnum::ClefType>(body.i8(90));
    r.key = OveKeyToKey(body.i8(92));
    r.transposition = body.i8(121);
    // Read as signed, so bytes 128 to 255 come out negative and end as 0: 0xFF reads as -1.
    r.program = body.i8(129);
    if (r.program < 0) r.program = 0;
    r.percent = body.u8(93);
    return r;
}

LineRecord DecodeLine(const ByteView& body) {
    LineRecord r;
    r.beginBar = body.u16(2);
    r.barCount = body.u16(4);
    r.staffCount = body.u16(6);
    r.yOffset = body.u16(12);
    r.leftXoffset = body.u16(14);
    r.rightXoffset = body.u16(16);
    // The same bytes as the unsigned pair above, read with a sign: 0xFFF0 is 65520 there and -16
    // here.
    r.signedLeftXoffset = body.i16(14);
    r.signedRightXoffset = body.i16(16);
    return r;
}

StaffRecord DecodeStaff(const ByteView& body) {
    StaffRecord r;
    r.clef = static_cast<OveEnum::ClefType>(body.u8(7));
    r.key = OveKeyToKey(body.u8(8));
    r.visible = body.u8(11) != 0;
    r.offset = body.i16(24);
    return r;
}

PageRecord DecodePage(const ByteView& body) {
    PageRecord r;
    r.beginLine = body.u16(0);
    r.lineCount = body.u16(2);
    r.staffInterval = body.u16(8);
    r.lineInterval = body.u16(10);
    r.staffInlineInterval = body.u16(12);
    r.lineBarCount = body.u16(14);
    r.pageLineCount = body.u16(16);
    // u32 returns a signed value. Without the cast, 0x80000000 would widen to a negative width
    // instead of 2147483648.
    r.width = static_cast<std::uint32_t>(body.u32(34));
    r.height = static_cast<std::uint32_t>(body.u32(38));
    return r;
}

MeasRecord DecodeMeas(const ByteView& body) {
    MeasRecord r;
    body.u8(2);
    r.pickup = body.u8(3) != 0;
    r.leftBarline = static_cast<OveEnum::BarlineType>(body.u8(8));
    r.rightBarline = static_cast<OveEnum::BarlineType>(body.u8(9));
    r.tempo100 = body.u16(10);
    r.barTicks = body.u16(12);
    r.barLength = body.u16(14);
    // The value is dropped, but the read makes a body under 28 bytes throw; the fields used end at
    // byte 15.
    body.u16(26);
    return r;
}

TimeBlock DecodeTimeBlock(const ByteView& condBody) {
    // Taking the whole block makes a COND body under 38 bytes throw, although only its first 8
    // bytes are used.
    const ByteView block = condBody.sub(2, 36, "COND time block");
    TimeBlock t;
    t.numerator = block.u8(0);
    t.denominator = block.u8(1);
    t.condTickCount = block.u16(6);
    return t;
}

namespace {
// Rounds a text length up to an odd number: 4 gives 5, 5 stays 5, and an empty text still takes 1
// byte.
std::size_t PaddedOdd(std::size_t n) { return n % 2 == 0 ? n + 1 : n; }
}  // namespace

// Works out how many bytes the element uses after its header, by type, and derives the next offset
// from that. For several types the declared length plays no part: type 10 at offset 100 has p =
// 103 and uses 49 bytes, so next is 152. In a 140-byte body those bytes do not fit, so next
// becomes 140 and endsWalk is set.
CondElementRecord DecodeCondElement(const ByteView& body, std::size_t offset) {
    // Only the header, the bytes the handler reads and its texts must lie in the chunk: what the
    // handler skips (the declared length among them) may run past it, and then ends the walk.
    CondElementRecord r;
    r.length = body.u16(offset);
    r.type = body.u8(offset + 2);
    // Must come before bodyLen is computed: that subtraction is unsigned and would wrap to a huge
    // count for a length below 7.
    if (r.length < 7) throw OveError("element length " + std::to_string(r.length) + " below 7 at " + std::to_string(offset));
    const std::size_t p = offset + 3;  // the handlers read from the byte after the header
    const std::size_t bodyLen = r.length - 7u;
    // Only checks that a text lies in the chunk, since its content is not kept.
    const auto text = [&](std::size_t at, std::size_t n) {
        if (!body.has(p + at, n)) body.fail(p + at, n);
    };
    std::size_t used = 0;
    switch (r.type) {
    case 9: {
        const std::size_t c = body.u8(p + 10);
        used = 11;
        // The 8-byte entries count only if the declared length matches them exactly: c = 2 needs
        // bodyLen 27, a length of 34. Otherwise just the 11 fixed bytes are used.
        if (c >= 1 && bodyLen == 11 + 8 * c) used += 8 * c;
        break;
    }
    case 10: used = 49; break;
    case 28:
        r.tick = body.i16(p + 3);
        r.tempo100 = body.u16(p + 13);
        // The reads end 15 bytes after the header; the other 84 are only skipped and may run past
        // the chunk.
        used = 99;
        break;
    case 29: {
        const std::uint8_t flags = body.u8(p + 9);
        const std::size_t n = body.u16(p + 41);
        text(43, n);
        used = 43 + n;
        // With this bit set, 6 bytes follow the text and no lists are looked for.
        if (flags & 0x20) {
            used += 6;
            break;
        }
        for (int list = 0; list < 2; ++list) {
            if (used >= bodyLen) break;
            const std::size_t c = body.u16(p + used);
            used += 2;
            const std::size_t after = used + 8 * c;
            // The first list needs only to fit in the declared body, while the second must end
            // exactly at its end. With n = 0 and bodyLen 55, a first count of 1 moves used from 45
            // to 53, and a second count of 0 ends at 55 and is taken. A refused list still leaves
            // its 2 count bytes used.
            const bool take = list == 0 ? after <= bodyLen : after == bodyLen;
            if (!take) break;
            used = after;
        }
        break;
    }
    // Uses the declared body but at least 35 bytes: a length of 20 declares 13, and 35 are still
    // used.
    case 37: used = bodyLen > 35 ? bodyLen : 35; break;
    case 48: used = 19; break;
    case 49: {
        body.u16(p + 3);
        r.repeatCode = body.u8(p + 9);
        body.i16(p + 23);
        body.i16(p + 25);
        const std::size_t n = body.u16(p + 42);
        text(44, n);
        // A 4-byte text uses 44 + 5 bytes. The filler byte is skipped, not checked.
        used = 44 + PaddedOdd(n);
        break;
    }
    case 50: {
        body.u16(p + 27);
        const std::size_t n = body.u8(p + 39);
        text(40, n);
        used = 40 + PaddedOdd(n);
        break;
    }
    // Other types go by their declared length: 20 gives 13 body bytes, so next is offset + 16, the
    // same L - 4 step OveElementWalker takes.
    default: used = bodyLen; break;
    }
    // An element ending exactly at the chunk's end leaves endsWalk false with next equal to the
    // body size, so a caller has to test next as well.
    r.endsWalk = !body.has(p, used);
    r.next = r.endsWalk ? body.size() : p + used;
    return r;
}

std::vector<Hand> DecodeHands(const ByteView& body) {
    std::vector<Hand> hands;
    ByteCursor c(body);
    // No entry count is stored, so entries are read until the bytes run out. An empty body gives
    // an empty list, and a cut-off last entry throws. A 4-byte name makes an entry of 1 + 4 + 1 +
    // 4 = 10 bytes.
    while (!c.atEnd()) {
        Hand h;
        const std::size_t n = c.u8();
        const ByteView name = c.bytes(n);
        h.handType = name.text(0, n);
        h.keyCha = c.u8();
        h.startTime = c.u32();
        hands.push_back(std::move(h));
    }
    return hands;
}

std::vector<HandData> DecodeHandData(const ByteView& body) {
    std::vector<HandData> poses;
    ByteCursor c(body);
    while (!c.atEnd()) {
        HandData d;
        const std::size_t n = c.u8();
        d.handType = c.bytes(n).text(0, n);
        // floatCount fixes the size of an entry, so changing it moves the start of every later
        // one. These floats are little-endian, unlike the integers.
        for (int i = 0; i < HandData::floatCount; ++i) d.value(i) = c.f32le();
        poses.push_back(std::move(d));
    }
    return poses;
}

OveEnum::TieType TieTypeOf(std::uint8_t tieByte) { return static_cast<OveEnum::TieType>((tieByte >> 4) & 0x03); }

ContainerRecord DecodeContainer(const ByteView& body, int type) {
    ContainerRecord r;
    r.grace = body.u16(0) == 0x3C00;
    r.voiceByte = body.u8(2);
    r.voice = r.voiceByte & 0x07;
    r.tick = body.i16(3);
    r.xOffset = body.i16(5);
    const std::uint8_t flags = body.u8(11);
    r.dots = flags & 0x03;
    r.beamed = (flags & 0x10) != 0;
    r.noteType = body.u8(12) & 0x0F;
    r.isRest = type == 128;
    // A rest ends here, before the stem, note and articulation bytes, so 14 bytes are enough for
    // it.
    if (r.isRest) {
        r.restLine = body.i8(13);
        return r;
    }
    const std::uint8_t stem = body.u8(13);
    r.stemUp = (stem & 0x80) != 0;
    // The low 7 bits form a signed number from -64 to 63: 0x05 gives 5, and 0xFE gives 126 - 128 =
    // -2 with stemUp set.
    r.stemValue = stem % 128;
    if (stem & 0x40) r.stemValue -= 128;
    const std::size_t n = body.u8(16);
    r.notes.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t o = 17 + 16 * i;
        NoteRecord note;
        note.head = body.u8(o) & 0x7F;
        note.tie = TieTypeOf(body.u8(o + 1));
        note.staffNibble = body.u8(o + 2) & 0x0F;
        note.accidentalByte = body.u8(o + 3);
        note.line = body.i8(o + 5);
        note.key = body.u8(o + 7);
        note.velocity = body.u8(o + 8);
        note.offVelocity = body.u8(o + 9);
        note.length = body.u16(o + 12);
        note.startOffset = body.i16(o + 14);
        r.notes.push_back(note);
    }
    // True when at least one byte follows the notes: with n = 2 they end at 49, so a body of 50
    // bytes qualifies.
    r.hasArticulations = 16 * n + 18 <= body.size();
    if (r.hasArticulations) {
        std::size_t p = 17 + 16 * n;
        std::size_t c = 16 * n + 18;
        // c stays p + 1, so the loop runs while a byte is left at p. One to three leftover bytes
        // make the reads below throw.
        while (c <= body.size()) {
            ArticulationRecord a;
            a.length = body.u16(p);
            a.code = body.u8(p + 2);
            a.above = body.u8(p + 3) != 0;
            // The minimum also guarantees progress: a length of 0 would repeat the same record
            // forever.
            if (a.length < 8) throw OveError("articulation record of length " + std::to_string(a.length) + " below 8");
            if (a.code == 30) a.spread = body.i8(p + 33);
            r.articulations.push_back(a);
            p += static_cast<std::size_t>(a.length);
            c += static_cast<std::size_t>(a.length);
        }
    }
    return r;
}

BeamRecord DecodeBeam(const ByteView& body) {
    BeamRecord r;
    r.grace = body.u8(0) == 60;
    r.voice = body.u8(2) & 0x07;
    r.staffCode = body.u8(10);
    const int count = body.u8(11);
    r.startLine = body.i8(13);
    r.stopLine = body.i8(14);
    // Signed, because a body under 23 bytes would wrap an unsigned size. Up to 15 spare bytes are
    // tolerated: sizes 55 to 70 all give 2.
    const long long fits = (static_cast<long long>(body.size()) - 23) / 16;
    r.valid = count == fits;
    // A count mismatch does not throw. The fields above stay filled and segments stays empty, so
    // callers need to test valid.
    if (!r.valid) return r;
    for (int k = 0; k < count; ++k) {
        const std::size_t o = 23 + 16 * static_cast<std::size_t>(k);
        BeamSegmentRecord s;
        s.startMeasure = body.u8(o + 2);
        s.stopMeasure = body.u8(o + 3);
        s.startX = body.i16(o + 4);
        s.stopX = body.i16(o + 6);
        r.segments.push_back(s);
    }
    return r;
}

OveEnum::BeamType BeamTypeFromCode(int c) {
    // 0 up, 1 none, 2 down for each end
    const int left = c >= 128 ? 0 : (c >= 32 ? 2 : 1);
    // Code 0x24 has no 0x10 bit and a low nibble of 4, so the right end is down; being at least
    // 32, it puts the left end down too.
    const int right = (c & 0x10) ? 0 : ((c & 0x0F) > 3 ? 2 : 1);
    // Rows are the left end and columns the right, both in the order up, none, down.
    static const OveEnum::BeamType table[3][3] = {
        {OveEnum::BeamType::LeftUp_RightUp, OveEnum::BeamType::LeftUp_RightNone, OveEnum::BeamType::LeftUp_RightDown},
        {OveEnum::BeamType::LeftNone_RightUp, OveEnum::BeamType::LeftNone_RightNone, OveEnum::BeamType::LeftNone_RightDown},
        {OveEnum::BeamType::LeftDown_RightUp, OveEnum::BeamType::LeftDown_RightNone, OveEnum::BeamType::LeftDown_RightDown},
    };
    return table[left][right];
}

ClefRecord DecodeClef(const ByteView& body) {
    ClefRecord r;
    r.xOffset = body.i16(5);
    r.clef = static_cast<OveEnum::ClefType>(body.u8(9));
    body.i8(10);
    return r;
}

WedgeRecord DecodeWedge(const ByteView& body) {
    WedgeRecord r;
    r.startX = body.i16(5);
    const int k = body.u8(9);
    r.yOffset = body.i16(11);
    const int high = k >> 4;
    switch (high) {
    case 2: r.type = OveEnum::WedgeType::Wedge_Cres; break;
    case 4: r.type = OveEnum::WedgeType::Wedge_Decresc_Line; break;
    case 6: r.type = OveEnum::WedgeType::Wedge_Decresc; break;
    default: r.type = OveEnum::WedgeType::Wedge_Cres_Line; break;
    }
    const bool doubleLine = (k & 0x08) != 0;
    // Bit 0x08 overrides the shape chosen by the high nibble: 0x20 is Wedge_Cres, 0x28 is
    // Wedge_Double_Line.
    if (doubleLine) r.type = OveEnum::WedgeType::Wedge_Double_Line;
    // These two shapes store no height and take endX unsigned. The others read a height and a
    // signed endX, where a negative value becomes 1024.
    if ((high == 2 || high == 6) && !doubleLine) {
        r.endMeasure = body.u16(17);
        r.endX = body.u16(19);
        r.height = 0;
    } else {
        r.height = body.i16(15);
        r.endMeasure = body.u16(17);
        r.endX = body.i16(19);
        if (r.endX < 0) r.endX = 1024;
    }
    return r;
}

DynamicsRecord DecodeDynamics(const ByteView& body) {
    DynamicsRecord r;
    r.xOffset = body.i16(5);
    r.yOffset = body.u16(9);
    r.type = static_cast<OveEnum::DynamicsType>(body.u8(11) & 0x0F);
    body.u8(12);
    return r;
}

DecoratorRecord DecodeDecorator(const ByteView& body) {
    DecoratorRecord r;
    r.tick = body.i16(3);
    r.xOffset = body.i16(5);
    r.code = body.u8(15);
    r.value = body.u8(29);
    return r;
}

OveEnum::ArticulationType GetArticulationType(int code) {
    using A = OveEnum::ArticulationType;
    // Runs of codes map by arithmetic, 49 to 7 and 204 to 26, so they depend on the numeric order
    // of ArticulationType.
    if (code >= 49 && code <= 53) return static_cast<A>(7 + code - 49);
    if (code >= 204 && code <= 207) return static_cast<A>(26 + code - 204);
    switch (code) {
    case 48: return A::Articulation_Open_String;
    case 107: return A::Articulation_Flat_Accidental_For_Trill;
    case 108: return A::Articulation_Sharp_Accidental_For_Trill;
    case 109: return A::Articulation_Natural_Accidental_For_Trill;
    case 160: return A::Articulation_Minor_Trill;
    case 161: return A::Articulation_Major_Trill;
    case 162: return A::Articulation_Trill_Section;
    case 166: return A::Articulation_Turn;
    case 168: return A::Articulation_Tremolo_Eighth;
    case 169: return A::Articulation_Tremolo_Sixteenth;
    case 170: return A::Articulation_Tremolo_Thirty_Second;
    case 171: return A::Articulation_Tremolo_Sixty_Fourth;
    case 178: return A::Articulation_Fermata;
    case 179: return A::Articulation_Fermata_Inverted;
    case 185: return A::Articulation_Pause;
    case 186: return A::Articulation_Grand_Pause;
    case 192: return A::Articulation_Marcato;
    case 193: return A::Articulation_Marcato_Dot;
    case 194: return A::Articulation_SForzando;
    case 195: return A::Articulation_SForzando_Dot;
    case 196: return A::Articulation_SForzando_Inverted;
    case 197: return A::Articulation_SForzando_Dot_Inverted;
    case 198: return A::Articulation_Staccatissimo;
    case 199: return A::Articulation_Staccato;
    case 200: return A::Articulation_Tenuto;
    case 201: return A::Articulation_Natural_Harmonic;
    case 202: return A::Articulation_Artificial_Harmonic;
    case 203: return A::Articulation_Plus_Sign;
    case 208: return A::Articulation_Pedal_Down;
    case 209: return A::Articulation_Pedal_Up;
    case 214: return A::Articulation_Heavy_Attack;
    case 215: return A::Articulation_Heavier_Attack;
    default: return A::Articulation_None;
    }
}

int DecodeKeyElement(const ByteView& body) {
    const int n = body.u8(9);
    body.u8(14);
    return OveKeyToKey(n);
}

LyricRecord DecodeLyric(const ByteView& body) {
    LyricRecord r;
    r.tick = body.i16(3);
    r.verse = body.u8(22);
    // The last byte is left out: a 40-byte body gives the 10 bytes from 29 to 38. The size test
    // keeps the subtraction from wrapping, and a shorter body leaves the text empty.
    if (body.size() >= 30) r.text = DecodeGb2312(body.sub(29, body.size() - 30));
    return r;
}

OctaveRecord DecodeOctaveShift(const ByteView& body) {
    OctaveRecord r;
    r.voice = body.u8(2);
    r.startTick = body.i16(3);
    r.startX = body.i16(5);
    r.code = body.u8(9) & 0x0F;
    r.yOffset = body.i16(11);
    r.endX = body.u16(17);
    r.endTick = body.u16(19);
    return r;
}

OveEnum::OctaveShiftPosition extractOctave(int octaveShift, int& octave) {
    static const int semitones[4] = {12, -12, 24, -24};
    static const OveEnum::OctaveShiftPosition positions[4] = {
        OveEnum::OctaveShiftPosition::OctavePosition_Continue, OveEnum::OctaveShiftPosition::OctavePosition_Stop,
        OveEnum::OctaveShiftPosition::OctavePosition_Start, OveEnum::OctaveShiftPosition::OctavePosition_Stop_Start};
    // Bits 0 and 1 pick the semitones, bits 2 and 3 the position: 6 gives 24 and Stop, 11 gives
    // -24 and Start. The mask keeps both indexes within 0 to 3.
    const int n = octaveShift & 0x0F;
    octave = semitones[n % 4];
    return positions[n / 4];
}

std::string DecodeTextElement(const ByteView& body) {
    // A length in bytes, not characters; one that runs past the body throws.
    const std::size_t n = body.u16(41);
    return DecodeGb2312(body.sub(43, n));
}

TieRecord DecodeTie(const ByteView& body) {
    TieRecord r;
    r.startX = body.i16(5);
    r.leftLine = body.i16(11);
    r.rightLine = body.i16(13);
    r.endMeasure = body.u16(15);
    r.endX = body.i16(17);
    r.leftXoffset = body.i16(19);
    r.leftYoffset = body.i16(21);
    r.rightXoffset = body.i16(23);
    r.rightYoffset = body.i16(25);
    r.height = body.i16(27);
    return r;
}

ControllerRecord DecodeController(const ByteView& body) {
    ControllerRecord r;
    // Unsigned, unlike the lyric and decorator ticks: 0xFFFF is 65535 here, not -1.
    r.tick = body.u16(3);
    r.value = body.u8(5);
    r.controller = body.u8(6);
    // The copy is discarded, but it makes a body under 9 bytes throw.
    body.copy(7, 2);
    return r;
}

}  // namespace Overture
