#include "drawing/staff/StaffSignatures.h"

#include <algorithm>
#include <array>

#include "drawing/kit/ClefFamily.h"

namespace drawing {

using Overture::OveEnum;

namespace {

// Staff positions of the signs in half spaces from the middle line: sharps (and the naturals that
// cancel them) on their notes, flats half a space above theirs.
using Places = std::array<int, 7>;
constexpr Places kTrebleSharps{4, 1, 5, 2, -1, 3, 0};
constexpr Places kTrebleFlats{1, 4, 0, 3, -1, 2, -2};
constexpr Places kBassSharps{2, -1, 3, 0, -3, 1, -2};
constexpr Places kBassFlats{-1, 2, -2, 1, -3, 0, -4};

}  // namespace

ClefMark ClefGlyph(OveEnum::ClefType clef) {
    using C = OveEnum::ClefType;
    switch (clef) {
    case C::Clef_Treble: return {"TrebleClef", 2};
    case C::Clef_Treble8va: return {"Treble8vaClef", 2};
    case C::Clef_Treble8vb: return {"Treble8vbClef", 2};
    case C::Clef_Bass: return {"BassClef", 4};
    case C::Clef_Bass8va: return {"Bass8vaClef", 4};
    case C::Clef_Bass8vb: return {"Bass8vbClef", 4};
    case C::Clef_DownDownAlto: return {"CClef", 1};
    case C::Clef_DownAlto: return {"CClef", 2};
    case C::Clef_Alto: return {"CClef", 3};
    case C::Clef_UpAlto: return {"CClef", 4};
    case C::Clef_UpUpAlto: return {"CClef", 5};
    case C::Clef_Percussion1: return {"PercussionClef1", 3};
    case C::Clef_Percussion2: return {"PercussionClef2", 3};
    case C::Clef_TAB: return {"TabClef", 3};
    }
    return {"", 3};
}

float ClefY(const ClefMark& clef, float center, int lineSpace) {
    return center + static_cast<float>((clef.line - 3) * lineSpace);
}

void DrawClef(ScoreDrawing& out, const std::vector<Overture::Clef>& clefData, float center, const StaffStyle& style) {
    // A clef change at cue size still stands on the line it names.
    for (const Overture::Clef& c : clefData) {
        const ClefMark clef = ClefGlyph(c.clefType);
        out.Glyph(clef.glyph, c.clefXOffset - 20 + style.pageOffset, ClefY(clef, center, style.lineSpace),
                  {1.5f, 1.5f, 0}, "Clef");
    }
}

void DrawKeySignature(ScoreDrawing& out, int key, OveEnum::ClefType clef, float x0, float center,
                      const StaffStyle& style) {
    if (key > 99 || key == 0) return;
    const bool treble = TrebleFamily(clef);
    if (!treble && !BassFamily(clef)) return;
    const bool sharpSide = key > 0;
    const bool naturals = key >= 10 || key <= -10;
    const int count = std::min(naturals ? (sharpSide ? key - 10 : -key - 10) : (sharpSide ? key : -key), 7);
    const Places& places = sharpSide ? (treble ? kTrebleSharps : kBassSharps) : (treble ? kTrebleFlats : kBassFlats);
    const char* glyph = naturals ? "Reduction" : sharpSide ? "Sharp" : "Flat";
    const char* name = naturals ? "KeyReduction" : sharpSide ? "KeySharp" : "KeyFlat";
    // A natural for a flat stands on the flat's note, half a space below the flat.
    const int lowered = naturals && !sharpSide ? style.lineSpace / 2 : 0;
    for (int k = 0; k < count; ++k) {
        const int place = places[static_cast<std::size_t>(k)];
        const float y = center + static_cast<float>((place * style.lineSpace) / 2 - lowered);
        out.Glyph(glyph, x0 + 9.0f * static_cast<float>(k) + style.pageOffset, y, style.accidental, name);
    }
}

}  // namespace drawing
