#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "engine/Math.h"
#include "score/ScoreModel.h"

namespace drawing {

// What a page reader (OveParse2, OveParse4) hands its drawing: its own fields, its pages and its
// system records by reference, and the positions every page drawer derives from them. Page pixels,
// y up; W is the x offset of the page being drawn.
struct PageScore {
    int LineSpace = 12;
    std::array<float, 3> scales{1, 1, 0};
    int tracksCount = 2;
    std::vector<Overture::Page>* pageData = nullptr;        // the drawing writes each page's upY and downY
    std::vector<Overture::StaffLine>* myStaff = nullptr;    // one record is appended per line drawn
    int measNO = 1;                                         // the number after the last measure drawn

    // Staves drawn on a line: those it has, at most two (the readers place only two).
    int Staves(const Overture::Line& line) const {
        const int held = static_cast<int>(std::min<std::size_t>(line.staff.size(), 2));
        return std::max(0, std::min({line.staffCount, tracksCount, held}));
    }
    float Center(const Overture::Line& line, int staff) const {
        return static_cast<float>(line.staff[static_cast<std::size_t>(staff)].centerOffsetY);
    }
    // The top line of the first staff and the bottom line of the last staff drawn.
    float Top(const Overture::Line& line) const {
        return static_cast<float>(static_cast<long long>(line.staff[0].centerOffsetY) + 2LL * LineSpace);
    }
    float Bottom(const Overture::Line& line) const {
        const int last = Staves(line) - 1;
        return static_cast<float>(static_cast<long long>(line.staff[static_cast<std::size_t>(last)].centerOffsetY) -
                                  2LL * LineSpace);
    }
    // The line's left and right edges on a page at x offset w.
    static float Left(const Overture::Page& page, const Overture::Line& line, float w) {
        return line.leftXoffset + static_cast<float>(page.leftMargin) + w;
    }
    static float Right(const Overture::Page& page, const Overture::Line& line, float w) {
        return line.rightXoffset + static_cast<float>(static_cast<long long>(page.pageWidth) - page.rightMargin) + w;
    }
    engine::Vec3 Scales() const { return {scales[0], scales[1], scales[2]}; }
};

}  // namespace drawing
