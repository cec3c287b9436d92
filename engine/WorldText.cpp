/*
 * Turns a label's font size into pixels.
 */
#include "engine/WorldText.h"

#include <cmath>

namespace engine {

// Size 14 at y scale -2 gives 28: fabs keeps mirrored labels positive.
float WorldText::PixelSize() const { return static_cast<float>(fontSize) * std::fabs(gameObject()->WorldScale().y); }

}  // namespace engine
