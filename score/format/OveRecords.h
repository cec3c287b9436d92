#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "score/format/OveBytes.h"
#include "score/OveEnum.h"
#include "score/ScoreModel.h"

// Decoders of the OVE chunk records and elements into plain values. They only read (every read
// checked); what a reader does with the values is the reader's own.
namespace Overture {

// Key byte (0, 1..7 flats, 8..14 sharps) to a signed count.
int OveKeyToKey(int oveKey);

struct TrakRecord {
    OveEnum::ClefType clef = OveEnum::ClefType::Clef_Treble;
    int key = 0;            // signed count
    int transposition = 0;  // semitones
    int program = 0;        // negative stored as 0
    int percent = 0;
};
TrakRecord DecodeTrak(const ByteView& body);

struct LineRecord {
    int beginBar = 0, barCount = 0, staffCount = 0, yOffset = 0, leftXoffset = 0, rightXoffset = 0;
    // The x offsets as signed values, as the page readers take them.
    int signedLeftXoffset = 0, signedRightXoffset = 0;
};
LineRecord DecodeLine(const ByteView& body);

struct StaffRecord {
    OveEnum::ClefType clef = OveEnum::ClefType::Clef_Treble;
    int key = 0;
    bool visible = false;
    int offset = 0;  // below the top of its line, in file units
};
StaffRecord DecodeStaff(const ByteView& body);

struct PageRecord {
    int beginLine = 0, lineCount = 0, staffInterval = 0, lineInterval = 0, staffInlineInterval = 0;
    int lineBarCount = 0, pageLineCount = 0;
    long long width = 0, height = 0;  // file units, unsigned 32-bit
};
PageRecord DecodePage(const ByteView& body);

struct MeasRecord {
    bool pickup = false;
    OveEnum::BarlineType leftBarline = OveEnum::BarlineType::Barline_Default;
    OveEnum::BarlineType rightBarline = OveEnum::BarlineType::Barline_Default;
    int tempo100 = 0;   // tempo × 100
    int barTicks = 0;
    int barLength = 0;
};
MeasRecord DecodeMeas(const ByteView& body);

struct TimeBlock {
    int numerator = 0, denominator = 0, condTickCount = 0;
};
// The 36-byte time block of a COND body, at offset 2.
TimeBlock DecodeTimeBlock(const ByteView& condBody);

// One element of a COND body. Its handler consumes a type-dependent number of bytes after the
// 3-byte header; `next` is where the following element starts. The bytes it reads, and its texts,
// must lie in the chunk; bytes it only skips may run past the chunk's end, which ends the walk.
struct CondElementRecord {
    std::uint8_t type = 0;
    std::uint16_t length = 0;
    std::size_t next = 0;
    bool endsWalk = false;  // what it skips runs past the chunk: no element follows
    int tick = 0;        // tempo: int16 tick
    int tempo100 = 0;    // tempo × 100
    int repeatCode = 0;  // repeat symbol code
};
CondElementRecord DecodeCondElement(const ByteView& condBody, std::size_t offset);

std::vector<Hand> DecodeHands(const ByteView& body);
std::vector<HandData> DecodeHandData(const ByteView& body);

// The tie of a note record's second byte: the low two bits of its high nibble. The upper two
// mark glissandos, which leave the note sounding as untied.
OveEnum::TieType TieTypeOf(std::uint8_t tieByte);

struct NoteRecord {
    int head = 0;            // low 7 bits
    OveEnum::TieType tie = OveEnum::TieType::Tie_None;
    int staffNibble = 0;
    int accidentalByte = 0;
    int line = 0;            // staff position
    int key = 0;             // MIDI key
    int velocity = 0;
    int offVelocity = 0;
    int length = 0;
    int startOffset = 0;
};

struct ArticulationRecord {
    int length = 0;
    int code = 0;
    bool above = false;
    int spread = 0;  // code 30 only
};

struct ContainerRecord {
    bool grace = false;
    int voiceByte = 0;
    int voice = 0;
    int tick = 0;
    int xOffset = 0;
    int dots = 0;
    bool beamed = false;
    int noteType = 0;
    bool isRest = false;
    int restLine = 0;
    bool stemUp = false;
    int stemValue = 0;
    std::vector<NoteRecord> notes;
    bool hasArticulations = false;  // 16n + 18 <= body length
    std::vector<ArticulationRecord> articulations;
};
// type 128 is a rest, 112 and 144 notes.
ContainerRecord DecodeContainer(const ByteView& body, int type);

struct BeamSegmentRecord {
    int startMeasure = 0, stopMeasure = 0, startX = 0, stopX = 0;
};
struct BeamRecord {
    bool grace = false;
    int voice = 0;
    int staffCode = 0;
    int startLine = 0, stopLine = 0;
    bool valid = false;  // segment count agrees with the length
    std::vector<BeamSegmentRecord> segments;
};
BeamRecord DecodeBeam(const ByteView& body);
OveEnum::BeamType BeamTypeFromCode(int staffCode);

struct ClefRecord {
    int xOffset = 0;
    OveEnum::ClefType clef = OveEnum::ClefType::Clef_Treble;
};
ClefRecord DecodeClef(const ByteView& body);

struct WedgeRecord {
    OveEnum::WedgeType type = OveEnum::WedgeType::Wedge_Cres_Line;
    int startX = 0, yOffset = 0, height = 0, endMeasure = 0, endX = 0;
};
WedgeRecord DecodeWedge(const ByteView& body);

struct DynamicsRecord {
    int xOffset = 0, yOffset = 0;
    OveEnum::DynamicsType type = OveEnum::DynamicsType::Dynamics_pppp;
};
DynamicsRecord DecodeDynamics(const ByteView& body);

struct DecoratorRecord {
    int tick = 0, xOffset = 0, code = 0, value = 0;
};
DecoratorRecord DecodeDecorator(const ByteView& body);
OveEnum::ArticulationType GetArticulationType(int code);

int DecodeKeyElement(const ByteView& body);  // signed count

struct LyricRecord {
    int tick = 0;
    int verse = 0;
    std::string text;  // UTF-8
};
LyricRecord DecodeLyric(const ByteView& body);

struct OctaveRecord {
    int voice = 0, startTick = 0, startX = 0, code = 0, yOffset = 0, endX = 0, endTick = 0;
};
OctaveRecord DecodeOctaveShift(const ByteView& body);
// Position from the shift code's low nibble; `octave` receives its semitones.
OveEnum::OctaveShiftPosition extractOctave(int octaveShift, int& octave);

std::string DecodeTextElement(const ByteView& body);  // UTF-8

struct TieRecord {
    int startX = 0, leftLine = 0, rightLine = 0, endMeasure = 0, endX = 0;
    int leftXoffset = 0, leftYoffset = 0, rightXoffset = 0, rightYoffset = 0, height = 0;
};
TieRecord DecodeTie(const ByteView& body);

struct ControllerRecord {
    int tick = 0, value = 0, controller = 0;
};
ControllerRecord DecodeController(const ByteView& body);

}  // namespace Overture
