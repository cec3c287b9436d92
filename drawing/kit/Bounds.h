#pragma once

#include <string>

// Counts and walks a drawing takes from the score, bounded by what a score can hold.
namespace drawing {

// Throws DrawError for a note with more augmentation dots than a score writes (3).
void CheckDots(int dots);

// How many of the positions first, first + step, first + 2 step, ... lie before `end` (or at it
// when `inclusive`): the loops that walk from one coordinate towards another. A step that does
// not move towards `end` walks nowhere. Throws DrawError naming `what` when the walk would take
// more than `most` steps or either end is not finite.
int Steps(float first, float step, float end, bool inclusive, int most, const std::string& what);

}  // namespace drawing
