/*
 * Turns the note containers of a track into glyphs and lines. DrawNoteData walks each container,
 * places rests itself, sends every note to DrawNoteHead and lets the first note draw the one stem
 * and, through DrawTail, its flag. Glyph names come from a table indexed by note type. The
 * labelling mode is passed by reference, so a change made at one note holds for the notes after it
 * and for the caller.
 */
#include "drawing/staff/StaffNotes.h"

#include <array>
#include <cmath>

#include "drawing/kit/Bounds.h"
#include "drawing/kit/ClefFamily.h"
#include "drawing/kit/Degrees.h"

namespace drawing {

using Overture::Note;
using Overture::OveEnum;
using NT = OveEnum::NoteType;

namespace {

// A staff position is a signed byte of half spaces: at most 64 ledger lines from the staff.
constexpr int kMostLedgerLines = 64;

struct TypeGlyphs {
    const char* head;
    const char* rest;
    const char* tail;
};

// The enum's numeric value is the index, so the rows must keep the order of NoteType. A value
// outside the table yields empty names.
TypeGlyphs GlyphsOf(NT type) {
    static constexpr std::array<TypeGlyphs, 10> table{{
        {"WholeNote", "ThickLines", ""},   // Note_DoubleWhole
        {"WholeNote", "ThickLines", ""},   // Note_Whole
        {"HalfNote", "ThickLines", ""},    // Note_Half
        {"BlackNote", "QuarterRest", ""},  // Note_Quarter
        {"BlackNote", "EightRest", "8thTail"},
        {"BlackNote", "16thRest", "16thTail"},
        {"BlackNote", "32thRest", "32thTail"},
        {"BlackNote", "64thRest", "64thTail"},
        {"BlackNote", "128thRest", "128thTail"},
        {"BlackNote", "256thRest", "256thTail"},
    }};
    const auto i = static_cast<std::size_t>(type);
    return i < table.size() ? table[i] : TypeGlyphs{"", "", ""};
}

// Ledger lines 3, 4, ... spaces from the staff's middle line, up to the note (`direction` +1 above, -1 below).
void DrawLedgerLines(ScoreDrawing& out, const Note& note, float x, int direction, const StaffStyle& style) {
    // The signed step serves both sides. With a line space of 12 and a staff centre of 100, lines
    // above start at 136 and climb by 12, and those below start at 64 and fall by 12.
    const auto ls = static_cast<float>(style.lineSpace * direction);
    const float first = note.noteStaffCenter + 3 * ls;
    const int n = Steps(first, ls, note.noteY, true, kMostLedgerLines, "the ledger lines of a note");
    for (int i = 0; i < n; ++i) {
        const float y = first + static_cast<float>(i) * ls;
        out.Line({x - 10, y}, {x + 10, y}, 1);
    }
}

}  // namespace

std::string NoteType(NT noteType) { return GlyphsOf(noteType).head; }
std::string RestType(NT noteType) { return GlyphsOf(noteType).rest; }
std::string TailType(NT noteType) { return GlyphsOf(noteType).tail; }

void DrawNoteData(ScoreDrawing& out, const std::vector<std::vector<Note>>& noteData, JwpNote& mode,
                  const StaffStyle& style) {
    const float w = style.pageOffset;
    for (const auto& container : noteData) {
        for (std::size_t j = 0; j < container.size(); ++j) {
            const Note& note = container[j];
            if (!note.isNote) {
                const std::string rest = RestType(note.noteType);
                out.Glyph(rest, note.noteX + w, note.noteY + 2, rest == "ThickLines" ? style.restBar : style.scales,
                          "Rest ");
                continue;
            }
            DrawNoteHead(out, note, mode, style);
            // Only the container's first entry goes on to draw a stem, and whole and double whole
            // notes have none.
            if (j != 0 || note.noteType == NT::Note_DoubleWhole || note.noteType == NT::Note_Whole) continue;
            // One stem for the chord, from its first note past its last.
            const Note& first = note;
            const Note& last = container.back();
            const bool up = first.noteStemUp;
            // Outside a beam noteStemY is a length beyond the last note; inside one it is the y
            // where the stem ends. First and last notes at 100 and 124 with noteStemY 40 and the
            // stem up give a length of 64 and an end at 164, 40 past the last head. This relies on
            // the first note being the one farthest from the stem's end.
            const float length = std::fabs(first.noteY - last.noteY) + first.noteStemY;
            const float end = first.noteInBeam ? first.noteStemY : up ? first.noteY + length : first.noteY - length;
            const float x = first.noteX + (up ? 7.0f : -7.0f) + w;
            out.Line({x, first.noteY}, {x, end}, 1);
            if (!first.noteInBeam && first.noteType != NT::Note_Quarter && first.noteType != NT::Note_Half)
                DrawTail(out, first, end, style);
        }
    }
}

void DrawNoteHead(ScoreDrawing& out, const Note& note, JwpNote& mode, const StaffStyle& style) {
    CheckDots(note.noteDot);
    int degree = 0;
    if (TrebleFamily(note.noteClef) || BassFamily(note.noteClef)) {
        degree = StaffDegree(note);
    } else {
        mode = JwpNote::WuXianPu;  // no degrees in this clef: the heads stay plain from here on
    }
    std::string head = NoteType(note.noteType);
    // After the switch to WuXianPu above neither branch runs, so the placeholder degree 0 never
    // reaches a glyph name. Otherwise a degree of 5 turns "BlackNote" into "BlackNote_5".
    if (mode == JwpNote::GuDingJWP) {
        head += "_" + std::to_string(degree);
    } else if (mode == JwpNote::ShouDiaoJWP) {
        head += "_" + std::to_string(ShiftedDegree(degree, KeyShift(note.noteKey)));
    }

    const float w = style.pageOffset;
    const float x = note.noteX + w, y = note.noteY;
    // The smaller head moves 1 px towards its stem, which DrawNoteData keeps 7 px from the
    // unshifted x.
    if (note.noteIsGrace) {
        out.Glyph(head, x + (note.noteStemUp ? 1.0f : -1.0f), y, {0.8f, 0.8f, 0}, "NoteHead");
    } else {
        out.Glyph(head, x, y, style.scales, "NoteHead");
    }
    for (int i = 0; i < note.noteDot; ++i)
        out.Glyph("Dot", x + 12 + 5.0f * static_cast<float>(i), y + 3, style.dot, "Dot");
    // Both directions are tried for every note, so the step count inside decides which side gets
    // lines.
    DrawLedgerLines(out, note, x, +1, style);
    DrawLedgerLines(out, note, x, -1, style);
    if (const char* glyph = AccidentalGlyph(note.noteAccidental)) {
        // A flat is raised by half a line space, 6 px at a spacing of 12; other signs are placed
        // at the note's own y.
        const bool flat = PlainAccidental(note.noteAccidental) == OveEnum::AccidentalType::Accidental_Flat;
        out.Glyph(glyph, x - 15, flat ? y + static_cast<float>(style.lineSpace / 2) : y, style.accidental,
                  "Accidental");
    }
}

// Stems stand 7 px right of the note when up and 7 px left when down, so x + 14 and x both put the
// flag 7 px right of its stem. The 16 px in y lead from the stem's end back towards the head.
void DrawTail(ScoreDrawing& out, const Note& note, float yStemEnd, const StaffStyle& style) {
    const std::string tail = TailType(note.noteType);
    const float x = note.noteX + style.pageOffset;
    if (note.noteStemUp) {
        out.Glyph(tail, x + 14, yStemEnd - 16, {2, 2, 0}, "Tail");
    } else {
        out.Glyph(tail, x, yStemEnd + 16, {2, -2, 0}, "Tail");
    }
}

}  // namespace drawing
