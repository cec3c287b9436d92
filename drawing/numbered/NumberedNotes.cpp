/*
 * Records a track's digits, underlines and ties as items in a ScoreDrawing, without touching the
 * scene. DrawNoteData walks the containers and hands each note, with its index, to DrawNoteHead,
 * which checks it, works out the digit and then emits the glyphs around it. The index matters
 * because only the first note of a container gets dashes and augmentation dots. Fixed do also
 * writes to the notes, and the octave dots rely on that change.
 */
#include "drawing/numbered/NumberedNotes.h"

#include <array>
#include <cstdint>
#include <cstdlib>

#include "drawing/kit/Bounds.h"
#include "drawing/kit/ClefFamily.h"
#include "drawing/kit/DrawError.h"

namespace drawing {

using Overture::Note;
using Overture::OveEnum;

namespace {

// Counts that a loop walks come from the file: bound them by what a score can hold.
void CheckNote(const Note& note) {
    // This bound keeps the octave loop short: pitch 127 with tonic 0 gives 127 / 12 - 5 = 5 dots
    // at most.
    if (note.noteMid > 127)
        throw DrawError("a note of pitch " + std::to_string(note.noteMid) + " is outside MIDI's 0 to 127");
    CheckDots(note.noteDot);
}

}  // namespace

std::string GetNoteAccidental(int noteKey, int noteNo) {
    // Degrees in the order in which signatures add sharps; the first noteKey entries are altered.
    // Key 2 alters 4 and 1, so degree 5 gives "null".
    static constexpr std::array<int, 7> sharps{4, 1, 5, 2, 6, 3, 7};
    static constexpr std::array<int, 7> flats{7, 3, 6, 2, 5, 1, 4};
    if (noteKey >= 1 && noteKey <= 7) {
        for (int i = 0; i < noteKey; ++i)
            if (sharps[static_cast<std::size_t>(i)] == noteNo) return "Sharp";
    } else if (noteKey <= -1 && noteKey >= -7) {
        for (int i = 0; i < -noteKey; ++i)
            if (flats[static_cast<std::size_t>(i)] == noteNo) return "Flat";
    }
    return "null";
}

const char* KeyLabel(int key) {
    static constexpr std::array<const char*, 15> labels{"1=bC", "1=bG", "1=bD", "1=bA", "1=bE", "1=bB", "1=F", nullptr,
                                                        "1=G",  "1=D",  "1=A",  "1=E",  "1=B",  "1=#F", "1=#C"};
    if (key < -7 || key > 7) return nullptr;
    return labels[static_cast<std::size_t>(key + 7)];
}

int TonicPitchClass(int noteKey) {
    // Indexed by noteKey + 7; each further sharp raises the tonic 7 semitones, modulo 12. Key 1
    // gives 7 and key -1 gives 5.
    static constexpr std::array<int, 15> tonics{11, 6, 1, 8, 3, 10, 5, 0, 7, 2, 9, 4, 11, 6, 1};
    if (noteKey < -7 || noteKey > 7) return 0;
    return tonics[static_cast<std::size_t>(noteKey + 7)];
}

void DrawNoteData(ScoreDrawing& out, std::vector<std::vector<Note>>& noteData, JwpNote mode,
                  const NumberedStyle& style) {
    for (auto& container : noteData)
        for (std::size_t nber = 0; nber < container.size(); ++nber)
            DrawNoteHead(out, container[nber], static_cast<int>(nber), mode, style);
}

void DrawNoteHead(ScoreDrawing& out, Note& note, int nber, JwpNote mode, const NumberedStyle& style) {
    // Comes before any change to the note or the drawing, so a refused note leaves both as they
    // were.
    CheckNote(note);
    const bool movable = mode == JwpNote::ShouDiaoJianPu;
    const bool fixed = mode == JwpNote::GuDingJianPu;
    // Copied before fixed do sets noteKey to 0, since the signature's accidentals still depend on
    // the real key. The zero stays on the caller's note.
    const int keyBefore = note.noteKey;
    int shift = 0;
    if (fixed) {
        note.noteKey = 0;
    } else {
        shift = KeyShift(note.noteKey);
    }
    // A treble note at line -2 gives 54 mod 7 = 5; in key 1 the shift of 3 makes it "1", while
    // fixed do keeps "5".
    const int digit = ShiftedDegree(StaffDegree(note), shift);
    const std::string text = note.isNote ? std::to_string(digit) : "0";
    const std::string keyAccidental = note.isNote ? GetNoteAccidental(keyBefore, digit) : "null";
    // A written natural, cautionary or not, suppresses the accidental that the signature would put
    // beside the digit.
    const bool natural = PlainAccidental(note.noteAccidental) == OveEnum::AccidentalType::Accidental_Natural;
    const bool showsKeyAccidental = !natural && keyAccidental != "null";

    const float x = note.noteX + style.pageOffset;
    const float y = note.noteY;
    const bool first = nber == 0;

    // The digit (and in fixed do the key's own accidental of its degree).
    if (note.noteIsGrace) {
        // A grace digit moves 1 px right when the stem is up and 1 px left when it is down.
        const float gx = (note.noteStemUp ? note.noteX + 1 : note.noteX - 1) + style.pageOffset;
        if (movable) {
            out.Glyph(text, gx, y + 15, style.grace, "NoteHead");
        } else if (fixed) {
            out.Glyph(text, gx + 3, y + 15, style.graceFixed, "NoteHead");
            if (showsKeyAccidental)
                out.Glyph(keyAccidental, (style.graceKeyAccidentalFollowsHead ? gx : x) - 3, y + 20, {0.5f, 0.5f, 0},
                          "Accidental");
        }
    } else if (movable) {
        out.Glyph(text, x, y, style.head, "NoteHead");
    } else if (fixed) {
        // In fixed do, a note that ends or continues a tie and carries a natural gets no digit.
        const bool tiedOn = note.noteTieType == OveEnum::TieType::Tie_End ||
                            note.noteTieType == OveEnum::TieType::Tie_Continue;
        if (!(tiedOn && natural)) {
            out.Glyph(text, x + 5, y, style.headFixed, "NoteHead");
            if (showsKeyAccidental) out.Glyph(keyAccidental, x - 5, y + 10, {1, 1, 0}, "Accidental");
        }
    }

    // Duration dashes.
    const bool half = note.noteType == OveEnum::NoteType::Note_Half;
    // Digit and dashes together show the beats: a half has one dash, a dotted half two and a whole
    // three. Limiting this to the container's first note keeps a chord from repeating them.
    if (first) {
        const bool grace = note.noteIsGrace;
        if (half && !grace) out.Glyph("ThickLines", x + 25, y, style.scales, "Rest ");
        if (half && note.noteDot >= 1 && (!grace || style.graceDottedHalfDash))
            out.Glyph("ThickLines", x + 55, y, style.scales, "Rest ");
        if (note.noteType == OveEnum::NoteType::Note_Whole && !grace)
            for (float dx : {25.0f, 55.0f, 85.0f}) out.Glyph("ThickLines", x + dx, y, style.scales, "Rest ");
    }

    // Octave dots, by the key as left above (fixed do: C).
    if (note.noteMid > 0) {
        // Counts octaves from the tonic at or above pitch 60. In key 1 (tonic 7), pitch 67 gives
        // 60 / 12 - 5 = 0 and no dot, 79 gives one dot above, and 66 gives 59 / 12 - 5 = -1, one
        // dot below.
        const int octave = (note.noteMid - TonicPitchClass(note.noteKey)) / 12 - 5;
        // Fixed do draws its digit 5 px to the right, and the dots follow it.
        const float dx = x + (fixed ? 5.0f : 0.0f);
        for (int i = 0; i < octave; ++i)
            out.Glyph("Dot", dx, y + 20 + 6.0f * static_cast<float>(i) + (note.noteIsGrace ? 8.0f : 0.0f), style.dot,
                      "Dot");
        // Dots below start lower under the container's first note than under its others, then step
        // down 6 px each.
        const float below = first ? y - 30 : y - 15;
        for (int i = 0; i < -octave; ++i) out.Glyph("Dot", dx, below - 6.0f * static_cast<float>(i), style.dot, "Dot");
    }

    // Augmentation dots (a dotted half shows its dot as the second dash).
    if (first && note.noteDot >= 1 && !half)
        for (int i = 0; i < note.noteDot; ++i)
            out.Glyph("Dot", x + 20 + 5.0f * static_cast<float>(i), y, style.dot, "Dot");

    // The note's own accidental.
    if (const char* glyph = AccidentalGlyph(note.noteAccidental)) {
        if (movable) out.Glyph(glyph, x + style.accidentalX, y + 10, {1.8f, 1.8f, 0}, "Accidental");
        if (fixed) out.Glyph(glyph, x - 5, y + 10, style.accidentalFixed, "Accidental");
    }
}

void DrawBeam(ScoreDrawing& out, const std::vector<std::vector<Overture::Beam>>& beamData,
              const NumberedStyle& style) {
    for (const auto& group : beamData) {
        for (std::size_t j = 0; j < group.size(); ++j) {
            const Overture::Beam& beam = group[j];
            float x1 = beam.x1, x2 = beam.x2;
            // After the group's first beam, one that starts and stops at the same offset covers a
            // single note and is drawn as a stub.
            if (j >= 1 && beam.beamStartOffset == beam.beamStopOffset) {
                const Overture::Beam& main = group[0];
                if (beam.beamStartOffset == main.beamStartOffset) {
                    // A stub on the main beam's first note points right, into the group.
                    x2 = x1 + 8;
                } else if (beam.beamStopOffset == main.beamStopOffset) {
                    // On the main beam's last note it points left instead, so that it does not
                    // stick out past the group.
                    x1 = x2 - 8;
                } else {
                    x2 = x1 + 8;
                }
            }
            // The 7 px margins apply to stubs too: x1 = 100 gives x2 = 108 and a line from 93 to
            // 115.
            out.Line({x1 - 7 + style.pageOffset, beam.y1}, {x2 + 7 + style.pageOffset, beam.y2}, 2);
        }
    }
}

void DrawTie(ScoreDrawing& out, const std::vector<Overture::Tie>& tieData, float center, const NumberedStyle& style) {
    const float y = center + 30;
    for (const Overture::Tie& tie : tieData) {
        const float a = tie.xbegin + style.pageOffset, b = tie.xEnd + style.pageOffset;
        // The control points stand straight above the anchors, so the curve rises three quarters
        // of their 20 px: its top is 15 px over the ends, at center + 45.
        out.Arc({a, y}, {a, y + 20}, {b, y}, {b, y + 20}, style.curvePoints, 4);
    }
}

}  // namespace drawing
