// Any bytes through both full-score strip readers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "fuzz/FullScoreCheck.h"
#include "score/strip/OveParse.h"
#include "score/strip/OveParse3.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Debug::sink = [](engine::LogLevel, const std::string&) {};
    const std::vector<std::uint8_t> bytes(data, data + size);
    Overture::OveParse3 numbered;
    fuzzcheck::CheckLoad(numbered, numbered.OveFile2(bytes));
    Overture::OveParse staff;
    fuzzcheck::CheckLoad(staff, staff.OveFile(bytes));
    return 0;
}
