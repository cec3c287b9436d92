#pragma once

// What the music glyphs' templates show: each template's SMuFL glyph with the font's ink box, the
// scale it is drawn at and the size of a staff space there; and the clef of every clef kind.
#include <stdexcept>
#include <string>

#include "score/OveEnum.h"

namespace drawing_test {

// Pixels of a staff space at scale 1 for each kind of glyph: staff glyphs reach staff size (12 px
// a space) at the scale they are drawn at; a sharp is 13 px high at scale 1 (drawn at 2.5 on a
// staff, 1.8 beside numbered digits); a segno 12 px (drawn at 2); a dot 3 px; the brace 35 px.
constexpr float StaffAt(float scale) { return 12 / scale; }
constexpr float kAccidental = 13 / 2.792f;
constexpr float kRepeatMark = 12 / 3.144f;
constexpr float kDot = 3 / 0.4f;
constexpr float kBrace = 35 / 3.988f;

struct GlyphBox {
    const char* name;
    unsigned code;        // SMuFL code point
    float scale;          // drawn at
    float space;          // px of a staff space at scale 1
    float width, height;  // the font's ink box, in staff spaces
    float origin = -1;    // a clef's origin above the bottom of its ink, in staff spaces; else -1
};

// The boxes are Bravura's glyph bounding boxes.
inline constexpr GlyphBox kGlyphBoxes[] = {
    {"Dot", 0xE1E7, 1.6f, kDot, 0.4f, 0.4f},
    {"Brace", 0xE000, 1, kBrace, 0.32f, 3.988f},
    {"Sharp", 0xE262, 2.5f, kAccidental, 0.996f, 2.792f},
    {"Flat", 0xE260, 2.5f, kAccidental, 0.904f, 2.456f},
    {"Reduction", 0xE261, 2.5f, kAccidental, 0.672f, 2.704f},
    {"DoubleSharps", 0xE263, 2.5f, kAccidental, 0.988f, 1.008f},
    {"DoubleFlat", 0xE264, 2.5f, kAccidental, 1.644f, 2.448f},
    {"Segno", 0xE047, 2, kRepeatMark, 2.184f, 3.144f},
    {"Coda", 0xE048, 2, kRepeatMark, 3.836f, 4.224f},
    {"DS", 0xE045, 2, kRepeatMark, 4.284f, 1.804f},
    {"DC", 0xE046, 2, kRepeatMark, 4.284f, 1.804f},
    {"WholeNote", 0xE0A2, 1, StaffAt(1), 1.688f, 1},
    {"HalfNote", 0xE0A3, 1, StaffAt(1), 1.18f, 1},
    {"BlackNote", 0xE0A4, 1, StaffAt(1), 1.18f, 1},
    {"QuarterRest", 0xE4E5, 1, StaffAt(1), 1.076f, 2.992f},
    {"EightRest", 0xE4E6, 1, StaffAt(1), 0.988f, 1.7f},
    {"16thRest", 0xE4E7, 1, StaffAt(1), 1.28f, 2.716f},
    {"32thRest", 0xE4E8, 1, StaffAt(1), 1.452f, 3.704f},
    {"64thRest", 0xE4E9, 1, StaffAt(1), 1.692f, 4.732f},
    {"128thRest", 0xE4EA, 1, StaffAt(1), 1.94f, 5.756f},
    {"256thRest", 0xE4EB, 1, StaffAt(1), 2.164f, 6.784f},
    {"8thTail", 0xE240, 2, StaffAt(2), 1.056f, 3.288f},
    {"16thTail", 0xE242, 2, StaffAt(2), 1.116f, 3.26f},
    {"32thTail", 0xE244, 2, StaffAt(2), 1.044f, 3.844f},
    {"64thTail", 0xE246, 2, StaffAt(2), 1.044f, 4.636f},
    {"128thTail", 0xE248, 2, StaffAt(2), 1.044f, 5.38f},
    {"256thTail", 0xE24A, 2, StaffAt(2), 1.056f, 6.064f},
    {"TrebleClef", 0xE050, 3, StaffAt(3), 2.684f, 7.024f, 2.632f},
    {"Treble8vaClef", 0xE053, 3, StaffAt(3), 2.684f, 7.912f, 2.632f},
    {"Treble8vbClef", 0xE052, 3, StaffAt(3), 2.684f, 7.904f, 3.512f},
    {"BassClef", 0xE062, 3, StaffAt(3), 2.756f, 3.588f, 2.54f},
    {"Bass8vaClef", 0xE065, 3, StaffAt(3), 2.756f, 4.52f, 2.54f},
    {"Bass8vbClef", 0xE064, 3, StaffAt(3), 2.756f, 4.024f, 2.976f},
    {"CClef", 0xE05C, 3, StaffAt(3), 2.796f, 4.048f, 2.024f},
    {"PercussionClef1", 0xE069, 3, StaffAt(3), 1.528f, 2, 1},
    {"PercussionClef2", 0xE06A, 3, StaffAt(3), 1.248f, 3.704f, 1.86f},
    {"TabClef", 0xE06E, 3, StaffAt(3), 1.1f, 4.048f, 2.032f},
    {"8va", 0xE511, 2, StaffAt(2), 3.54f, 1.892f},
    {"8vb", 0xE51C, 2, StaffAt(2), 3.184f, 1.892f},
    {"tr", 0xE566, 1.5f, StaffAt(1.5f), 2.084f, 1.6f},
    // The inverted mordents have no vertical stroke, the mordent has one.
    {"mordent", 0xE56C, 1.5f, StaffAt(1.5f), 2.9f, 0.98f},
    {"Short_Mordent", 0xE56D, 1.5f, StaffAt(1.5f), 2.912f, 1.568f},
    {"turn", 0xE567, 1.5f, StaffAt(1.5f), 1.84f, 0.872f},
    {"Accent", 0xE4A0, 1, StaffAt(1), 1.356f, 0.976f},
    {"MarcatoDot", 0xE4B0, 2, StaffAt(2), 1.356f, 1.68f},
    {"Staccatissimo", 0xE4A6, 2, StaffAt(2), 0.396f, 1.18f},
    {"Fermata", 0xE4C0, 2, StaffAt(2), 2.408f, 1.328f},
    {"PedalDown", 0xE650, 2, StaffAt(2), 4.076f, 2.252f},
    {"PedalUp", 0xE655, 2, StaffAt(2), 1.8f, 1.8f},
};

inline const GlyphBox& BoxOf(const std::string& name) {
    for (const GlyphBox& g : kGlyphBoxes)
        if (name == g.name) return g;
    throw std::invalid_argument("no glyph box for " + name);
}

// Every clef kind with its template and the staff line, from the bottom, its glyph's origin
// stands on: G clefs on the second line, F clefs on the fourth, each C clef on the line its name
// gives, percussion and TAB clefs on the middle line.
struct ClefKind {
    Overture::OveEnum::ClefType clef;
    const char* glyph;
    int line;
};
inline constexpr ClefKind kEveryClef[] = {
    {Overture::OveEnum::ClefType::Clef_Treble, "TrebleClef", 2},
    {Overture::OveEnum::ClefType::Clef_Bass, "BassClef", 4},
    {Overture::OveEnum::ClefType::Clef_Alto, "CClef", 3},
    {Overture::OveEnum::ClefType::Clef_UpAlto, "CClef", 4},
    {Overture::OveEnum::ClefType::Clef_DownDownAlto, "CClef", 1},
    {Overture::OveEnum::ClefType::Clef_DownAlto, "CClef", 2},
    {Overture::OveEnum::ClefType::Clef_UpUpAlto, "CClef", 5},
    {Overture::OveEnum::ClefType::Clef_Treble8va, "Treble8vaClef", 2},
    {Overture::OveEnum::ClefType::Clef_Bass8va, "Bass8vaClef", 4},
    {Overture::OveEnum::ClefType::Clef_Treble8vb, "Treble8vbClef", 2},
    {Overture::OveEnum::ClefType::Clef_Bass8vb, "Bass8vbClef", 4},
    {Overture::OveEnum::ClefType::Clef_Percussion1, "PercussionClef1", 3},
    {Overture::OveEnum::ClefType::Clef_Percussion2, "PercussionClef2", 3},
    {Overture::OveEnum::ClefType::Clef_TAB, "TabClef", 3},
};

inline const ClefKind& KindOf(Overture::OveEnum::ClefType clef) {
    for (const ClefKind& k : kEveryClef)
        if (k.clef == clef) return k;
    throw std::invalid_argument("no clef kind " + std::to_string(static_cast<int>(clef)));
}

}  // namespace drawing_test
