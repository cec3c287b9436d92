// Any bytes: the reader either converts them or throws OveError; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "score/live/GuitarOveParse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    Overture::GuitarOveParse parse;
    try {
        parse.OveFile(bytes);
    } catch (const Overture::OveError&) {
    }
    return 0;
}
