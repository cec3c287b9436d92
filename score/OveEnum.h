/*
 * Gives names to the integer codes that the score records store for notes, clefs, barlines, signs
 * and element kinds. The enums are scoped and have int as their underlying type, so a number
 * becomes an enum value only through an explicit cast. Such a cast is well defined even for a
 * number without a name and keeps that number, so a switch over these values needs a path for
 * unnamed ones. Zero names an ordinary value in several of them, which makes a zero default look
 * like real data.
 */
#pragma once

// The OVE format's numbered values. The numbers are the file's own and are relied on.
namespace Overture {

struct OveEnum {
    // Each step up halves the duration. With 480 ticks to the quarter, value n lasts 3840 / 2^n
    // ticks: Note_Quarter (3) gives 480 and Note_128 (8) gives 15, but Note_256 (9) would be 7.5,
    // which whole ticks cannot hold. Note_None (10) lies outside this rule.
    enum class NoteType : int {
        Note_DoubleWhole = 0, Note_Whole = 1, Note_Half = 2, Note_Quarter = 3, Note_Eight = 4,
        Note_Sixteen = 5, Note_32 = 6, Note_64 = 7, Note_128 = 8, Note_256 = 9, Note_None = 10
    };

    // A caution form is its plain form plus 8: Accidental_Flat (2) becomes Accidental_Flat_Caution
    // (10). Values 6 to 8 have no name, and UnShow (14) is not part of the pairing.
    enum class AccidentalType : int {
        Accidental_Normal = 0, Accidental_Sharp = 1, Accidental_Flat = 2, Accidental_Natural = 3,
        Accidental_DoubleSharp = 4, Accidental_DoubleFlat = 5, Accidental_Sharp_Caution = 9,
        Accidental_Flat_Caution = 10, Accidental_Natural_Caution = 11, Accidental_DoubleSharp_Caution = 12,
        Accidental_DoubleFlat_Caution = 13, UnShow = 14
    };

    // For treble (0) and bass (1), adding 7 gives the 8va clef and adding 9 the 8vb clef, so bass
    // 8vb is 1 + 9 = 10. The other clefs have no such pair.
    enum class ClefType : int {
        Clef_Treble = 0, Clef_Bass = 1, Clef_Alto = 2, Clef_UpAlto = 3, Clef_DownDownAlto = 4,
        Clef_DownAlto = 5, Clef_UpUpAlto = 6, Clef_Treble8va = 7, Clef_Bass8va = 8, Clef_Treble8vb = 9,
        Clef_Bass8vb = 10, Clef_Percussion1 = 11, Clef_Percussion2 = 12, Clef_TAB = 13
    };

    // Barline_Default (0) and Barline_Null (6) are separate values, so a test for one does not
    // cover the other.
    enum class BarlineType : int {
        Barline_Default = 0, Barline_Double = 1, Barline_RepeatLeft = 2, Barline_RepeatRight = 3,
        Barline_Final = 4, Barline_Dashed = 5, Barline_Null = 6
    };

    // Repeat_None (0) and Repeat_Null (9) both exist and compare unequal; code that looks for a
    // missing repeat has to choose which one it means.
    enum class RepeatType : int {
        Repeat_None = 0, Repeat_Segno = 1, Repeat_Coda = 2, Repeat_ToCoda = 3, Repeat_DSAlCoda = 4,
        Repeat_DSAlFine = 5, Repeat_DCAlCoda = 6, Repeat_DCAlFine = 7, Repeat_Fine = 8, Repeat_Null = 9
    };

    // Tie_Continue (3) equals Tie_Start | Tie_End, so renumbering one member would break that
    // relation.
    enum class TieType : int { Tie_None = 0, Tie_Start = 1, Tie_End = 2, Tie_Continue = 3 };

    // From 4 on the heads come in pairs, the closed one even and the open one next to it:
    // Closed_Mi is 12 and Open_Mi 13. The four heads before them are unpaired.
    enum class NoteHeadType : int {
        NoteHead_Standard = 0, NoteHead_Invisible = 1, NoteHead_Rhythmic_Slash = 2, NoteHead_Percussion = 3,
        NoteHead_Closed_Rhythm = 4, NoteHead_Open_Rhythm = 5, NoteHead_Closed_Slash = 6, NoteHead_Open_Slash = 7,
        NoteHead_Closed_Do = 8, NoteHead_Open_Do = 9, NoteHead_Closed_Re = 10, NoteHead_Open_Re = 11,
        NoteHead_Closed_Mi = 12, NoteHead_Open_Mi = 13, NoteHead_Closed_Fa = 14, NoteHead_Open_Fa = 15,
        NoteHead_Closed_Sol = 16, NoteHead_Open_Sol = 17, NoteHead_Closed_La = 18, NoteHead_Open_La = 19,
        NoteHead_Closed_Ti = 20, NoteHead_Open_Ti = 21
    };

