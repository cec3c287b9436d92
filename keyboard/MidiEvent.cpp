/*
 * Builds channel events from raw status and data bytes, and works out an event's typed parameter
 * slots from its few packed fields. Channel() fills those fields, and MidiParameters::operator[]
 * reads them back on demand, so no slot is stored. Events with a channel kind are answered first,
 * and the others go by their meta kind. A slot with nothing to give comes back as the empty
 * alternative.
 */
#include "keyboard/MidiEvent.h"

#include <algorithm>

static_assert(sizeof(MidiEvent) == 24, "the event record stays small: millions are read from one file");

namespace {
using MCE = MidiHelper::MidiChannelEvent;
using MME = MidiHelper::MidiMetaEvent;
}  // namespace

MidiEvent MidiEvent::Channel(std::uint32_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2, int track) {
    MidiEvent e;
    e.deltaTime = time;
    e.channel = status;
    e.parameter1 = data1;
    e.parameter2 = data2;
    switch (status & 0xF0) {
        case 0x80:
        case 0x90:
            // A note-on with velocity 0 counts as a release: 0x90, 60, 0 gives Note_Off, though
            // channel still holds 0x90. Tell notes on from off by midiChannelEvent, not by the
            // status byte.
            e.midiChannelEvent = (status & 0xF0) == 0x90 && data2 != 0 ? MCE::Note_On : MCE::Note_Off;
            // Clamped because track_ has 16 bits: 70000 is kept as 65535 instead of wrapping to
            // 4464, and -1 becomes 0.
            e.track_ = static_cast<std::uint16_t>(std::clamp(track, 0, 0xFFFF));
            break;
        case 0xA0: e.midiChannelEvent = MCE::Note_Aftertouch; break;
        case 0xB0: e.midiChannelEvent = MCE::Controller; break;
        case 0xC0:
            e.midiChannelEvent = MCE::Program_Change;
            // Slot 1 of a program change comes from byte_, since the file reader overwrites
            // parameter1 with 127 on the drum channel.
            e.byte_ = data1;
            break;
        case 0xD0: e.midiChannelEvent = MCE::Channel_Aftertouch; break;
        default: e.midiChannelEvent = MCE::Pitch_Bend; break;
    }
    return e;
}

MidiHelper::ControllerType MidiEvent::GetControllerType() const {
    using CT = MidiHelper::ControllerType;
    if (midiChannelEvent != MidiHelper::MidiChannelEvent::Controller) return CT::None;
    switch (parameter1) {
        case 1: return CT::Modulation;
        case 7: return CT::MainVolume;
        case 10: return CT::Pan;
        case 64: return CT::DamperPedal;
        case 121: return CT::ResetControllers;
        case 123: return CT::AllNotesOff;
        default: return CT::Unknown;
    }
}

bool MidiEvent::HasData() const {
    // These kinds keep a pointer in the union where others keep a number, so Text() asks here
    // before following it. A new kind with text must be listed too.
    switch (midiMetaEvent) {
        case MME::Text_Event:
        case MME::Copyright_Notice:
        case MME::Sequence_Or_Track_Name:
        case MME::Instrument_Name:
        case MME::Lyric_Text:
        case MME::Marker_Text:
        case MME::Cue_Point:
        case MME::Sequencer_Specific_Event: return true;
        default: return false;
    }
}

MidiParameter MidiParameters::operator[](std::size_t slot) const {
    const MidiEvent& e = e_;
    if (e.midiChannelEvent != MCE::None) {
        if (slot == 0) return e.channel;
        switch (e.midiChannelEvent) {
            case MCE::Note_On:
            case MCE::Note_Off:
                if (slot == 1) return e.parameter1;
                if (slot == 2) return e.parameter2;
                if (slot == 4) return static_cast<std::int32_t>(e.track_);
                break;
            case MCE::Controller:
                if (slot == 1) return e.parameter1;
                // The drum channel's volume is fixed at 100.
                if (slot == 2 && e.channel == 0xB9 && e.parameter1 == 7) return std::int32_t{100};
                if (slot == 2) return e.parameter2;
                break;
            case MCE::Program_Change:
                if (slot == 1) return e.byte_;
                break;
            case MCE::Pitch_Bend:
                // The second data byte holds the high seven bits. Bytes 0 and 96 make 12288, which
                // is 4096 above the centre of 8192 and gives 0.5; the lowest bend gives -1.
                if (slot == 1) return ((e.parameter2 * 128.0 + e.parameter1) - 8192.0) / 8192.0;
                break;
            default: break;
        }
        return {};
    }
    const std::string_view data = e.Text();
    switch (e.midiMetaEvent) {
        case MME::Text_Event:
        case MME::Copyright_Notice:
        case MME::Sequence_Or_Track_Name:
            // The reader caps this length at 255, so the text in slot 1 can be longer.
            if (slot == 0) return e.byte_;
            if (slot == 1) return std::string(data);
            break;
        case MME::Instrument_Name:
        case MME::Lyric_Text:
        case MME::Marker_Text:
        case MME::Cue_Point:
            if (slot == 0) return std::string(data);
            break;
        case MME::Midi_Channel_Prefix_Assignment:
            if (slot == 0) return e.byte_;
            if (slot == 1) return static_cast<std::uint8_t>(e.value_ & 0xFF);
            break;
        case MME::Tempo:
            if (slot == 0) return e.value_;
            if (slot == 4) return e.byte_;
            break;
        case MME::Smpte_Offset:
        case MME::Time_Signature:
        case MME::Key_Signature:
            // The first data byte sits lowest: a value_ of 0x08180306 gives 6 in slot 0 and 3 in
            // slot 1. Slots past the event's length stay empty, and the limit of 4 keeps the shift
            // within 32 bits.
            if (slot < 4 && slot < e.byte_) return static_cast<std::uint8_t>(e.value_ >> (8 * slot));
            break;
        case MME::Sequencer_Specific_Event:
            if (slot == 0) return std::vector<std::uint8_t>(data.begin(), data.end());
            if (slot == 4) return e.byte_;
            break;
        default: break;
    }
    return {};
}
