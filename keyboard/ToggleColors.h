#pragma once

#include "engine/Math.h"

// How a toggle shows its state: by the colour of its label (on, off, a third state), or, for the
// play-along options, by the colour of its image.
namespace toggle_colors {
inline constexpr engine::Color kOn{0, 0, 1, 1};
inline constexpr engine::Color kOff{50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1};
inline constexpr engine::Color kThird{0, 1, 0, 1};
inline constexpr engine::Color kImageOff{210 / 255.0f, 210 / 255.0f, 210 / 255.0f, 1};
}  // namespace toggle_colors
