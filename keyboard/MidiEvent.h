#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "keyboard/MidiHelper.h"

// One slot of MidiEvent::Parameters: empty or one typed value.
using MidiParameter =
    std::variant<std::monostate, std::uint8_t, std::int32_t, std::uint32_t, double, std::string, std::vector<std::uint8_t>>;

// One timed MIDI event. deltaTime depends on the stage: delta ticks after reading, absolute
// 10 ms ticks in the falling notes, tick within the bar in style patterns.
struct MidiEvent {
    std::uint32_t deltaTime = 0;
    std::int32_t startTime = 0;
    MidiHelper::MidiMetaEvent midiMetaEvent = MidiHelper::MidiMetaEvent::None;
    MidiHelper::MidiChannelEvent midiChannelEvent = MidiHelper::MidiChannelEvent::None;
    std::array<MidiParameter, 5> Parameters{};
    std::uint8_t parameter1 = 0;
    std::uint8_t parameter2 = 0;
    // The whole status byte of a channel event (kind and channel); 0 for meta and system events.
    std::uint8_t channel = 0;

    bool isMetaEvent() const { return midiChannelEvent == MidiHelper::MidiChannelEvent::None; }
    bool isChannelEvent() const { return midiMetaEvent == MidiHelper::MidiMetaEvent::None; }
    MidiHelper::ControllerType GetControllerType() const;
};
