#pragma once

#include <cstddef>

namespace engine {

// Asks the system to back a large buffer about to be written with large pages where it can, so
// that its first writes take a few page faults instead of one per small page. Only a hint: the
// buffer's contents and lifetime are not touched, and small buffers are left alone.
void AdviseLargePages(void* data, std::size_t bytes);

}  // namespace engine
