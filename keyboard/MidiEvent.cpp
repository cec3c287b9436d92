#include "keyboard/MidiEvent.h"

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
