#pragma once

// A generated two-staff score on several pages, for the page drawings' tests and benchmarks (no
// fixture has more than one page).
#include <vector>

#include "tests/score/EvoBuilder.h"

namespace drawing_test {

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
    evo::PageLayout layout;
    layout.barsPerLine = 5;
    layout.linesPerPage = 4;
    layout.height = 4075;
    layout.top = 300;
    layout.lineGap = 810;
    layout.staffGap = 380;
    evo::LayOutPages(s, layout);
    return s;
}

}  // namespace drawing_test
