/*
 * Writes a measure's number, repeat dots, ending bracket, jump marks and time signature into a
 * ScoreDrawing. The functions are independent and keep no state: each turns staff edges and layout
 * offsets into coordinates, with y growing upwards. Numbers outside the range a function handles
 * draw nothing.
 */
#include "drawing/marks/MeasureMarks.h"

#include <string>

namespace drawing {

using Overture::OveEnum;

void DrawMeaseNO(ScoreDrawing& out, int n, float x, float y) {
    if (n < 1 || n > 999) return;
    // One glyph per digit: 27 puts 2 at x and 7 at x + 10.
    const std::string digits = std::to_string(n);
    for (std::size_t i = 0; i < digits.size(); ++i)
        out.Glyph(std::string(1, digits[i]), x + 10.0f * static_cast<float>(i), y + 10, {0.8f, 0.8f, 0}, "meas1");
}

void DrawRepeatDots(ScoreDrawing& out, float x, float top, float bottom, int lineSpace, engine::Vec3 scale) {
    // Half a space puts a dot between two lines. With lineSpace 10 the dots lie 15 and 25 below
    // the top line, on either side of the middle line at 20. An odd spacing rounds down: 15 gives
    // 7.
    const int half = lineSpace / 2;
    out.Glyph("Dot", x, top - static_cast<float>(lineSpace + half), scale, "Dot");
    out.Glyph("Dot", x, top - static_cast<float>(2 * lineSpace + half), scale, "Dot");
    // A staff alone: its two dots once.
    if (top - bottom == static_cast<float>(4 * lineSpace)) return;
    // Counted upwards from the bottom line. On a lone staff with lineSpace 10, bottom + 15 is the
    // same height as top - 25, so without the return above this pair would cover the first one.
    out.Glyph("Dot", x, bottom + static_cast<float>(lineSpace + half), scale, "Dot");
    out.Glyph("Dot", x, bottom + static_cast<float>(2 * lineSpace + half), scale, "Dot");
}

void DrawVolta(ScoreDrawing& out, const Overture::Meas& meas, float left, float right, float top,
               const VoltaPlace& place, engine::Vec3 scale) {
    if (meas.RepeatJump != 1 && meas.RepeatJump != 2) return;
    // With kStripVolta and top at 100, the hook rises from 118 to 138 and the bracket runs right
    // at 138; its right end has no hook.
    out.Line({left, top + place.hookFrom}, {left, top + place.hookTo}, 1);
    out.Line({left, top + place.hookTo}, {right, top + place.hookTo}, 1);
    const std::string number = std::to_string(meas.RepeatJump);
    out.Glyph(number, left + place.number.x, top + place.number.y, scale, "RepeatJump" + number, "Finger");
}

void DrawRepeat(ScoreDrawing& out, const Overture::Meas& meas, float left, float right, float top,
                const RepeatMarkPlace& place) {
    for (OveEnum::RepeatType r : meas.repeat) {
        const char* glyph = nullptr;
        float x = 0;
        // Segno and coda hang from the left edge, the other marks from the right. With
        // kStripRepeatMarks and a measure from 100 to 300, a coda stands at 110, a to coda at 290
        // and a D.C. at 280. Types without a case leave glyph null and draw nothing.
        switch (r) {
            case OveEnum::RepeatType::Repeat_Segno: glyph = "Segno", x = left + place.segnoCoda; break;
            case OveEnum::RepeatType::Repeat_Coda: glyph = "Coda", x = left + place.segnoCoda; break;
            case OveEnum::RepeatType::Repeat_ToCoda: glyph = "Coda", x = right + place.toCoda; break;
            // The al Coda and al Fine forms share one glyph, so they look the same in the drawing.
            case OveEnum::RepeatType::Repeat_DSAlCoda:
            case OveEnum::RepeatType::Repeat_DSAlFine: glyph = "DS", x = right + place.dsDc; break;
            case OveEnum::RepeatType::Repeat_DCAlCoda:
            case OveEnum::RepeatType::Repeat_DCAlFine: glyph = "DC", x = right + place.dsDc; break;
            case OveEnum::RepeatType::Repeat_Fine: glyph = "Fine", x = right + place.fine; break;
            default: break;
        }
        if (glyph) out.Glyph(glyph, x, top + 20, {2, 2, 0}, glyph);
    }
}

int DrawTimeSignature(ScoreDrawing& out, const Overture::Meas& meas, float x, float center, int lineSpace) {
    return DrawTimeSignature(out, meas.numerator, meas.denominator, x, center, lineSpace);
}

int DrawTimeSignature(ScoreDrawing& out, int numerator, int denominator, float x, float center, int lineSpace) {
    if (numerator < 0 || numerator > 99) return 0;
    constexpr engine::Vec3 scale{1.5f, 1.5f, 0};
    const float up = center + static_cast<float>(lineSpace), down = center - static_cast<float>(lineSpace);
    // The denominator is a single glyph however many digits it has: 16 asks for the template
    // ending in 16, not for a 1 and a 6.
    const std::string below = std::to_string(denominator);
    if (numerator < 10) {
        out.Glyph(std::to_string(numerator), x, up, scale, "Time");
        out.Glyph(below, x, down, scale, "Time");
        return 1;
    }
    // For 12/8 at x = 50 the 1 stands at 50, the 2 at 65 and the 8 at 57.5, midway below them.
    out.Glyph(std::to_string(numerator / 10), x, up, scale, "Time");
    out.Glyph(std::to_string(numerator % 10), x + 15, up, scale, "Time");
    out.Glyph(below, x + 7.5f, down, scale, "Time");
    return 2;
}

}  // namespace drawing
