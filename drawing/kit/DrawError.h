#pragma once

#include <stdexcept>

namespace drawing {

// A score that cannot be drawn. Raised before anything of the previous drawing is cleared.
class DrawError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace drawing
