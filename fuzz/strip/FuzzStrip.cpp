// Any bytes through both full-score readers: a load is true or false with a reason, and a load
// that is true leaves playable events (sorted, no note before tick 0, MIDI values in range).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "score/strip/OveParse.h"
#include "score/strip/OveParse3.h"

namespace {

template <class Reader>
void Check(Reader& reader, bool ok) {
    if (!ok) {
        if (reader.lastError.empty()) __builtin_trap();
        return;
    }
    int last = -3;
    for (const Overture::MidEvent& e : reader.midiEvList.vec()) {
        if (e.startTime < last) __builtin_trap();
        last = e.startTime;
        const bool note = e.eventType == 144 || e.eventType == 128;
        if (note && e.startTime < 0) __builtin_trap();
        if ((note || e.eventType == 176) && (e.vaule1 < 0 || e.vaule1 > 127 || e.vaule2 < 0 || e.vaule2 > 127))
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Debug::sink = [](engine::LogLevel, const std::string&) {};
    const std::vector<std::uint8_t> bytes(data, data + size);
    Overture::OveParse3 numbered;
    Check(numbered, numbered.OveFile2(bytes));
    Overture::OveParse staff;
    Check(staff, staff.OveFile(bytes));
    return 0;
}
