#pragma once

#include <array>
#include <vector>

#include "engine/Math.h"
#include "score/ScoreModel.h"

namespace drawing {

// What a strip reader (OveParse3, OveParse) hands its drawing: the reader's own fields, by value
// or by reference, and the positions every strip drawer derives from them. Screen pixels, y up.
struct StripScore {
    int LineSpace = 12;
    int staffSpace = 70;
    float staffCenter = 0;  // y of track 0's middle line
    float MyOffset = 30;    // left margin added to every measure x: 30 numbered, 60 staff
    std::array<float, 3> scales{1, 1, 0};
    int tracksCount = 2;
    std::vector<Overture::Meas>* measData = nullptr;  // fixed-do drawing writes each note's noteKey
    const std::vector<Overture::TrakHead>* trakHead = nullptr;

    // The load step's staffCenter: staffSpace / 2 + (3 x screen height) / 4, in integers.
    static float StaffCenterFor(int staffSpace, int screenHeight) {
        return static_cast<float>(staffSpace / 2 + (3 * screenHeight) / 4);
    }

    // Distance between the middle lines of two tracks.
    int TrackDistance() const { return staffSpace + 5 * LineSpace; }
    float TrackCenter(int track) const { return staffCenter - static_cast<float>(track * TrackDistance()); }
    float Top() const { return staffCenter + static_cast<float>(2 * LineSpace); }
    float Bottom() const { return staffCenter - static_cast<float>(TrackDistance()) - static_cast<float>(2 * LineSpace); }
    float Left(const Overture::Meas& m) const { return m.measStartX + MyOffset; }
    float Right(const Overture::Meas& m) const { return m.measStartX + m.measLength + MyOffset; }
    engine::Vec3 Scales() const { return {scales[0], scales[1], scales[2]}; }
};

}  // namespace drawing
