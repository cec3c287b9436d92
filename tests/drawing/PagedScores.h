#pragma once

// Generated two-staff scores: one on several pages, for the page drawings' tests and benchmarks
// (no fixture has more than one page); one with every clef kind.
#include <vector>

#include "score/OveEnum.h"

#include "tests/score/EvoBuilder.h"

namespace drawing_test {

// Pages of 2880 x 4075 file units (1000 x 1415 pixels) holding four lines of `barsPerLine` measures.
inline evo::PageLayout FourLinesAPage(int barsPerLine) {
    evo::PageLayout layout;
    layout.barsPerLine = barsPerLine;
    layout.linesPerPage = 4;
    layout.height = 4075;
    layout.top = 300;
    layout.lineGap = 810;
    layout.staffGap = 380;
    return layout;
}

// `measures` measures of 4/4 (the seventh in 3/16), five to a line and four lines to a page of
// 2880 x 4075 file units (1000 x 1415 pixels): on the treble staff eight beamed eighths, two of
// them thirds; on the bass staff four quarter fifths; 18 notes a measure. 60 measures fill three
// pages with 1,080 notes.
inline evo::Score TwoStaffPages(int measures) {
    const auto note = [](int key, int line, int length) {
        evo::NoteSpec n;
        n.key = key, n.line = line, n.length = length;
        return n;
    };
    evo::Score s;
    for (int m = 0; m < measures; ++m) {
        evo::MeasureSpec spec;
        if (m == 6) {
            spec.numerator = 3, spec.denominator = 16, spec.barTicks = 360;
            for (int i = 0; i < 3; ++i) {
                evo::ContainerSpec c;
                c.tick = 120 * i, c.x = 100 + 300 * i, c.noteType = 5;
                c.notes = {note(72 + 2 * i, 1 + i, 120)};
                spec.track0.push_back(evo::Container(c));
            }
            evo::ContainerSpec low;
            low.noteType = 4, low.dots = 1, low.x = 100;
            low.notes = {note(48, -1, 360)};
            spec.track1.push_back(evo::Container(low));
            s.measures.push_back(spec);
            continue;
        }
        // C5 D5 E5 F5 G5 A5 G5 E5, thirds below the first of each group of four.
        static constexpr int keys[] = {72, 74, 76, 77, 79, 81, 79, 76};
        static constexpr int lines[] = {1, 2, 3, 4, 5, 6, 5, 3};
        spec.track0.push_back(evo::Beam({{0, 0, 60, 420}}));
        spec.track0.push_back(evo::Beam({{0, 0, 540, 900}}));
        for (int i = 0; i < 8; ++i) {
            evo::ContainerSpec c;
            c.tick = 240 * i, c.x = 60 + 120 * i, c.noteType = 4, c.beamed = true, c.stemUp = false;
            c.notes = {note(keys[i], lines[i], 240)};
            if (i % 4 == 0) c.notes.push_back(note(keys[i] - 4, lines[i] - 2, 240));
            spec.track0.push_back(evo::Container(c));
        }
        for (int i = 0; i < 4; ++i) {
            evo::ContainerSpec c;
            c.tick = 480 * i, c.x = 60 + 240 * i;
            c.notes = {note(48 + 2 * (i % 2), -1 + i % 2, 480), note(55 + 2 * (i % 2), 3 + i % 2, 480)};
            spec.track1.push_back(evo::Container(c));
        }
        s.measures.push_back(spec);
    }
    evo::LayOutPages(s, FourLinesAPage(5));
    return s;
}

// Seven measures of a whole note on each staff's middle line, two measures a line on one page of
// 2880 x 4075 file units: the upper staff in treble, treble 8va, treble 8vb, alto, tenor, baritone C
// and percussion clef, the lower in bass, bass 8va, bass 8vb, soprano, mezzo-soprano, second
// percussion and TAB clef. Each clef after the first is a change at the end of the measure before;
// the clefs in force at a line's start are its staves' clefs on the page.
inline evo::Score EveryClefScore() {
    using C = Overture::OveEnum::ClefType;
    struct Clef {
        C clef;
        int middleLine;  // the pitch on the middle line
    };
    static constexpr Clef upper[] = {{C::Clef_Treble, 71},  {C::Clef_Treble8va, 83}, {C::Clef_Treble8vb, 59},
                                     {C::Clef_Alto, 60},    {C::Clef_UpAlto, 57},     {C::Clef_UpUpAlto, 53},
                                     {C::Clef_Percussion1, 60}};
    static constexpr Clef lower[] = {{C::Clef_Bass, 50},          {C::Clef_Bass8va, 62},    {C::Clef_Bass8vb, 38},
                                     {C::Clef_DownDownAlto, 67},  {C::Clef_DownAlto, 64},   {C::Clef_Percussion2, 60},
                                     {C::Clef_TAB, 60}};
    const auto whole = [](int key) {
        evo::ContainerSpec c;
        c.x = 480, c.noteType = 1;
        evo::NoteSpec n;
        n.key = key, n.length = 1920;
        c.notes = {n};
        return evo::Container(c);
    };
    evo::Score s;
    s.clefs = {static_cast<int>(upper[0].clef), static_cast<int>(lower[0].clef)};
    for (std::size_t m = 0; m < 7; ++m) {
        evo::MeasureSpec spec;
        spec.track0 = {whole(upper[m].middleLine)};
        spec.track1 = {whole(lower[m].middleLine)};
        if (m + 1 < 7) {
            spec.track0.push_back(evo::ClefChange(960, static_cast<int>(upper[m + 1].clef)));
            spec.track1.push_back(evo::ClefChange(960, static_cast<int>(lower[m + 1].clef)));
        }
        s.measures.push_back(spec);
    }
    evo::LayOutPages(s, FourLinesAPage(2));
    for (std::size_t l = 0; l < 4; ++l) {
        s.lineSpecs[l].staves[0].clef = static_cast<int>(upper[2 * l].clef);
        s.lineSpecs[l].staves[1].clef = static_cast<int>(lower[2 * l].clef);
    }
    return s;
}

}  // namespace drawing_test
