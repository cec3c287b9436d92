/*
 * Holds a score as a tree: a Page owns its Lines, a Line owns its Staffs and Meas records, and a
 * Meas owns one MeasBdatData per track with that track's notes and signs. Constructors take the
 * staff or track count and size the vectors that depend on it, while the remaining vectors start
 * empty and grow as records are read. Everything is held by value, so copying a Page copies the
 * whole tree below it.
 */
#pragma once

#include <string>
#include <vector>

#include "score/OveEnum.h"

// The records an OVE score is read into: plain data, filled by the readers, read by the drawing.
namespace Overture {

struct Staff {
    OveEnum::ClefType clef = OveEnum::ClefType::Clef_Treble;
    int key = 0;
    bool visible = false;
    int centerOffsetY = 0;
};

struct StaffLine {
    int page = 0;
    int line = 0;
    float left = 0, right = 0, top = 0, botton = 0;
};

struct TrakHead {
    int key = 0;
    OveEnum::ClefType clef = OveEnum::ClefType::Clef_Treble;
    int percent = 0;
};

struct Tie {
    float xbegin = 0, xEnd = 0;
    int leftXoffset = 0, leftYoffset = 0, rightXoffset = 0, rightYoffset = 0;
    int leftLine = 0, rightLine = 0;
    int height = 0;
    int staff = 0;
    int voice = 0;
};

struct Wedge {
    OveEnum::WedgeType wedgeType = OveEnum::WedgeType::Wedge_Cres_Line;
    int wedgeHeight = 0;
    float shartX = 0, endX = 0, wedgeY = 0;
};

struct Clef {
    float clefXOffset = 0;
    OveEnum::ClefType clefType = OveEnum::ClefType::Clef_Treble;
};

struct Dynamics {
    float dynamicsX = 0, dynamicsY = 0;
    OveEnum::DynamicsType dynamicsType = OveEnum::DynamicsType::Dynamics_pppp;
};

struct Lyric {
    int lyricStartTick = 0;
    std::string lyric;
    int screenNO = 0;
};

struct Geci {
    std::string lyric;
    std::vector<Lyric> lineLyric;
};

// The zero defaults name real values such as a double whole note or a treble clef, so a field left
// unset looks the same as one set to 0.
struct Note {
    int noteInLine = 0;
    OveEnum::NoteType noteType = OveEnum::NoteType::Note_DoubleWhole;
    int noteVoice = 0;
    OveEnum::AccidentalType noteAccidental = OveEnum::AccidentalType::Accidental_Normal;
    int noteDot = 0;
    float noteStemY = 0;
    bool noteIsGrace = false;
    bool noteInBeam = false;
    bool noteStemUp = false;
    bool isNote = false;
    OveEnum::ClefType noteClef = OveEnum::ClefType::Clef_Treble;
    int noteKey = 0;
    float noteX = 0, noteY = 0;
    int startTime = 0;
    float noteStaffCenter = 0;
    int noteMid = 0;
    OveEnum::TieType noteTieType = OveEnum::TieType::Tie_None;
};

struct Beam {
    bool beamIsGrace = false;
    int beamVoice = 0;
    int beamStartOffset = 0, beamStopOffset = 0;
    bool beamLeftUp = false, beamRightUp = false;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct Octave {
    float startX = 0, endX = 0, posY = 0;
    int startTick = 0, endTick = 0;
    int vaule = 0;
    int voice = 0;
    OveEnum::OctaveShiftPosition octaveShiftPosition = OveEnum::OctaveShiftPosition::OctavePosition_Start;
};

// A default record reads as a major trill; Articulation_None has to be set explicitly.
struct Articulation {
    OveEnum::ArticulationType articulation = OveEnum::ArticulationType::Articulation_Major_Trill;
    bool artUp = false;
    float artX = 0, artY1 = 0, artY2 = 0;
};

struct MeasBdatData {
    // Separate from clefData below and from Meas::clef, which holds bare clef types without an
    // offset.
    std::vector<Clef> clef;
    // Notes, articulations and beams are lists of lists; an inner list has to be added before it
    // can be indexed.
    std::vector<std::vector<Note>> noteData;
    std::vector<std::vector<Articulation>> articulationData;
    std::vector<std::vector<Beam>> beamData;
    std::vector<Clef> clefData;
    std::vector<Dynamics> dynamicsData;
    std::vector<Wedge> wedgeData;
    std::vector<Octave> octaveData;
    std::vector<Tie> tieData;
};

struct Meas {
    // truckCount has to be zero or more: the cast turns a negative count into a huge size and the
    // vector constructor throws. Both vectors get this length, so one track index is valid for
    // clef and measBdatData alike.
    explicit Meas(int truckCount)
        : clef(static_cast<std::size_t>(truckCount), OveEnum::ClefType::Clef_Treble),
          measBdatData(static_cast<std::size_t>(truckCount)) {}

