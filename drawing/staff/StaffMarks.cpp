/*
 * Turns the marks around the notes into arcs, lines and glyphs: ties, hairpins, octave lines,
 * dynamics, articulations, arpeggios and fingerings. Each function reads one list of score records
 * and appends to the ScoreDrawing, and those that take a style add its page offset to x. The
 * functions share no state, but DrawOctave carries values from one record to the next, and
 * DrawArticulation hands arpeggios to DrawArpeggiate. Repeated strokes are counted by Steps under
 * the limits set here.
 */
#include "drawing/staff/StaffMarks.h"

#include <algorithm>
#include <string>

#include "drawing/kit/Bounds.h"

namespace drawing {

using Overture::OveEnum;

namespace {

// An octave line no longer than some 2,700 measures of the strip, an arpeggio no taller than a page.
constexpr int kMostDashes = 100000;
// At a lineSpace of 12 one zigzag is 6 px high, so the limit allows an arpeggio of 6000 px.
constexpr int kMostZigzags = 1000;

}  // namespace

// The ends' line values count half line spaces from the staff centre: with lineSpace 12, a
// leftLine of 3 lies 18 px above it. Each end is paired with a second point at the same x, moved
// by two thirds of the tie's height, so the sign of height decides which way the tie bends; a
// height of 30 gives a lift of 20. staffShift moves the tie once per staff index, and 0 leaves it
// at center.
void DrawTie(ScoreDrawing& out, const std::vector<Overture::Tie>& tieData, float center, float staffShift,
             const StaffStyle& style) {
    const float w = style.pageOffset;
    const int ls = style.lineSpace;
    for (const Overture::Tie& tie : tieData) {
        const float y0 = center + static_cast<float>(tie.staff) * staffShift;
        // These divisions are on integers and drop the fraction: lineSpace 11 with leftLine 3
        // gives 16, not 16.5.
        const float ya = y0 + static_cast<float>((ls * tie.leftLine) / 2);
        const float yb = y0 + static_cast<float>((ls * tie.rightLine) / 2);
        const auto lift = static_cast<float>((2 * tie.height) / 3);
        const float a = tie.xbegin + w, b = tie.xEnd + w;
        out.Arc({a, ya}, {a, ya + lift}, {b, yb}, {b, yb + lift}, style.curvePoints, 4);
    }
}

void DrawWedge(ScoreDrawing& out, const std::vector<Overture::Wedge>& wedgeData, const StaffStyle& style) {
    const float w = style.pageOffset;
    for (const Overture::Wedge& wedge : wedgeData) {
        const float x1 = wedge.shartX + w, x2 = wedge.endX + w, y = wedge.wedgeY;
        // wedgeHeight is the full opening, so a height of 20 puts the two ends 10 px above and
        // below wedgeY. A crescendo starts at its point and a decrescendo ends at it.
        const float up = y + static_cast<float>(wedge.wedgeHeight) * 0.5f;
        const float down = y - static_cast<float>(wedge.wedgeHeight) * 0.5f;
        switch (wedge.wedgeType) {
            case OveEnum::WedgeType::Wedge_Cres_Line:
                out.Line({x1, y}, {x2, up}, 1);
                out.Line({x1, y}, {x2, down}, 1);
                break;
            case OveEnum::WedgeType::Wedge_Decresc_Line:
                out.Line({x1, up}, {x2, y}, 1);
                out.Line({x1, down}, {x2, y}, 1);
                break;
            case OveEnum::WedgeType::Wedge_Double_Line: {
                const float mid = (x1 + x2) / 2, quarter = (x1 + mid) / 2;
                out.Line({x1, y}, {quarter - 2, up}, 1);
                out.Line({x1, y}, {quarter - 2, down}, 1);
                out.Line({quarter + 2, up}, {mid, y}, 1);
                out.Line({quarter + 2, down}, {mid, y}, 1);
                break;
            }
            default: break;
        }
    }
}

// label and dashOffset live outside the loop, so the order of the records matters: a vaule other
// than 12 or -12 keeps the label of an earlier record, and the 15 px that a start leaves for its
// label also apply to the records after it.
void DrawOctave(ScoreDrawing& out, const std::vector<Overture::Octave>& octaveData, const StaffStyle& style) {
    using P = OveEnum::OctaveShiftPosition;
    const float w = style.pageOffset;
    std::string label;
    float dashOffset = 0;
    for (const Overture::Octave& span : octaveData) {
        if (span.vaule == 12) label = "8va";
        else if (span.vaule == -12) label = "8vb";
        const P at = span.octaveShiftPosition;
        if (at == P::OctavePosition_Start || at == P::OctavePosition_Stop_Start) {
            out.Glyph(label, span.startX + 5 + w, span.posY, style.scales, "Octave");
            if (at == P::OctavePosition_Start) dashOffset = 15;
        }
        const float first = span.startX + dashOffset + w;
        // Steps turns the distance to endX into a number of dashes, each 3 px long with a 3 px
        // gap. The dash positions are computed from the index instead of being summed, which
        // avoids a growing rounding error.
        const int dashes = Steps(first, 6, span.endX + w, false, kMostDashes, "an octave line");
        for (int i = 0; i < dashes; ++i) {
            const float x = first + 6.0f * static_cast<float>(i);
            out.Line({x, span.posY}, {x + 3, span.posY}, 1);
        }
        // The closing hook stands where the next dash would begin. With first at 115 and 3 dashes,
        // the last dash runs from 127 to 130 and the hook is at 133.
        if (at == P::OctavePosition_Stop || at == P::OctavePosition_Stop_Start) {
            const float x = first + 6.0f * static_cast<float>(dashes);
            out.Line({x, span.posY}, {x, span.posY - 5}, 1);
        }
    }
}

// A mark is set letter by letter, 15 px apart, because each letter is a glyph of its own: mf at x
// = 100 puts m at 100 and f at 115. A type without a case keeps the empty text and draws nothing.
void DrawDynamics(ScoreDrawing& out, const std::vector<Overture::Dynamics>& dynamicsData, const StaffStyle& style) {
    using D = OveEnum::DynamicsType;
    for (const Overture::Dynamics& mark : dynamicsData) {
        const char* letters = "";
        switch (mark.dynamicsType) {
            case D::Dynamics_pppp: letters = "pppp"; break;
            case D::Dynamics_ppp: letters = "ppp"; break;
            case D::Dynamics_pp: letters = "pp"; break;
            case D::Dynamics_p: letters = "p"; break;
            case D::Dynamics_mp: letters = "mp"; break;
            case D::Dynamics_mf: letters = "mf"; break;
            case D::Dynamics_f: letters = "f"; break;
            case D::Dynamics_ff: letters = "ff"; break;
            case D::Dynamics_fff: letters = "fff"; break;
            case D::Dynamics_ffff: letters = "ffff"; break;
            default: break;
        }
        float x = mark.dynamicsX + style.pageOffset;
        for (const char* c = letters; *c; ++c, x += 15) {
            const std::string letter(1, *c);
            out.Glyph(letter, x, mark.dynamicsY, {2, 2, 0}, letter);
        }
    }
}

void DrawArticulation(ScoreDrawing& out, const std::vector<std::vector<Overture::Articulation>>& articulationData,
                      float center, const StaffStyle& style) {
    using A = OveEnum::ArticulationType;
    const float w = style.pageOffset;
    for (const auto& marks : articulationData) {
        for (const Overture::Articulation& a : marks) {
            // artY1 and artY2 may come in either order. Marks stand 12 px outside that range,
            // above when artUp is set and below otherwise: for 40 and 70, y is 82 or 28. The
            // negative v mirrors a glyph vertically when it stands below.
            const float top = std::max(a.artY1, a.artY2), bottom = std::min(a.artY1, a.artY2);
            const float y = a.artUp ? top + 12 : bottom - 12;
            const float v = a.artUp ? 2.0f : -2.0f;
            const float x = a.artX + w;
            switch (a.articulation) {
                case A::Articulation_Major_Trill:
                // Trills ignore artUp and stand 30 px above the higher end; pedal marks likewise
                // depend only on the staff centre for their height.
                case A::Articulation_Minor_Trill: out.Glyph("tr", x, top + 30, style.scales, "tr"); break;
                case A::Articulation_Inverted_Short_Mordent:
                case A::Articulation_Inverted_Long_Mordent:
                    out.Glyph("mordent", x, y, {1.5f, 1.5f, 0}, "Mordent");
                    break;
                case A::Articulation_Short_Mordent:
                    out.Glyph("Short_Mordent", x, y, {1.5f, 1.5f, 0}, "Short_Mordent");
                    break;
                case A::Articulation_Turn: out.Glyph("turn", x, y, {1.5f, 1.5f, 0}, "Turn"); break;
                case A::Articulation_Marcato: out.Glyph("Accent", x, y, style.scales, "Accent"); break;
                case A::Articulation_Marcato_Dot: out.Glyph("MarcatoDot", x, y, {2, v, 0}, "MarcatoDot"); break;
                case A::Articulation_Staccatissimo: out.Glyph("Staccatissimo", x, y, {2, v, 0}, "Staccatissimo"); break;
                case A::Articulation_Staccato: out.Glyph("Dot", x, y, style.dot, "Dot"); break;
                case A::Articulation_Tenuto: {
                    // The tenuto line lies 4 px further out than the glyph marks, on whichever
                    // side the mark is.
                    const float ty = y + (a.artUp ? 4.0f : -4.0f);
                    out.Line({x - 8, ty}, {x + 8, ty}, 2);
                    break;
                }
                case A::Articulation_Arpeggio:
                    // Extends 7 px past both ends, so even an arpeggio with equal ends has a
                    // height. The upper end goes first because DrawArpeggiate works downwards.
                    DrawArpeggiate(out, a.artX - 12 + w, top + 7, bottom - 7, 4, style);
                    break;
                case A::Articulation_Fermata:
                    if (a.artUp) out.Glyph("Fermata", x, y, {2, v, 0}, "Fermata");
                    break;
                case A::Articulation_Pedal_Down: out.Glyph("PedalDown", x, center - 60, {2, 2, 0}, "PedalDown"); break;
                case A::Articulation_Pedal_Up: out.Glyph("PedalUp", x, center - 60, {2, 2, 0}, "PedalUp"); break;
                default: break;
            }
        }
    }
}

// Draws a zigzag down from startY, so startY must be the upper end. Half the lineSpace, in whole
// pixels, is the height of a segment; a lineSpace of 1 or less gives no positive step and draws
// nothing.
void DrawArpeggiate(ScoreDrawing& out, float x, float startY, float endY, float width, const StaffStyle& style) {
    if (startY == endY) return;
    const auto step = static_cast<float>(style.lineSpace / 2);
    if (step <= 0) return;
    const int segments = Steps(startY, -step, endY, false, kMostZigzags, "an arpeggio");
    for (int i = 0; i < segments; ++i) {
        const float y = startY - step * static_cast<float>(i);
        // Even segments run left and odd ones run back, so each starts where the one before ended.
        // With a step of 6 and startY 77, the points are (x, 77), (x - 4, 71) and (x, 65).
        const float from = i % 2 == 0 ? x : x - 4, to = i % 2 == 0 ? x - 4 : x;
        out.Line({from, y}, {to, y - step}, width);
    }
}

// A fingering inside a chord goes 16 px to the right at the note's height, any other goes 15 px
// below. chordOffset is taken off x in both cases: with x 100, y 50 and chordOffset 4 the number
// stands at (112, 50) or (96, 35). No page offset is added.
void DrawFinger(ScoreDrawing& out, const std::vector<Overture::MidEvent>& events) {
    for (const Overture::MidEvent& e : events) {
        if (e.eventType != 144) continue;
        const std::string number = std::to_string(e.finger);
        const float x = (e.inChord ? e.x + 16 : e.x) - static_cast<float>(e.chordOffset);
        const float y = e.inChord ? e.y : e.y - 15;
        out.Glyph(number, x, y, {0.8f, 0.8f, 0}, "Finger" + number, "Finger");
    }
}

}  // namespace drawing
