// Conversion of the two note-on lists into one play-along list: the melody of track 1 and the
// accompaniment keys of track 0 with their chord names.
#include "score/live/GuitarOveParse.h"

#include <algorithm>

#include "score/live/SettingsText.h"
#include "score/read/TextPieces.h"

namespace Overture {

namespace {

// The chord names of each key, in the order of the chord keys "chord0" to "chord8".
struct KeyChords {
    // Compared with the parser's own diao, the number GetLeftMidis subtracts from melody pitches.
    int diao;
    const char* names[9];
};
// The position of a name in its row becomes the number in "chordN", so the order must not change:
// with diao 0, "G7" is chord8. Rows cover -5 to 6, and the lookup stops at the first row that
// matches.
const KeyChords kKeyChords[] = {
    {0, {"C", "Dm", "Em", "F", "G", "Am", "E", "E7", "G7"}},
    {1, {"bD", "bEm", "Fm", "bG", "bA", "bBm", "F", "F7", "bD7"}},
    {2, {"D", "Em", "#Fm", "G", "A", "Bm", "#F", "#F7", "D7"}},
    {3, {"bE", "Fm", "Gm", "bA", "bB", "Cm", "G", "G7", "bE7"}},
    {4, {"E", "#Fm", "#Gm", "A", "B", "#Cm", "#G", "#G7", "E7"}},
    {5, {"F", "Gm", "Am", "bB", "C", "Dm", "A", "A7", "F7"}},
    {6, {"#F", "#Gm", "#Am", "B", "#C", "Dm", "#A", "#A7", "#F7"}},
    {-5, {"G", "Am", "Bm", "C", "D", "Em", "B", "B7", "G7"}},
    {-4, {"bA", "bBm", "Cm", "bD", "bE", "Fm", "C", "C7", "bA7"}},
    {-3, {"A", "Bm", "#Cm", "D", "E", "#Fm", "#C", "#C7", "A7"}},
    {-2, {"bB", "Cm", "Dm", "bE", "F", "Gm", "D", "D7", "bB7"}},
    {-1, {"B", "#Cm", "#Dm", "E", "#F", "#Gm", "#D", "#D7", "B7"}},
};

}  // namespace

// Gives the ticks by which an event moves the running clock, scaled from onePai. If onePai is 480,
// a dotted quarter takes 480 + 240 = 720.
int GuitarOveParse::stepLength(const MidEvent& e) const {
    int length = 0;
    switch (e.noteType) {
    case OveEnum::NoteType::Note_DoubleWhole: length = 8 * onePai; break;
    case OveEnum::NoteType::Note_Whole: length = 4 * onePai; break;
    case OveEnum::NoteType::Note_Half: length = 2 * onePai; break;
    case OveEnum::NoteType::Note_Quarter: length = onePai; break;
    case OveEnum::NoteType::Note_Eight: length = onePai / 2; break;
    case OveEnum::NoteType::Note_Sixteen: length = onePai / 4; break;
    case OveEnum::NoteType::Note_32: length = onePai / 8; break;
    case OveEnum::NoteType::Note_64: length = onePai / 16; break;
    case OveEnum::NoteType::Note_128: length = onePai / 32; break;
    case OveEnum::NoteType::Note_256: length = onePai / 64; break;
    // Returns ahead of the minimum below, so a type not listed adds no time.
    default: return 0;
    }
    // A note ends 2 ticks before the next starts: 3 ticks keep its note-off after its note-on.
    length = std::max(length, 3);
    if (e.dot == 1) length += length / 2;
    return length;
}

// Lays the melody end to end on a running clock, so start ticks depend on the order of
// LeftNoteOnList and not on any tick in the events. With a step of 480, the first note sounds from
// 0 to 478 and the next starts at 480.
void GuitarOveParse::GetLeftMidis() {
    long long t = 0;
    for (const MidEvent& e : LeftNoteOnList) {
        Midi on;
        // A pitch of 0 is kept as 0 and not shifted; otherwise 62 with diao 2 becomes 60.
        on.midi = e.vaule1 == 0 ? 0 : e.vaule1 - diao;
        on.chord = "";
        on.noteON = true;
        on.starTime = CheckedInt(t, "melody tick");
        on.xiaojiehao = e.measureIndex;
        on.lianyinxianLeft = e.tie == OveEnum::TieType::Tie_Start;
        on.lianyinxianRight = e.tie == OveEnum::TieType::Tie_End;
        t += stepLength(e);
        on.endTime = CheckedInt(t - 2, "melody tick");
        midis.push_back(on);
        // A note that starts a tie gets no note-off, so it sounds on until the tied end note
        // supplies one.
        if (e.tie == OveEnum::TieType::Tie_None || e.tie == OveEnum::TieType::Tie_End) {
            Midi off;
            off.midi = on.midi;
            off.starTime = on.endTime;
            off.endTime = on.endTime;
            off.xiaojiehao = e.measureIndex;
            midis.push_back(off);
        }
    }
    // Stable, so entries on the same tick keep the order in which they were added.
    std::stable_sort(midis.begin(), midis.end(), [](const Midi& a, const Midi& b) { return a.starTime < b.starTime; });
}

// Places the accompaniment keys on their own clock: t is where the next step starts and c the
// start tick for keys sharing the current step. lastX and inchord carry the previous event's
// state, so the events must be handled in list order.
void GuitarOveParse::GetBanTan() {
    long long t = 0;
    long long c = 0;
    for (const MidEvent& e : RightNoteOnList) {
        Midi on;
        on.midi = e.noteInLine;
        on.chord = SetChordName(e.chord);
        on.noteON = true;
        on.guitar = true;
        on.xiaojiehao = e.measureIndex;
        on.lianyinxianLeft = e.tie == OveEnum::TieType::Tie_Start;
        on.lianyinxianRight = e.tie == OveEnum::TieType::Tie_End;
        if (!e.inChord) inchord = false;
        // A key joins the current step only if it has the same x and both it and the event before
        // it are marked inChord.
        if (e.x == lastX && inchord) {
            // These two heads start one tick after the previous key: in a step starting at 480,
            // successive ones fall on 481 and 482. Other heads share tick c.
            if (e.noteHeadType == OveEnum::NoteHeadType::NoteHead_Closed_Do ||
                e.noteHeadType == OveEnum::NoteHeadType::NoteHead_Closed_Re)
                c += 1;
            on.starTime = CheckedInt(c, "key tick");
            on.endTime = CheckedInt(t - 1, "key tick");
        } else {
            inchord = false;
            // Such an event takes no time: at t = 480 it starts at 479, and the next event still
            // starts at 480.
            if (e.page == -1) {
                on.starTime = CheckedInt(t - 1, "key tick");
                on.endTime = CheckedInt(t - 2, "key tick");
                c = t;
            } else {
                on.starTime = CheckedInt(t, "key tick");
                // Has to be taken before t advances, because later keys of this step start from
                // it.
                c = t;
                t += stepLength(e);
                on.endTime = CheckedInt(t - 2, "key tick");
            }
        }
        lastX = e.x;
        inchord = e.inChord;
        banTan.push_back(on);
        if (e.tie == OveEnum::TieType::Tie_None || e.tie == OveEnum::TieType::Tie_End) {
            Midi off;
            off.midi = on.midi;
            off.guitar = true;
            off.starTime = on.endTime;
            off.endTime = on.endTime;
            off.xiaojiehao = on.xiaojiehao;
            xiaojiehao = on.xiaojiehao;
            banTan.push_back(off);
        }
    }
    std::stable_sort(banTan.begin(), banTan.end(), [](const Midi& a, const Midi& b) { return a.starTime < b.starTime; });
}

// Tries the built-in row for diao first, then the labels in shezhihexian, and returns the name
// unchanged if neither knows it.
std::string GuitarOveParse::SetChordName(const std::string& name) const {
    if (name.empty()) return "";
    std::string result;
    for (const KeyChords& row : kKeyChords) {
        if (row.diao != diao) continue;
        for (int i = 0; i < 9; ++i)
            if (name == row.names[i]) {
                result = "chord" + std::to_string(i);
                break;
            }
        break;
    }
    if (result.empty() && shezhihexian != "0") {
        for (const std::string& item : SplitKeep(shezhihexian, "|")) {
            const auto parts = SplitKeep(item, ".");
            if (parts.size() < 2) throw OveError("chord-key label \"" + item + "\" without a '.'");
            // Label numbers count from 1 and chord keys from 0: "3.Am" turns Am into chord2. The
            // loop does not stop at a match, so the last matching label wins.
            const long long number = static_cast<long long>(ParseSettingInt(parts[0])) - 1;
            if (name == parts[1]) result = "chord" + std::to_string(number);
        }
    }
    return result.empty() ? name : result;
}

}  // namespace Overture