    // The numbers have gaps, 49 to 69, 82 to 99 and 108 to 254, so they cannot index a dense table
    // without a check. Finger n has the value n + 6, for example finger 3 is 9. Absence is 255,
    // not 0, because 0 is the major trill.
    enum class ArticulationType : int {
        Articulation_Major_Trill = 0, Articulation_Minor_Trill = 1, Articulation_Trill_Section = 2,
        Articulation_Inverted_Short_Mordent = 3, Articulation_Inverted_Long_Mordent = 4,
        Articulation_Short_Mordent = 5, Articulation_Turn = 6, Articulation_Finger_1 = 7,
        Articulation_Finger_2 = 8, Articulation_Finger_3 = 9, Articulation_Finger_4 = 10,
        Articulation_Finger_5 = 11, Articulation_Flat_Accidental_For_Trill = 12,
        Articulation_Sharp_Accidental_For_Trill = 13, Articulation_Natural_Accidental_For_Trill = 14,
        Articulation_Marcato = 15, Articulation_Marcato_Dot = 16, Articulation_Heavy_Attack = 17,
        Articulation_SForzando = 18, Articulation_SForzando_Dot = 19, Articulation_Heavier_Attack = 20,
        Articulation_SForzando_Inverted = 21, Articulation_SForzando_Dot_Inverted = 22,
        Articulation_Staccatissimo = 23, Articulation_Staccato = 24, Articulation_Tenuto = 25,
        Articulation_Up_Bow = 26, Articulation_Down_Bow = 27, Articulation_Up_Bow_Inverted = 28,
        Articulation_Down_Bow_Inverted = 29, Articulation_Arpeggio = 30, Articulation_Tremolo_Eighth = 31,
        Articulation_Tremolo_Sixteenth = 32, Articulation_Tremolo_Thirty_Second = 33,
        Articulation_Tremolo_Sixty_Fourth = 34, Articulation_Natural_Harmonic = 35,
        Articulation_Artificial_Harmonic = 36, Articulation_Plus_Sign = 37, Articulation_Fermata = 38,
        Articulation_Fermata_Inverted = 39, Articulation_Pedal_Down = 40, Articulation_Pedal_Up = 41,
        Articulation_Pause = 42, Articulation_Grand_Pause = 43, Articulation_Toe_Pedal = 44,
        Articulation_Heel_Pedal = 45, Articulation_Toe_To_Heel_Pedal = 46, Articulation_Heel_To_Toe_Pedal = 47,
        Articulation_Open_String = 48, Articulation_Guitar_Lift = 70, Articulation_Guitar_Slide_Up = 71,
        Articulation_Guitar_Rip = 72, Articulation_Guitar_Fall_Off = 73, Articulation_Guitar_Slide_Down = 74,
        Articulation_Guitar_Spill = 75, Articulation_Guitar_Flip = 76, Articulation_Guitar_Smear = 77,
        Articulation_Guitar_Bend = 78, Articulation_Guitar_Doit = 79, Articulation_Guitar_Plop = 80,
        Articulation_Guitar_Wow_Wow = 81, Articulation_Guitar_Thumb = 100,
        Articulation_Guitar_Index_Finger = 101, Articulation_Guitar_Middle_Finger = 102,
        Articulation_Guitar_Ring_Finger = 103, Articulation_Guitar_Pinky_Finger = 104,
        Articulation_Guitar_Tap = 105, Articulation_Guitar_Hammer = 106, Articulation_Guitar_Pluck = 107,
        Articulation_None = 255
    };

    // Values 0 to 9 rise from softest to loudest and can be compared as levels. From 10 on the
    // order says nothing about loudness, so a range test has to stop at Dynamics_ffff. No member
    // stands for absence.
    enum class DynamicsType : int {
        Dynamics_pppp = 0, Dynamics_ppp = 1, Dynamics_pp = 2, Dynamics_p = 3, Dynamics_mp = 4,
        Dynamics_mf = 5, Dynamics_f = 6, Dynamics_ff = 7, Dynamics_fff = 8, Dynamics_ffff = 9,
        Dynamics_sf = 10, Dynamics_fz = 11, Dynamics_sfz = 12, Dynamics_sffz = 13, Dynamics_fp = 14,
        Dynamics_sfp = 15
    };

