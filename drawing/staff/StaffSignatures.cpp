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

std::string ClefGlyph(OveEnum::ClefType clef) {
    if (clef == OveEnum::ClefType::Clef_Treble) return "TrebleClef";
    if (clef == OveEnum::ClefType::Clef_Bass) return "BassClef";
    return "";
}

void DrawClef(ScoreDrawing& out, const std::vector<Overture::Clef>& clefData, float center, const StaffStyle& style) {
    for (const Overture::Clef& c : clefData)
        out.Glyph(ClefGlyph(c.clefType), c.clefXOffset - 20 + style.pageOffset, center, {1.5f, 1.5f, 0}, "Clef");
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
