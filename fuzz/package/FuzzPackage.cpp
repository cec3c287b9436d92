// Any bytes through the score package loader, with the seed's offsets (its packages make a good
// corpus: build/.../contentserver-test-seed/site/package): DataLoad loads or refuses and the view
// holds events exactly when it loaded; loaded events are in slot order and play only MIDI data.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Settings.h"
#include "engine/Application.h"
#include "practice/Pubuliu.h"
#include "tools/contentserver/Seed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        engine::Debug::sink = [](engine::LogLevel, const std::string&) {};
        const contentserver::Seed::Options seeded;
        Settings::Override("zipMima", std::to_string(seeded.zipMima));
        Settings::Override("oveMima", std::to_string(seeded.oveMima));
        return true;
    }();
    (void)ready;
    Pubuliu view;
    const bool ok = view.DataLoad({data, size});
    if (ok != view.midiEvents.has_value()) __builtin_trap();
    if (!ok) return 0;
    std::uint32_t last = 0;
    for (const MidiEvent& e : *view.midiEvents) {
        if (e.deltaTime < last) __builtin_trap();
        last = e.deltaTime;
        if (e.channel >= 0x80 && e.channel < 0xF0 && (e.parameter1 > 127 || e.parameter2 > 127)) __builtin_trap();
    }
    return 0;
}