    // Crescendo and decrescendo each have two codes, 0 and 3 or 2 and 4, so a test for the
    // direction has to accept both.
    enum class WedgeType : int {
        Wedge_Cres_Line = 0, Wedge_Double_Line = 1, Wedge_Decresc_Line = 2, Wedge_Cres = 3, Wedge_Decresc = 4
    };

    // Stop_Start (3) both ends one shift and begins another, so code that looks for a start or a
    // stop has to consider it too. It is not a bit combination, since Start is 0.
    enum class OctaveShiftPosition : int {
        OctavePosition_Start = 0, OctavePosition_Continue = 1, OctavePosition_Stop = 2,
        OctavePosition_Stop_Start = 3
    };

    // The ShouDiao members are 1 and 3 and the GuDing members 2 and 4; adding 2 goes from the JWP
    // form to the JianPu form of the same kind.
    enum class JwpNote : int { WuXianPu = 0, ShouDiaoJWP = 1, GuDingJWP = 2, ShouDiaoJianPu = 3, GuDingJianPu = 4 };

    // The value is 3 * left + right, where left counts Up 0, None 1, Down 2 but right counts Up 0,
    // Down 1, None 2. LeftDown_RightUp is therefore 3 * 2 + 0 = 6. The two sides use different
    // orders, so one decoding table cannot serve both.
    enum class BeamType : int {
        LeftUp_RightUp = 0, LeftUp_RightDown = 1, LeftUp_RightNone = 2, LeftNone_RightUp = 3,
        LeftNone_RightDown = 4, LeftNone_RightNone = 5, LeftDown_RightUp = 6, LeftDown_RightDown = 7,
        LeftDown_RightNone = 8
    };

    // Key_Bass_n is n and Key_Sharp_n is n + 7, so three sharps are 10. This is not a signed count
    // of accidentals.
    enum class KeyType : int {
        Key_C = 0, Key_Bass_1 = 1, Key_Bass_2 = 2, Key_Bass_3 = 3, Key_Bass_4 = 4, Key_Bass_5 = 5,
        Key_Bass_6 = 6, Key_Bass_7 = 7, Key_Sharp_1 = 8, Key_Sharp_2 = 9, Key_Sharp_3 = 10,
        Key_Sharp_4 = 11, Key_Sharp_5 = 12, Key_Sharp_6 = 13, Key_Sharp_7 = 14
    };

    // Decorator (22), text (29) and expression (37) have the same numbers in BdatType; the enums
    // are still distinct types and do not compare without a cast.
    enum class CondType : int {
        Cond_Time_Parameters = 9, Cond_Bar_Number = 10, Cond_Decorator = 22, Cond_Tempo = 28,
        Cond_Text = 29, Cond_Expression = 37, Cond_Barline_Parameters = 48, Cond_Repeat = 49,
        Cond_Numeric_Ending = 50, Cond_None = 51
    };

    // Bdat_None is 256, one more than a byte can hold, so an element type read as one byte can
    // never equal it. Bdat_Bar_End (255) is the largest value such a byte can give.
    enum class BdatType : int {
        Bdat_Raw_Note = 112, Bdat_Rest = 128, Bdat_Note = 144, Bdat_Beam = 16, Bdat_Harmony = 17,
        Bdat_Clef = 18, Bdat_Dynamics = 19, Bdat_Wedge = 20, Bdat_Glissando = 21, Bdat_Decorator = 22,
        Bdat_Key = 23, Bdat_Lyric = 24, Bdat_Octave_Shift = 25, Bdat_Slur = 27, Bdat_Text = 29,
        Bdat_Tie = 30, Bdat_Tuplet = 31, Bdat_Guitar_Bend = 33, Bdat_Guitar_Barre = 34, Bdat_Pedal = 35,
        Bdat_KuoHao = 36, Bdat_Expressions = 37, Bdat_Harp_Pedal = 38, Bdat_Multi_Measure_Rest = 39,
        Bdat_Harmony_GuitarFrame = 40, Bdat_Graphics_40 = 64, Bdat_Graphics_RoundRect = 65,
        Bdat_Graphics_Rect = 66, Bdat_Graphics_Round = 67, Bdat_Graphics_Line = 68, Bdat_Graphics_Curve = 69,
        Bdat_Graphics_WedgeSymbol = 70, Bdat_Midi_Controller = 171, Bdat_Midi_Program_Change = 172,
        Bdat_Midi_Channel_Pressure = 173, Bdat_Midi_Pitch_Wheel = 174, Bdat_Bar_End = 255, Bdat_None = 256
    };
};

}  // namespace Overture
