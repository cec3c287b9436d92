#pragma once

#include <string>
#include <vector>

#include "drawing/kit/Degrees.h"
#include "drawing/kit/ScoreDrawing.h"
#include "score/OveEnum.h"
#include "score/ScoreModel.h"

// Numbered-notation notes, underline beams and ties, shared by the strip and the page variant;
// the values the two differ in are the style's.
namespace drawing {

using JwpNote = Overture::OveEnum::JwpNote;

struct NumberedStyle {
    float pageOffset = 0;               // W: added to every x
    engine::Vec3 scales{1, 1, 0};       // the reader's default glyph scale (dashes)
    engine::Vec3 head{2, 2, 0};             // movable do (ShouDiaoJianPu)
    engine::Vec3 headFixed{1.5f, 1.7f, 0};  // fixed do (GuDingJianPu), at noteX + 5
    engine::Vec3 grace{1.3f, 1.3f, 0};
    engine::Vec3 graceFixed{1.1f, 1.3f, 0};
    bool graceKeyAccidentalFollowsHead = false;  // the grace key accidental at the head's shifted x - 3, not noteX - 3
    bool graceDottedHalfDash = false;  // a dotted half grace note gets the second dash (+55), without the first
    engine::Vec3 dot{1.6f, 1.6f, 0};       // octave and augmentation dots
    float accidentalX = -17;               // the written accidental in movable do, from noteX
    engine::Vec3 accidentalFixed{1, 1, 0};  // its scale in fixed do
    int curvePoints = 101;                 // points of a tie
};
inline constexpr NumberedStyle kStripNumbers{};
// The numbered pages: heads, dots and accidentals at their page sizes, ties of 71 points. The
// page offset is set for each page.
inline constexpr NumberedStyle kPageNumbers{.head{1.8f, 1.8f, 0},
                                            .headFixed{1.5f, 1.6f, 0},
                                            .graceFixed{1.3f, 1.3f, 0},
                                            .graceKeyAccidentalFollowsHead = true,
                                            .graceDottedHalfDash = true,
                                            .dot{1.5f, 1.5f, 0},
                                            .accidentalX = -20,
                                            .accidentalFixed{1.2f, 1.2f, 0},
                                            .curvePoints = 71};

// "Sharp" or "Flat" when the key signature of noteKey (-7 to 7) alters fixed-do degree noteNo
// (1 C ... 7 B), else "null".
std::string GetNoteAccidental(int noteKey, int noteNo);

// The key label "1=G" ... "1=bC" of a key from -7 to 7; nullptr for 0 and any other value.
const char* KeyLabel(int key);

// Pitch class of the tonic of noteKey (-7 to 7; 0 otherwise).
int TonicPitchClass(int noteKey);

// Digits, key accidentals, dashes, octave and augmentation dots and written accidentals of every
// note and rest of a track's containers. Fixed do sets each note's noteKey to 0.
void DrawNoteData(ScoreDrawing& out, std::vector<std::vector<Overture::Note>>& noteData, JwpNote mode,
                  const NumberedStyle& style);
void DrawNoteHead(ScoreDrawing& out, Overture::Note& note, int nber, JwpNote mode, const NumberedStyle& style);

// Underlines: one line of width 2 per beam, 7 px beyond its ends; a one-note stub 8 px long.
void DrawBeam(ScoreDrawing& out, const std::vector<std::vector<Overture::Beam>>& beamData, const NumberedStyle& style);

// One arch of width 4 per tie, anchored 30 px above the track's middle line, lifted 20 px more.
void DrawTie(ScoreDrawing& out, const std::vector<Overture::Tie>& tieData, float center, const NumberedStyle& style);

}  // namespace drawing
