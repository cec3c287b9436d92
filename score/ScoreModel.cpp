/*
 * Turns an index into one of HandData's named floats, using the same joint list that declares
 * them.
 */
#include "score/ScoreModel.h"

#include <array>

namespace Overture {

float& HandData::value(int i) {
#define VELTO_HAND_REFS(j) &x_Pos_##j, &y_Pos_##j, &z_Pos_##j, &x_Rot_##j, &y_Rot_##j, &z_Rot_##j,
    const std::array<float*, floatCount> slots{VELTO_HAND_JOINTS(VELTO_HAND_REFS)};
#undef VELTO_HAND_REFS
    // A negative index casts to a huge one, so at() throws std::out_of_range for it too.
    return *slots.at(static_cast<std::size_t>(i));
}

}  // namespace Overture
