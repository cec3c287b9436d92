#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "keyboard/MidiHelper.h"

// One slot of MidiEvent::Parameters(): empty or one typed value.
using MidiParameter =
    std::variant<std::monostate, std::uint8_t, std::int32_t, std::uint32_t, double, std::string, std::vector<std::uint8_t>>;

class MidiParameters;

// One timed MIDI event. deltaTime depends on the stage: delta ticks after reading, absolute
// 10 ms ticks in the falling notes, tick within the bar in style patterns.
//
// The record is small (24 bytes): the five parameter slots are not stored but given by
// Parameters() from what the event holds. The text or data of a meta event lives in the pool of
// the MidiFile that read it, and is valid while that file (or a copy of it) lives; events taken
// out of the file with MidiFile::TakeEvents keep no text.
struct MidiEvent {
    std::uint32_t deltaTime = 0;
    std::int32_t startTime = 0;
    MidiHelper::MidiMetaEvent midiMetaEvent = MidiHelper::MidiMetaEvent::None;
    MidiHelper::MidiChannelEvent midiChannelEvent = MidiHelper::MidiChannelEvent::None;
    std::uint8_t parameter1 = 0;
    std::uint8_t parameter2 = 0;
    // The whole status byte of a channel event (kind and channel); 0 for meta and system events.
    std::uint8_t channel = 0;

    // A channel event made by a program rather than read from a file: `status` 0x80 to 0xEF (kind and
    // channel), its data bytes (0-127) and, for a note, the track it belongs to (Track()).
    static MidiEvent Channel(std::uint32_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                             int track = 0);

    bool isMetaEvent() const { return midiChannelEvent == MidiHelper::MidiChannelEvent::None; }
    bool isChannelEvent() const { return midiMetaEvent == MidiHelper::MidiMetaEvent::None; }
    MidiHelper::ControllerType GetControllerType() const;

    // The five parameter slots as the reader defines them for each kind of event.
    MidiParameters Parameters() const;
    // Parameters()[4] of a note: the 0-based track it was read from (0 for other events).
    std::int32_t Track() const { return IsNote() ? track_ : 0; }
    // Parameters()[0] of a tempo event: microseconds per quarter note (0 for other events).
    std::uint32_t Tempo() const { return midiMetaEvent == MidiHelper::MidiMetaEvent::Tempo ? value_ : 0; }
    // The text or data of a text, name, marker or sequencer-specific meta event (else empty).
    std::string_view Text() const { return HasData() && data_ ? *data_ : std::string_view(); }

private:
    friend class MidiParameters;
    friend struct MidiEventFields;
    bool IsNote() const {
        return midiChannelEvent == MidiHelper::MidiChannelEvent::Note_On ||
               midiChannelEvent == MidiHelper::MidiChannelEvent::Note_Off;
    }
    bool HasData() const;

    // The length byte of a meta event, or the program read of a drum-channel program change.
    std::uint8_t byte_ = 0;
    std::uint16_t track_ = 0;
    union {
        std::uint32_t value_;  // tempo; channel byte; up to four data bytes of a signature
        const std::string_view* data_ = nullptr;
    };
};

// The parameter slots of one event, read from it; valid while the event is.
class MidiParameters {
public:
    explicit MidiParameters(const MidiEvent& event) : e_(event) {}
    MidiParameter operator[](std::size_t slot) const;
    static constexpr std::size_t size() { return 5; }

private:
    const MidiEvent& e_;
};

inline MidiParameters MidiEvent::Parameters() const { return MidiParameters(*this); }
