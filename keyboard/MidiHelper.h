/*
 * Gives the MIDI code one set of names for event kinds, header formats and value limits. Nothing
 * here has state or behaviour: the header record stores the two format enums, and the sequencer
 * tests for Note_Off while it sorts.
 */
#pragma once

#include <cstdint>

// Enumerations and limits of the MIDI event record and file reader.
struct MidiHelper {
    // The numbers are this program's own, not status bytes: a note-on has 9 in the high half of
    // its MIDI status but is 1 here, so a status must be mapped, not cast.
    enum class MidiChannelEvent : std::uint8_t {
        None = 0,
        Note_On = 1,
        Note_Off = 2,
        Note_Aftertouch = 3,
        Controller = 4,
        Program_Change = 5,
        Channel_Aftertouch = 6,
        Pitch_Bend = 7,
        Unknown = 8,
    };

    // These differ from the type bytes of the file too: End_of_Track is 10 here and 0x2F in a MIDI
    // file.
    enum class MidiMetaEvent : std::uint8_t {
        None = 0,
        Sequence_Number = 1,
        Text_Event = 2,
        Copyright_Notice = 3,
        Sequence_Or_Track_Name = 4,
        Instrument_Name = 5,
        Lyric_Text = 6,
        Marker_Text = 7,
        Cue_Point = 8,
        Midi_Channel_Prefix_Assignment = 9,
        End_of_Track = 10,
        Tempo = 11,
        Smpte_Offset = 12,
        Time_Signature = 13,
        Key_Signature = 14,
        Sequencer_Specific_Event = 15,
        Unknown = 16,
    };

    enum class ControllerType : std::uint8_t {
        None = 0,
        BankSelect,
        Modulation,
        BreathController,
        FootController,
        PortamentoTime,
        DataEntry,
        MainVolume,
        Balance,
        Pan,
        ExpressionController,
        EffectControl1,
        EffectControl2,
        GeneralPurposeController1,
        GeneralPurposeController2,
        GeneralPurposeController3,
        GeneralPurposeController4,
        // The written-out values match the running count. A name inserted just above would share
        // 17 with DamperPedal, which the compiler accepts.
        DamperPedal = 17,
        Portamento,
        Sostenuto,
        SoftPedal,
        LegatoFootswitch,
        Hold2 = 22,
        SoundController1,
        SoundController2,
        SoundController3,
        SoundController4,
        SoundController6 = 27,
        SoundController7,
        SoundController8,
        SoundController9,
        SoundController10,
        GeneralPurposeController5 = 32,
        GeneralPurposeController6,
        GeneralPurposeController7,
        GeneralPurposeController8,
        PortamentoControl = 36,
        Effects1Depth,
        Effects2Depth,
        Effects3Depth,
        Effects4Depth,
        Effects5Depth,
        DataIncrement = 42,
        DataDecrement = 43,
        NonRegisteredParameter = 44,
        RegisteredParameter = 45,
        ResetControllers = 46,
        AllNotesOff = 47,
        OmniModeOn = 48,
        OmniModeOff = 49,
        Unknown = 50,
    };

    // Equal to the format word of the file header, so setMidiFormat can cast once it has checked
    // for 0 to 2.
    enum class MidiFormat : std::uint8_t { SingleTrack = 0, MultiTrack = 1, MultiSong = 2 };
    enum class MidiTimeFormat : std::uint8_t { TicksPerBeat = 0, FamesPerSecond = 1 };

    // Divided by beats per minute this gives microseconds per quarter note: 60000000 / 120 =
    // 500000.
    static constexpr std::uint32_t MicroSecondsPerMinute = 60000000;
    static constexpr int Min_MidiChannel = 0;
    // Channels count from 0, like the low four bits of a status byte.
    static constexpr int Max_MidiChannel = 15;
    static constexpr int Drum_Channel = 9;
    static constexpr int Min_NoteNumber = 0;
    static constexpr int Max_NoteNumber = 127;
    static constexpr int Min_Velocity = 0;
    static constexpr int Max_Velocity = 127;
    static constexpr int Min_Controller = 0;
    static constexpr int Max_Controller = 127;
    static constexpr int Min_GenericParameter = 0;
    static constexpr int Max_GenericParameter = 127;
};