    std::vector<OveEnum::RepeatType> repeat;
    int RepeatJump = 0;
    bool pickup = false;
    int measLineLength = 0;
    int measBarLength = 0;
    OveEnum::BarlineType measLeftBarline = OveEnum::BarlineType::Barline_Default;
    OveEnum::BarlineType measRightBarline = OveEnum::BarlineType::Barline_Default;
    int measBarTickCount = 0;
    int measCondTickCount = 0;
    int tickBegin = 0;
    float measStartX = 0, measLength = 0, measTempiKeyOffset = 0;
    // Starts at 10000 instead of 0, so a measure without a key can be told from one whose key is
    // 0. Handle the special values before calculating with it.
    int key = 10000;     // 10000 no key element, 1000 unchanged, ±11..17 cancelled
    int numerator = 0;   // 1000 when unchanged
    int denominator = 0;
    std::vector<OveEnum::ClefType> clef;
    std::vector<MeasBdatData> measBdatData;
};

struct Line {
    // A count of zero or less gives no staves, where a plain cast would turn -1 into a huge size.
    // The measures are not created here.
    explicit Line(int staffTotal) : staff(static_cast<std::size_t>(staffTotal > 0 ? staffTotal : 0)) {}

    int lineLenghtRead = 0;
    float lineLenght = 0;
    float lineMeasLenghtCount = 0;
    float measCountLenght = 0;
    int beginBar = 0, barCount = 0, staffCount = 0, yOffset = 0;
    float leftXoffset = 0, rightXoffset = 0;
    std::vector<Staff> staff;
    std::vector<Meas> meas;
};

struct Page {
    // Builds one Line and copies it, so Page(2, 3) has three independent lines with two staves
    // each. A LineCount of zero or less gives none. The lineCount field is not set from the
    // argument.
    Page(int tracksCount, int LineCount)
        : line(static_cast<std::size_t>(LineCount > 0 ? LineCount : 0), Line(tracksCount)) {}

    int beginLine = 0, lineCount = 0, staffInterval = 0, lineInterval = 0, staffInlineInterval = 0;
    int lineBarCount = 0, pageLineCount = 0;
    int leftMargin = 25, topMargin = 0, rightMargin = 25, bottomMargin = 0;
    int pageWidth = 0, pageHeight = 0;
    float upY = 0, downY = 0;
    std::vector<Line> line;
};

struct Hand {
    std::string handType;
    int keyCha = 0;
    int startTime = 0;
    int handIndex = 0;
};

// Six floats per joint, in the order of the format's DATA records.
#define VELTO_HAND_JOINT(j) float x_Pos_##j = 0, y_Pos_##j = 0, z_Pos_##j = 0, x_Rot_##j = 0, y_Rot_##j = 0, z_Rot_##j = 0;
// This one list drives both the member declarations and the pointer table in HandData::value,
// which keeps their order equal. Reordering it changes which float an index means: joint k (from
// 0) starts at 6 * k, so y_Rot of index1, the third joint, is 2 * 6 + 4 = 16.
#define VELTO_HAND_JOINTS(X) \
    X(arm) X(finesse) X(index1) X(index2) X(index3) X(middle1) X(middle2) X(middle3) X(pinky1) \
    X(pinky2) X(pinky3) X(pinky4) X(ring1) X(ring2) X(ring3) X(thumb1) X(thumb2) X(thumb3)

struct HandData {
    // Has to equal 6 times the number of joints, here 6 * 18. If it is too small the table in
    // value() does not compile; if it is too large the extra slots are null pointers.
    static constexpr int floatCount = 108;

    std::string handType;
    VELTO_HAND_JOINTS(VELTO_HAND_JOINT)

    // The i-th float in declaration order (0 .. 107).
    float& value(int i);
};

// Stores only where the tempo begins; there is no end tick.
struct MidiTempo {
    int startTick = 0;
    int tempo = 0;
};

}  // namespace Overture
