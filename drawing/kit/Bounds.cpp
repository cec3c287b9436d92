#include "drawing/kit/Bounds.h"

#include <cmath>

#include "drawing/kit/DrawError.h"

namespace drawing {

void CheckDots(int dots) {
    if (dots > 3) throw DrawError("a note with " + std::to_string(dots) + " augmentation dots");
}

int Steps(float first, float step, float end, bool inclusive, int most, const std::string& what) {
    if (!std::isfinite(first) || !std::isfinite(end)) throw DrawError(what + " between coordinates that are not finite");
    if (!(step != 0)) return 0;
    const auto before = [&](long long i) {
        const float at = first + step * static_cast<float>(i);
        const float ahead = step > 0 ? end - at : at - end;  // > 0 while the walk has not reached end
        return inclusive ? ahead >= 0 : ahead > 0;
    };
    // The count from the distance, then settled on the exact positions the loop will draw.
    const double estimate = std::floor((static_cast<double>(end) - first) / step);
    if (estimate > most + 1.0) throw DrawError(what + " would take more than " + std::to_string(most) + " steps");
    long long n = estimate < 0 ? 0 : static_cast<long long>(estimate) + 1;
    while (n > 0 && !before(n - 1)) --n;
    while (before(n) && n <= most) ++n;
    if (n > most) throw DrawError(what + " would take more than " + std::to_string(most) + " steps");
    return static_cast<int>(n);
}

}  // namespace drawing
