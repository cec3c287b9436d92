// Writes the built-in styles and drum fills as Standard MIDI files (format 1, 480 ticks per
// quarter note) into the folder given on the command line.
//
// A style holds 144 one-bar parts: for each of the 36 chord types on C, in chord-type order,
// parts A, B, C and D. Bar 0 (part A of C) starts with the set-up of every channel. Bass on
// channel 3, keyboards on 4, strings on 5, guitar on 6, drums on 9. Every note ends before its
// bar line, so no note spills into the next part.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kPpq = 480;
// A quarter is 480 ticks, so an eighth is 240 and a sixteenth 120. The part writers also use bare
// tick numbers on this grid: 720 is the off-beat of beat 2, 960 is beat 3 and 1440 is beat 4.
// Changing kPpq alone would therefore break the patterns.
constexpr int kEighth = kPpq / 2;
constexpr int kSixteenth = kPpq / 4;
// Bar::Note cuts longer notes to this limit, so the latest end is tick 1908 in a 1920-tick bar and
// 1428 in a 1440-tick one.
constexpr int kGap = 12;  // every note ends this many ticks before its bar line

// Channels count from 0, as they stand in the low four bits of a MIDI status byte, so 9 is the
// General MIDI percussion channel usually called channel 10.
constexpr int kBass = 3, kKeys = 4, kStrings = 5, kGuitar = 6, kDrums = 9;

// General MIDI drum keys.
constexpr int Kick = 36, SideStick = 37, Snare = 38, ClosedHat = 42, FloorTom = 43, PedalHat = 44, LowTom = 45,
              OpenHat = 46, MidTom = 47, HighTom = 50, Ride = 51, Shaker = 70;

struct ChordType {
    const char* name;
    // Semitones within one octave, with 0 for the root. The helpers below find chord tones by
    // testing for these numbers, and Voicing folds them into the octave it needs.
    std::vector<int> intervals;
};

// The 36 chord types in style order, as semitones above the root.
const std::vector<ChordType> kTypes = {
    {"C", {0, 4, 7}},          {"Caug", {0, 4, 8}},          {"C2", {0, 2, 4, 7}},         {"C6", {0, 4, 7, 9}},
    {"Cm", {0, 3, 7}},         {"Cdim", {0, 3, 6}},          {"Cm2", {0, 2, 3, 7}},        {"Cm6", {0, 3, 7, 9}},
    {"C5", {0, 4, 7}},         {"Csus4", {0, 5, 7}},         {"Csus2", {0, 2, 7}},         {"C6sus4", {0, 5, 7, 9}},
    {"C7", {0, 4, 7, 10}},     {"Caug7", {0, 4, 8, 10}},     {"C7b5", {0, 4, 6, 10}},      {"C7b9", {0, 1, 4, 7, 10}},
    {"Cm7", {0, 3, 7, 10}},    {"Cdim7", {0, 3, 6, 9}},      {"Cm7-5", {0, 3, 6, 10}},     {"C7#9", {0, 3, 4, 7, 10}},
    {"CM7", {0, 4, 7, 11}},    {"C7sus4", {0, 5, 7, 10}},    {"CmM7", {0, 3, 7, 11}},      {"Cadd9", {0, 2, 7}},
    {"C9", {0, 2, 4, 7, 10}},  {"Caug9", {0, 2, 4, 7, 8, 10}}, {"C9b5", {0, 2, 4, 6, 7, 10}}, {"C13", {0, 2, 4, 7, 9, 10}},
    {"Cm9", {0, 2, 3, 7, 10}}, {"C69", {0, 2, 4, 7, 9}},     {"Cm69", {0, 2, 3, 7, 9}},    {"Cm13", {0, 2, 3, 7, 9, 10}},
    {"CM9", {0, 2, 4, 7, 11}}, {"C9sus4", {0, 2, 4, 5, 7, 10}}, {"Cm11", {0, 2, 3, 5, 7, 10}}, {"CM13", {0, 2, 4, 7, 9, 11}},
};

bool Has(const std::vector<int>& iv, int i) { return std::find(iv.begin(), iv.end(), i) != iv.end(); }

// The chord's own fifth: perfect, else diminished, else augmented.
int Fifth(const std::vector<int>& iv) {
    // The tests run in order of preference, so 7 wins wherever it is present. Cdim {0, 3, 6} gives
    // 6 and Caug {0, 4, 8} gives 8. Each entry of kTypes holds at least one of the three, so the
    // last return serves only a chord without a fifth.
    if (Has(iv, 7)) return 7;
    if (Has(iv, 6)) return 6;
    if (Has(iv, 8)) return 8;
    return 7;
}

int Third(const std::vector<int>& iv) {
    // The major third is tested first, so C7#9 {0, 3, 4, 7, 10} yields 4 and its 3 counts as the
    // raised ninth. Suspended chords have neither third: Csus4 yields 5 and Csus2 falls through to
    // 2.
    if (Has(iv, 4)) return 4;
    if (Has(iv, 3)) return 3;
    if (Has(iv, 5)) return 5;
    return 2;
}

// Seventh or sixth when the chord has one, else its added tone, else the octave.
int Colour(const std::vector<int>& iv) {
    // The highest tone wins, so C13, which has both 10 and 9, gives 10.
    for (int i : {11, 10, 9}) if (Has(iv, i)) return i;
    // The added second is raised an octave to 14, which keeps it above the fifth when ArpTones
    // places it on top.
    if (Has(iv, 2)) return 14;
    return 12;
}

// A close voicing in [low, low + 12): triads keep the root; larger chords leave the root to the
// bass, and chords of more than four tones also leave out a perfect fifth.
std::vector<int> Voicing(const std::vector<int>& iv, int low) {
    std::vector<int> tones = iv;
    // Removing the root from a four-tone chord leaves three notes: C7 {0, 4, 7, 10} becomes {4, 7,
    // 10}.
    if (tones.size() >= 4) tones.erase(std::remove(tones.begin(), tones.end(), 0), tones.end());
    // The size is taken after the root has gone, so this affects six-tone chords: C13 goes from
    // {2, 4, 7, 9, 10} to {2, 4, 9, 10}, while C9 has four tones left and keeps its 7. With the
    // chords in kTypes the result always has three or four notes.
    if (tones.size() > 4) tones.erase(std::remove(tones.begin(), tones.end(), 7), tones.end());
    std::vector<int> keys;
    // Moves each tone to the one key of its pitch class in the octave from low. The remainder of a
    // negative number is negative in C++, hence the added 12 and second remainder. For C with low
    // 55, 0 gives -55 % 12 = -7, then 5, so key 60; 4 gives 64 and 7 gives 55. After sorting, the
    // chord is 55, 60, 64.
    for (int pc : tones) keys.push_back(low + ((pc - low) % 12 + 12) % 12);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Rising chord tones for broken chords: root, fifth, octave, tenth, fifth and colour above.
std::vector<int> ArpTones(const std::vector<int>& iv, int root) {
    // For C from root 48 the result is 48, 55, 60, 64, 67, 72; for C7 the last key is 70. There
    // are always six entries, and the orders tables in the Arp writers index them as 0 to 5.
    const int f = Fifth(iv), t = Third(iv), c = Colour(iv);
    return {root, root + f, root + 12, root + 12 + t, root + 12 + f, root + 12 + c};
}

// Collects events by absolute tick in any order and turns them into file bytes in Write. Callers
// can thus lay down drums, bass and chords one after another without keeping time order.
class Smf {
public:
    // The bytes are a complete event with its status byte but without a delta time. The first Add
    // for a track number creates that track; Name alone does not, so a track with a name and no
    // events is not written.
    void Add(int track, std::uint32_t tick, int order, std::vector<std::uint8_t> bytes) {
        tracks_[track].push_back({tick, order, seq_++, std::move(bytes)});
    }
    void Name(int track, const std::string& name) { names_[track] = name; }

    std::vector<std::uint8_t> Write() {
        std::vector<std::uint8_t> out;
        // Appends the low n bytes of v, highest first, as the file format requires: be(480, 2)
        // writes 01 E0.
        auto be = [&](std::uint32_t v, int n) {
            for (int k = n - 1; k >= 0; --k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
        };
        out.insert(out.end(), {'M', 'T', 'h', 'd'});
        // The header body is six bytes: format 1, the number of tracks and the ticks per quarter
        // note, two bytes each.
        be(6, 4);
        be(1, 2);
        be(static_cast<std::uint32_t>(tracks_.size()), 2);
        be(kPpq, 2);
        for (auto& [track, events] : tracks_) {
            // At equal ticks set-up comes first, so programs and controllers take effect before
            // the first notes. Note-offs come before note-ons; otherwise a key struck again on the
            // tick where it ends would be silenced at once. The sequence number keeps the
            // remaining ties in the order they were added.
            std::stable_sort(events.begin(), events.end(), [](const Ev& a, const Ev& b) {
                return a.tick != b.tick ? a.tick < b.tick : a.order != b.order ? a.order < b.order : a.seq < b.seq;
            });
            // The track is built in its own buffer because its byte length has to be written ahead
            // of it.
            std::vector<std::uint8_t> data;
            // Variable-length number: seven bits per byte, highest group first, with the top bit
            // set on all but the last byte. The groups are gathered lowest first and then emptied
            // backwards. 480 is 3 * 128 + 96, so it becomes 83 60; 0 still gives one byte.
            auto vlq = [&](std::uint32_t v) {
                // Five groups of seven bits are enough for any 32-bit value.
                std::uint8_t buf[5];
                int n = 0;
                buf[n++] = v & 0x7F;
                while (v >>= 7) buf[n++] = static_cast<std::uint8_t>((v & 0x7F) | 0x80);
                while (n) data.push_back(buf[--n]);
            };
            auto meta = [&](std::uint32_t delta, std::uint8_t type, const std::string& body) {
                vlq(delta);
                data.push_back(0xFF);
                data.push_back(type);
                vlq(static_cast<std::uint32_t>(body.size()));
                data.insert(data.end(), body.begin(), body.end());
            };
            // Written ahead of the sorted events, so the track name is the first event of its
            // track.
            if (names_.count(track)) meta(0, 0x03, names_[track]);
            std::uint32_t now = 0;
            for (const auto& e : events) {
                // The file stores the distance from the previous event. The sort above makes ticks
                // non-decreasing, so this unsigned subtraction cannot wrap.
                vlq(e.tick - now);
                now = e.tick;
                data.insert(data.end(), e.bytes.begin(), e.bytes.end());
            }
            // A track has to close with this end-of-track event. Its delta is 0, so the track ends
            // on the tick of its last event and not on the final bar line.
            meta(0, 0x2F, "");
            out.insert(out.end(), {'M', 'T', 'r', 'k'});
            be(static_cast<std::uint32_t>(data.size()), 4);
            out.insert(out.end(), data.begin(), data.end());
        }
        return out;
    }

private:
    struct Ev {
        std::uint32_t tick;
        int order;  // 0 set-up and meta, 1 note-off, 2 note-on
        int seq;
        std::vector<std::uint8_t> bytes;
    };
    // The map is ordered by track number, so the conductor track 0 is written first, where format
    // 1 expects tempo and time signature.
    std::map<int, std::vector<Ev>> tracks_;
    std::map<int, std::string> names_;
    // Counts across all tracks of one file; only the relative order within a track matters to the
    // sort.
    int seq_ = 0;
};

// MIDI data bytes have seven bits. A value of 128 or more would set the top bit and be read as a
// status byte, so out-of-range values are clamped.
std::uint8_t B(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 127)); }

// One bar of the file being written; times are ticks within the bar.
struct Bar {
    // A reference, so the Smf has to outlive the Bar; MakeStyle and MakeFill keep both on their
    // own stack.
    Smf& smf;
    std::uint32_t start;
    int length;

    // All sounding notes go through here, and the two checks below keep each one inside its bar
    // whatever the part writer asks for.
    void Note(int ch, int at, int dur, int key, int vel) {
        // A start outside the usable bar is dropped silently. This also guarantees that the
        // clipped end on the next line lies after the start for any positive duration.
        if (at < 0 || at >= length - kGap) return;
        // A string pad at tick 0 with duration 1920 ends at 1908, and an arpeggio note at 1680
        // lasting 440 is cut there as well.
        const int end = std::min(at + dur, length - kGap);
        // Velocity is at least 1 because a note-on with velocity 0 means note-off. The track
        // number is channel + 1, since track 0 belongs to the conductor.
        smf.Add(ch + 1, start + at, 2, {static_cast<std::uint8_t>(0x90 | ch), B(key), B(std::max(vel, 1))});
        smf.Add(ch + 1, start + end, 1, {static_cast<std::uint8_t>(0x80 | ch), B(key), 64});
    }
    void Chord(int ch, int at, int dur, const std::vector<int>& keys, int vel) {
        for (int k : keys) Note(ch, at, dur, k, vel);
    }
    // Sixty ticks is half a sixteenth, so strokes on the same drum a sixteenth apart do not
    // overlap.
    void Drum(int at, int key, int vel) { Note(kDrums, at, 60, key, vel); }
};

// The set-up sent once for a channel at the start of a style. Values are MIDI data bytes, so pan
// 64 is the centre. The program of the drum channel is not sent.
struct Voice {
    int channel, program, volume, pan, reverb, chorus;
};

using PartWriter = std::function<void(Bar&, const std::vector<int>&, int part)>;

struct Style {
    std::string name;
    // The real bar length, separate from the printed signature: a 6/8 bar has numerator 6 but
    // lasts 3 quarter notes, or 1440 ticks.
    int beats;  // quarter notes per bar
    // The denominator is stored as a power of two, as in the MIDI event: 2 stands for 4 and 3
    // stands for 8.
    int numerator, denominatorPower;
    // Needs an entry for each channel the part writer plays on. A channel left out would still get
    // its notes, but no track name, program or controllers.
    std::vector<Voice> voices;
    PartWriter write;
};

void Conductor(Smf& smf, const std::string& name, int numerator, int denominatorPower) {
    smf.Name(0, name);
    // Time signature event. The fifth value is MIDI clocks per metronome click at 24 to a quarter
    // note, so 6/8 uses 36 to click on dotted quarters. The final 8 is the number of thirty-second
    // notes in a quarter.
    smf.Add(0, 0, 0, {0xFF, 0x58, 0x04, B(numerator), B(denominatorPower), numerator == 6 ? std::uint8_t{36} : std::uint8_t{24}, 8});
    // Tempo as microseconds per quarter note: 07 A1 20 is 500000, which is 120 quarter notes a
    // minute.
    smf.Add(0, 0, 0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
}

std::vector<std::uint8_t> MakeStyle(const Style& s) {
    Smf smf;
    Conductor(smf, s.name, s.numerator, s.denominatorPower);
    // Entries not filled in below stay null, and the loop then uses the name \"Part\".
    const char* names[16] = {};
    names[kBass] = "Bass";
    names[kKeys] = "Keys";
    names[kStrings] = "Strings";
    names[kGuitar] = "Guitar";
    names[kDrums] = "Drums";
    for (const Voice& v : s.voices) {
        const auto ch = static_cast<std::uint8_t>(v.channel);
        smf.Name(v.channel + 1, names[v.channel] ? names[v.channel] : "Part");
        const int t = v.channel + 1;
        if (v.channel != kDrums) smf.Add(t, 0, 0, {static_cast<std::uint8_t>(0xC0 | ch), B(v.program)});
        // Controller 7 is volume, 10 pan, 91 reverb send and 93 chorus send. All go to tick 0 with
        // order 0, which puts them ahead of the first bar's notes.
        smf.Add(t, 0, 0, {static_cast<std::uint8_t>(0xB0 | ch), 7, B(v.volume)});
        smf.Add(t, 0, 0, {static_cast<std::uint8_t>(0xB0 | ch), 10, B(v.pan)});
        smf.Add(t, 0, 0, {static_cast<std::uint8_t>(0xB0 | ch), 91, B(v.reverb)});
        smf.Add(t, 0, 0, {static_cast<std::uint8_t>(0xB0 | ch), 93, B(v.chorus)});
    }
    // Track 0 is the conductor, track channel + 1 holds that channel.
    const int bar = s.beats * kPpq;
    // The bounds fix the layout of the file: 36 has to equal the size of kTypes, and the bar index
    // is type * 4 + part.
    for (int type = 0; type < 36; ++type)
        for (int part = 0; part < 4; ++part) {
            // Part C of Cm, type 4 and part 2, is bar 18, so in 4/4 it starts at tick 34560.
            Bar b{smf, static_cast<std::uint32_t>((type * 4 + part) * bar), bar};
            s.write(b, kTypes[type].intervals, part);
        }
    return smf.Write();
}

// ---- 4/4 -----------------------------------------------------------------------------------

void Pop44(Bar& b, const std::vector<int>& iv, int part) {
    // Bass keys for a root of C: R is 36 and F lies above it, 43 for a perfect fifth. F - 12 is
    // the same fifth below the root. The other styles use the same two values.
    const int R = 36, F = 36 + Fifth(iv);
    // Drums: eighth hats (ride in C), kick on 1 and 3, snare on 2 and 4.
    for (int i = 0; i < 8; ++i) {
        int key = part == 2 ? Ride : ClosedHat;
        // Part D opens the hat on the last eighth to lead into the next bar.
        if (part == 3 && i == 7) key = OpenHat;
        b.Drum(i * kEighth, key, i % 2 == 0 ? 82 : 58);
    }
    b.Drum(0, Kick, 100);
    b.Drum(960, Kick, 92);
    if (part == 1) b.Drum(1200, Kick, 78);
    if (part == 3) b.Drum(720, Kick, 74);
    b.Drum(480, Snare, 96);
    b.Drum(1440, Snare, 98);
    if (part == 3) b.Drum(1680, Snare, 48);
    // Bass on root and fifth.
    switch (part) {
        // Durations stop a little short of the next start, 700 before 720 and 460 before 480, so
        // bass notes are separated and never overlap.
        case 0: b.Note(kBass, 0, 700, R, 100); b.Note(kBass, 720, 220, R, 84); b.Note(kBass, 960, 900, F, 94); break;
        case 1: b.Note(kBass, 0, 460, R, 100); b.Note(kBass, 480, 460, F, 86); b.Note(kBass, 960, 460, R, 94); b.Note(kBass, 1440, 460, F, 86); break;
        case 2: b.Note(kBass, 0, 1400, R, 100); b.Note(kBass, 1440, 460, F, 90); break;
        default: b.Note(kBass, 0, 700, R, 100); b.Note(kBass, 720, 220, R, 80); b.Note(kBass, 960, 460, F, 92); b.Note(kBass, 1440, 460, F - 12, 88); break;
    }
    // Piano comping from the chord's own tones.
    const auto low = Voicing(iv, 55), high = Voicing(iv, 60);
    switch (part) {
        case 0: b.Chord(kKeys, 0, 900, low, 72); b.Chord(kKeys, 960, 900, low, 66); break;
        case 1: b.Chord(kKeys, 0, 440, low, 72); b.Chord(kKeys, 720, 220, low, 62); b.Chord(kKeys, 960, 900, low, 68); break;
        case 2: b.Chord(kKeys, 0, 900, high, 70); b.Chord(kKeys, 960, 440, high, 64); b.Chord(kKeys, 1440, 440, high, 62); break;
        default: for (int q = 0; q < 4; ++q) b.Chord(kKeys, q * 480, 380, low, q % 2 ? 60 : 70); break;
    }
    // A string pad through the bar.
    b.Chord(kStrings, 0, 1920, part % 2 ? Voicing(iv, 64) : high, 48);
}

void Funk44(Bar& b, const std::vector<int>& iv, int part) {
    const int R = 36, F = 36 + Fifth(iv);
    // One beat of sixteenths: strongest on the beat, medium on the eighth between, soft on the
    // other two.
    static const int hatVel[4] = {86, 48, 66, 48};
    for (int i = 0; i < 16; ++i) {
        int key = ClosedHat;
        if (part == 3 && i == 14) key = OpenHat;
        // The last sixteenth is left out so that no closed hat follows the open one at 1680 within
        // this bar.
        if (part == 3 && i == 15) continue;
        b.Drum(i * kSixteenth, key, hatVel[i % 4]);
    }
    b.Drum(0, Kick, 104);
    b.Drum(720, Kick, 88);
    b.Drum(960, Kick, 96);
    if (part == 1) b.Drum(1320, Kick, 80);
    if (part == 3) b.Drum(1560, Kick, 84);
    b.Drum(480, Snare, 100);
    b.Drum(1440, Snare, 102);
    if (part == 2) { b.Drum(840, Snare, 40); b.Drum(1800, Snare, 44); }
    // Eighth-note bass on root, fifth and octave.
    const int o = R + 12;
    // One row per part, one entry per eighth. 0 marks a rest, which cannot be confused with a note
    // since even F - 12 is 30 or higher. The table depends on the chord through F, so it must be
    // rebuilt on each call and cannot be static like the rhythm tables.
    const std::vector<std::vector<int>> lines = {
        {R, R, F, o, R, R, F, F}, {R, 0, R, F, R, 0, F, o}, {R, R, F, R, R, R, F, F - 12}, {R, F, o, F, R, F, o, F}};
    if (part == 2) {
        // Part C takes its eight notes from row 2 but places them on these uneven starts, some on
        // sixteenths such as 360 and 1320.
        const int at[8] = {0, 360, 480, 720, 960, 1320, 1440, 1680};
        const int dur[8] = {340, 100, 220, 220, 340, 100, 220, 200};
        for (int i = 0; i < 8; ++i) b.Note(kBass, at[i], dur[i], lines[2][i], i % 2 ? 84 : 100);
    } else {
        for (int i = 0; i < 8; ++i)
            if (lines[part][i]) b.Note(kBass, i * kEighth, 200, lines[part][i], i % 2 ? 84 : 100);
    }
    // Electric piano stabs.
    const auto ep = Voicing(iv, 57);
    const std::vector<std::vector<int>> stabs = {
        {240, 720, 1200, 1680}, {0, 720, 1200, 1440}, {0, 360, 720, 1080, 1440}, {0, 480, 960, 1440}};
    for (int at : stabs[part]) b.Chord(kKeys, at, part == 3 ? 300 : 200, ep, 70);
    // Muted guitar: sixteenths over three chord tones in B and D, two-note chops in A and C.
    const auto g = Voicing(iv, 60);
    if (part % 2 == 1) {
        const int pick[4] = {0, 1, 2, 1};
        // The pattern walks up and down the lowest three tones. The remainder keeps the index
        // valid should a voicing have fewer than three; an empty one would still fail.
        for (int i = 0; i < 16; ++i) b.Note(kGuitar, i * kSixteenth, 100, g[pick[i % 4] % g.size()], i % 4 ? 48 : 62);
    } else {
        // Only the lowest and highest tones of the voicing are played.
        const std::vector<int> chop = {g[0], g.back()};
        for (int at : {240, 720, 1200, 1680}) b.Chord(kGuitar, at, 100, chop, 60);
    }
}

void Bossa44(Bar& b, const std::vector<int>& iv, int part) {
    const int R = 36, F = 36 + Fifth(iv);
    for (int i = 0; i < 8; ++i) b.Drum(i * kEighth, part == 2 ? Shaker : ClosedHat, i % 2 ? 44 : 60);
    static const std::vector<std::vector<int>> rim = {{0, 720, 1440}, {480, 1200}, {0, 720, 1200}, {240, 960, 1440}};
    for (int at : rim[part]) b.Drum(at, SideStick, 80);
    // Ticks 0 and 960, the two halves of the bar, divide evenly by 960 and get the strong kick;
    // 720 and 1680 are the softer pick-ups before them.
    for (int at : {0, 720, 960, 1680}) b.Drum(at, Kick, at % 960 ? 64 : 84);
    // Bossa bass: root, fifth, fifth, root.
    switch (part) {
        case 0: b.Note(kBass, 0, 700, R, 96); b.Note(kBass, 720, 220, F, 80); b.Note(kBass, 960, 700, F, 92); b.Note(kBass, 1680, 220, R, 80); break;
        case 1: b.Note(kBass, 0, 700, R, 96); b.Note(kBass, 720, 220, R, 80); b.Note(kBass, 960, 700, F, 92); b.Note(kBass, 1680, 220, F, 80); break;
        case 2: b.Note(kBass, 0, 440, R, 96); b.Note(kBass, 720, 200, F, 80); b.Note(kBass, 960, 440, R, 92); b.Note(kBass, 1440, 200, F - 12, 80); b.Note(kBass, 1680, 200, R, 80); break;
        default: b.Note(kBass, 0, 700, R, 96); b.Note(kBass, 720, 220, F, 80); b.Note(kBass, 960, 700, F - 12, 92); b.Note(kBass, 1680, 220, F, 80); break;
    }
    // Syncopated nylon-guitar chords.
    static const std::vector<std::vector<int>> hits = {
        {0, 360, 720, 1200, 1440}, {240, 720, 960, 1440, 1680}, {0, 480, 720, 1200, 1680}, {240, 480, 960, 1200, 1440}};
    const auto g = Voicing(iv, part >= 2 ? 59 : 55);
    for (int at : hits[part]) b.Chord(kGuitar, at, 200, g, 66);
    b.Chord(kStrings, 0, 1920, Voicing(iv, 64), part >= 2 ? 44 : 36);
}

void Arp44(Bar& b, const std::vector<int>& iv, int part) {
    const int R = 36, F = 36 + Fifth(iv);
    for (int q = 0; q < 4; ++q) b.Drum(q * 480, part == 3 ? ClosedHat : Ride, q == 0 ? 70 : 56);
    // Parts C and D add soft off-beat strokes to the quarter pulse, on the same cymbal that the
    // line above uses for the part.
    if (part == 2) for (int q = 0; q < 4; ++q) b.Drum(q * 480 + 240, Ride, 44);
    if (part == 3) for (int q = 0; q < 4; ++q) b.Drum(q * 480 + 240, ClosedHat, 44);
    b.Drum(0, Kick, 86);
    b.Drum(960, Kick, 78);
    if (part == 1) b.Drum(1680, Kick, 60);
    b.Drum(480, SideStick, 58);
    b.Drum(1440, SideStick, 62);
    switch (part) {
        case 0: b.Note(kBass, 0, 900, R, 92); b.Note(kBass, 960, 900, F, 86); break;
        case 1: b.Note(kBass, 0, 900, R, 92); b.Note(kBass, 960, 900, F - 12, 86); break;
        case 2: b.Note(kBass, 0, 1900, R, 92); break;
        default: b.Note(kBass, 0, 1400, R, 92); b.Note(kBass, 1440, 460, F, 84); break;
    }
    // Broken chords in eighths.
    const auto t = ArpTones(iv, 48);
    static const int orders[4][8] = {{0, 1, 2, 3, 4, 3, 2, 1}, {0, 1, 2, 3, 4, 5, 4, 3}, {0, 2, 1, 3, 2, 4, 3, 5}, {5, 4, 3, 2, 1, 2, 3, 4}};
    // Each note lasts 440 ticks, so it rings over the next eighth. It still ends before the eighth
    // after that, 480 ticks on, which is the soonest any row repeats a tone; a longer duration
    // would make equal keys overlap.
    for (int i = 0; i < 8; ++i) b.Note(kKeys, i * kEighth, 440, t[orders[part][i]], i == 0 ? 76 : 62);
    b.Chord(kStrings, 0, 1920, Voicing(iv, 60), 38);
}

// ---- 3/4 -----------------------------------------------------------------------------------

void Waltz34(Bar& b, const std::vector<int>& iv, int part) {
    const int R = 36, F = 36 + Fifth(iv);
    b.Drum(0, Kick, 92);
    for (int at : {480, 960}) b.Drum(at, part == 2 ? Ride : part == 3 ? PedalHat : ClosedHat, 62);
    if (part == 1) for (int at : {480, 960}) b.Drum(at, SideStick, 50);
    // Oom-pah-pah: bass on beat 1 (the fifth below in B), chords on 2 and 3.
    switch (part) {
        case 0: b.Note(kBass, 0, 440, R, 98); break;
        // Part B plays the fifth on the downbeat and no root in the bass at all.
        case 1: b.Note(kBass, 0, 440, F - 12, 94); break;
        case 2: b.Note(kBass, 0, 440, R, 98); b.Note(kBass, 960, 440, F, 80); break;
        default: b.Note(kBass, 0, 900, R, 98); break;
    }
    const auto low = Voicing(iv, 55), high = Voicing(iv, 60);
    switch (part) {
        case 0: b.Chord(kKeys, 480, 400, low, 64); b.Chord(kKeys, 960, 400, low, 60); break;
        case 1: b.Chord(kKeys, 480, 400, high, 64); b.Chord(kKeys, 960, 400, high, 60); break;
        case 2: b.Chord(kKeys, 480, 200, low, 64); b.Chord(kKeys, 720, 200, low, 54); b.Chord(kKeys, 960, 400, low, 60); break;
        default: b.Chord(kKeys, 0, 400, high, 60); b.Chord(kKeys, 480, 400, low, 62); b.Chord(kKeys, 960, 400, low, 58); break;
    }
    b.Chord(kStrings, 0, 1440, Voicing(iv, 64), 44);
}

void Busy34(Bar& b, const std::vector<int>& iv, int part) {
    const int R = 36, F = 36 + Fifth(iv);
    for (int i = 0; i < 6; ++i) b.Drum(i * kEighth, part == 3 ? Ride : ClosedHat, i % 2 ? 50 : 72);
    b.Drum(0, Kick, 98);
    if (part % 2) b.Drum(720, Kick, 76);
    b.Drum(960, Snare, 84);
    if (part == 2) b.Drum(480, Snare, 60);
    const int o = R + 12;
    const std::vector<std::vector<int>> lines = {{R, 0, 0, F, R, 0}, {R, 0, F, 0, o, F}, {R, R, F, 0, R, F}, {R, 0, F, F, R, 0}};
    // A 0 in the row is a rest and must be skipped here, because Note would otherwise sound key 0.
    for (int i = 0; i < 6; ++i) if (lines[part][i]) b.Note(kBass, i * kEighth, 220, lines[part][i], i == 0 ? 100 : 84);
    // Eighth-note piano after the downbeat.
    const auto v = Voicing(iv, part >= 2 ? 60 : 55);
    // Part B keeps only the odd eighths, 240, 720 and 1200; the other parts play all five after
    // the downbeat.
    for (int i = 1; i < 6; ++i) if (part != 1 || i % 2) b.Chord(kKeys, i * kEighth, 200, v, i % 2 ? 54 : 64);
    // Steel-guitar strums on 2 and 3.
    const auto g = Voicing(iv, 52);
    for (int at : {480, 960}) b.Chord(kGuitar, at, 400, g, 58);
}

void Jazz34(Bar& b, const std::vector<int>& iv, int part) {
    const int R = 36, F = 36 + Fifth(iv);
    // Jazz-waltz ride with the hi-hat on 2 and 3.
    for (int at : {0, 480, 720, 960, 1200}) if (part != 1 || at != 720) b.Drum(at, Ride, at % 480 ? 48 : 64);
    for (int at : {480, 960}) b.Drum(at, PedalHat, 50);
    b.Drum(0, Kick, 70);
    // A soft snare on the last eighth of part D.
    if (part == 3) b.Drum(1200, Snare, 46);
    switch (part) {
        case 0: b.Note(kBass, 0, 440, R, 94); b.Note(kBass, 480, 440, F, 84); b.Note(kBass, 960, 440, F - 12, 84); break;
        case 1: b.Note(kBass, 0, 900, R, 94); b.Note(kBass, 960, 440, F, 84); break;
        case 2: b.Note(kBass, 0, 440, R, 94); b.Note(kBass, 480, 440, R + 12, 80); b.Note(kBass, 960, 440, F, 84); break;
        default: b.Note(kBass, 0, 440, R, 94); b.Note(kBass, 480, 440, F - 12, 84); b.Note(kBass, 960, 440, F, 84); break;
    }
    // Off-beat comping.
    static const std::vector<std::vector<int>> hits = {{240, 720, 1200}, {240, 960}, {720, 1200}, {0, 720, 1200}};
    const auto v = Voicing(iv, 57);
    for (int at : hits[part]) b.Chord(kKeys, at, 200, v, 62);
}

void Arp34(Bar& b, const std::vector<int>& iv, int part) {
    const int R = 36, F = 36 + Fifth(iv);
    b.Drum(0, Kick, 76);
    for (int at : {480, 960}) b.Drum(at, part % 2 ? ClosedHat : Ride, 50);
    if (part == 2) b.Drum(960, SideStick, 48);
    // In part D the root stops at 900 to make room for the fifth at 960; elsewhere it is held
    // almost to the bar line.
    b.Note(kBass, 0, part == 3 ? 900 : 1400, R, 90);
    if (part == 3) b.Note(kBass, 960, 440, F, 80);
    const auto t = ArpTones(iv, 48);
    static const int orders[4][6] = {{0, 1, 2, 3, 2, 1}, {0, 2, 3, 4, 3, 2}, {0, 1, 2, 3, 4, 5}, {0, 2, 1, 3, 2, 4}};
    for (int i = 0; i < 6; ++i) b.Note(kKeys, i * kEighth, 440, t[orders[part][i]], i == 0 ? 74 : 60);
    b.Chord(kStrings, 0, 1440, Voicing(iv, 60), 36);
}

// ---- 6/8 -----------------------------------------------------------------------------------

void Ballad68(Bar& b, const std::vector<int>& iv, int part) {
    const int R = 36, F = 36 + Fifth(iv);
    // Six eighths fall into two beats of three, so i % 3 is 0 at ticks 0 and 720 and those strokes
    // are louder. The other 6/8 writers use the same test.
    for (int i = 0; i < 6; ++i) b.Drum(i * kEighth, part == 2 ? Ride : ClosedHat, i % 3 ? 50 : 74);
    b.Drum(0, Kick, 96);
    if (part == 3) b.Drum(480, Kick, 70);
    b.Drum(720, Snare, 88);
    if (part == 1) b.Drum(1200, Kick, 66);
    switch (part) {
        case 3: b.Note(kBass, 0, 460, R, 98); b.Note(kBass, 480, 220, R, 80); b.Note(kBass, 720, 680, F, 90); break;
        case 1: b.Note(kBass, 0, 700, R, 98); b.Note(kBass, 720, 680, F - 12, 90); break;
        default: b.Note(kBass, 0, 700, R, 98); b.Note(kBass, 720, 680, F, 90); break;
    }
    // Chords on every eighth, the two beats stressed (held chords in B).
    const auto v = Voicing(iv, part == 2 ? 60 : 55);
    if (part == 1) {
        b.Chord(kKeys, 0, 700, v, 66);
        b.Chord(kKeys, 720, 700, v, 62);
    } else {
        for (int i = 0; i < 6; ++i) b.Chord(kKeys, i * kEighth, 220, v, i % 3 ? 52 : 68);
    }
    b.Chord(kStrings, 0, 1440, Voicing(iv, 64), part == 1 ? 52 : 40);
}

void Busy68(Bar& b, const std::vector<int>& iv, int part) {
    const int R = 36, F = 36 + Fifth(iv);
    // Twelve sixteenths with three levels: 78 on the two beats (i = 0 and 6), 58 on the other
    // eighths and 40 on the sixteenths between.
    for (int i = 0; i < 12; ++i) b.Drum(i * kSixteenth, ClosedHat, i % 6 == 0 ? 78 : i % 2 ? 40 : 58);
    b.Drum(0, Kick, 100);
    b.Drum(480, Kick, 78);
    if (part >= 2) b.Drum(960, Kick, 70);
    b.Drum(720, Snare, 96);
    if (part % 2) b.Drum(1200, Snare, 44);
    const int o = R + 12;
    const std::vector<std::vector<int>> lines = {{R, 0, R, F, 0, F}, {R, R, F, F, o, F}, {R, 0, o, F, 0, R}, {R, F, R, F, o, F}};
    for (int i = 0; i < 6; ++i) if (lines[part][i]) b.Note(kBass, i * kEighth, 220, lines[part][i], i % 3 ? 82 : 100);
    const auto v = Voicing(iv, 57);
    // Part C leaves out the chords on both beats, i = 0 and 3, and plays only the four eighths
    // between.
    for (int i = 0; i < 6; ++i) if (part != 2 || i % 3) b.Chord(kKeys, i * kEighth, 200, v, i % 3 ? 54 : 66);
    const auto g = Voicing(iv, 52);
    for (int at : {0, 720}) b.Chord(kGuitar, at, 600, g, part == 3 ? 64 : 56);
}

void Sync68(Bar& b, const std::vector<int>& iv, int part) {
    const int R = 36, F = 36 + Fifth(iv);
    // The accent is turned round here: the two beats are the softer strokes, which supports the
    // off-beat chords.
    for (int i = 0; i < 6; ++i) b.Drum(i * kEighth, part == 1 ? Shaker : ClosedHat, i % 3 ? 62 : 46);
    b.Drum(0, Kick, 92);
    b.Drum(720, Kick, 84);
    static const std::vector<std::vector<int>> rim = {{480, 1200}, {240, 960}, {480, 960, 1200}, {240, 480, 1200}};
    for (int at : rim[part]) b.Drum(at, SideStick, 70);
    b.Note(kBass, 0, 460, R, 96);
    b.Note(kBass, 480, 200, part == 2 ? R + 12 : F, 82);
    b.Note(kBass, 720, 460, part == 3 ? F : R, 92);
    b.Note(kBass, 1200, 200, F, 82);
    // Chords on the off-beat eighths.
    static const std::vector<std::vector<int>> hits = {{240, 480, 960, 1200}, {240, 960}, {480, 1200}, {240, 480, 1200}};
    const auto v = Voicing(iv, part >= 2 ? 60 : 55);
    for (int at : hits[part]) b.Chord(kGuitar, at, 200, v, 66);
    b.Chord(kStrings, 0, 1440, Voicing(iv, 64), 36);
}

void Arp68(Bar& b, const std::vector<int>& iv, int part) {
    const int R = 36, F = 36 + Fifth(iv);
    b.Drum(0, Kick, 80);
    for (int i = 0; i < 6; ++i) b.Drum(i * kEighth, part == 2 ? ClosedHat : Ride, i % 3 ? 40 : 56);
    b.Drum(720, SideStick, 60);
    if (part == 3) b.Drum(1200, Kick, 56);
    b.Note(kBass, 0, 700, R, 92);
    // The second beat takes the fifth, in part B from below the root.
    b.Note(kBass, 720, 680, part == 1 ? F - 12 : F, 84);
    const auto t = ArpTones(iv, 48);
    static const int orders[4][6] = {{0, 1, 2, 3, 2, 1}, {0, 1, 2, 4, 3, 2}, {0, 2, 3, 4, 3, 2}, {0, 1, 3, 2, 4, 3}};
    for (int i = 0; i < 6; ++i) b.Note(kKeys, i * kEighth, 440, t[orders[part][i]], i % 3 ? 58 : 72);
    b.Chord(kStrings, 0, 1440, Voicing(iv, 60), 34);
}

// ---- drum fills ----------------------------------------------------------------------------

using FillWriter = std::function<void(Bar&)>;

// Velocity moves in a straight line from v0 on the first stroke to v1 on the last, rounded towards
// v0 by integer division. Eight strokes from 58 to 112 give 58, 65, 73 and so on up to 112. The
// max avoids division by zero for a single stroke, which then plays at v0.
void Roll(Bar& b, int from, int count, int step, int key, int v0, int v1) {
    for (int i = 0; i < count; ++i) b.Drum(from + i * step, key, v0 + (v1 - v0) * i / std::max(count - 1, 1));
}

// Follows the same path as MakeStyle for a single bar at tick 0, but writes no volume, pan or
// effect set-up. The drum track exists only because the writer adds strokes to it.
std::vector<std::uint8_t> MakeFill(const std::string& name, int beats, int numerator, int denominatorPower,
                                   const FillWriter& write) {
    Smf smf;
    Conductor(smf, name, numerator, denominatorPower);
    smf.Name(kDrums + 1, "Drums");
    Bar b{smf, 0, beats * kPpq};
    write(b);
    return smf.Write();
}

// Fields follow Voice: channel, program, volume, pan, reverb, chorus. Programs count from 0 as
// sent in the message. Pop44 and Ballad68 share this set, so a change affects both.
const std::vector<Voice> kPopVoices = {{kBass, 33, 100, 64, 30, 0}, {kKeys, 0, 92, 54, 50, 0}, {kStrings, 48, 70, 78, 70, 20}, {kDrums, 0, 100, 64, 40, 0}};
const std::vector<Voice> kFunkVoices = {{kBass, 34, 104, 64, 20, 0}, {kKeys, 4, 86, 48, 50, 30}, {kGuitar, 28, 78, 84, 40, 10}, {kDrums, 0, 100, 64, 30, 0}};
// Shared by Bossa44 and Sync68, which both put their chords on the guitar and use no keyboard.
const std::vector<Voice> kBossaVoices = {{kBass, 32, 100, 64, 30, 0}, {kGuitar, 24, 92, 52, 50, 0}, {kStrings, 49, 62, 80, 70, 20}, {kDrums, 0, 96, 64, 40, 0}};
// Shared by the arpeggio styles in all three metres.
const std::vector<Voice> kArpVoices = {{kBass, 33, 96, 64, 30, 0}, {kKeys, 0, 94, 60, 60, 0}, {kStrings, 48, 64, 76, 72, 20}, {kDrums, 0, 90, 64, 40, 0}};
const std::vector<Voice> kWaltzVoices = {{kBass, 32, 100, 64, 30, 0}, {kKeys, 0, 90, 56, 56, 0}, {kStrings, 48, 66, 78, 70, 20}, {kDrums, 0, 92, 64, 40, 0}};
const std::vector<Voice> kBusyVoices = {{kBass, 33, 100, 64, 30, 0}, {kKeys, 0, 86, 52, 50, 0}, {kGuitar, 25, 78, 82, 50, 10}, {kDrums, 0, 100, 64, 40, 0}};
const std::vector<Voice> kJazzVoices = {{kBass, 32, 104, 64, 30, 0}, {kKeys, 0, 88, 56, 50, 0}, {kDrums, 0, 90, 64, 40, 0}};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: stylegen OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    // Everything is built in memory before the first file is written. The key becomes the file
    // name, so a repeated name would replace the earlier entry without notice.
    std::map<std::string, std::vector<std::uint8_t>> files;

    // The numbers are quarter notes per bar, numerator and denominator power. The 6/8 rows read 3,
    // 6, 3 and the 3/4 rows 3, 3, 2: equal bar length, different signature.
    const std::vector<Style> styles = {
        {"default1 4-4 +y", 4, 4, 2, kPopVoices, Pop44},     {"default2 4-4 +y", 4, 4, 2, kFunkVoices, Funk44},
        {"default3 4-4", 4, 4, 2, kBossaVoices, Bossa44},     {"default4 4-4 +y", 4, 4, 2, kArpVoices, Arp44},
        {"default1 3-4", 3, 3, 2, kWaltzVoices, Waltz34},     {"default2 3-4", 3, 3, 2, kBusyVoices, Busy34},
        {"default3 3-4", 3, 3, 2, kJazzVoices, Jazz34},       {"default4 3-4", 3, 3, 2, kArpVoices, Arp34},
        {"default1 6-8", 3, 6, 3, kPopVoices, Ballad68},      {"default2 6-8", 3, 6, 3, kBusyVoices, Busy68},
        {"default3 6-8", 3, 6, 3, kBossaVoices, Sync68},      {"default4 6-8", 3, 6, 3, kArpVoices, Arp68},
    };
    for (const Style& s : styles) files[s.name] = MakeStyle(s);

    files["defaultdrum1 4-4"] = MakeFill("defaultdrum1 4-4", 4, 4, 2, [](Bar& b) {
        b.Drum(0, Kick, 100);
        // Four eighths cover the first two beats only; from 960 the snare roll takes over.
        for (int i = 0; i < 4; ++i) b.Drum(i * kEighth, ClosedHat, i % 2 ? 56 : 78);
        b.Drum(480, Snare, 92);
        b.Drum(720, Kick, 80);
        Roll(b, 960, 8, kSixteenth, Snare, 58, 112);  // snare build-up into the next bar
        b.Drum(960, Kick, 86);
        b.Drum(1440, Kick, 92);
        b.Drum(1800, Kick, 100);
    });
    files["defaultdrum2 4-4"] = MakeFill("defaultdrum2 4-4", 4, 4, 2, [](Bar& b) {
        Roll(b, 0, 4, kSixteenth, Snare, 70, 84);
        Roll(b, 480, 4, kSixteenth, HighTom, 80, 90);
        Roll(b, 960, 4, kSixteenth, MidTom, 88, 98);
        // Beat 4 is split into two strokes on the low tom and two on the floor tom, which
        // completes the descent from snare to lowest drum while the velocity rises.
        Roll(b, 1440, 2, kSixteenth, LowTom, 98, 104);
        Roll(b, 1680, 2, kSixteenth, FloorTom, 106, 114);
        for (int q = 0; q < 4; ++q) b.Drum(q * 480, Kick, 90);
    });
    files["defaultdrum1 3-4"] = MakeFill("defaultdrum1 3-4", 3, 3, 2, [](Bar& b) {
        b.Drum(0, Kick, 98);
        b.Drum(0, ClosedHat, 76);
        b.Drum(240, ClosedHat, 54);
        Roll(b, 480, 8, kSixteenth, Snare, 60, 110);
        b.Drum(960, Kick, 88);
        b.Drum(1320, Kick, 96);
    });
    files["defaultdrum2 3-4"] = MakeFill("defaultdrum2 3-4", 3, 3, 2, [](Bar& b) {
        const int toms[6] = {Snare, Snare, HighTom, HighTom, MidTom, LowTom};
        // Velocity climbs by 7 per eighth, from 74 to 109.
        for (int i = 0; i < 6; ++i) b.Drum(i * kEighth, toms[i], 74 + i * 7);
        Roll(b, 1200, 2, kSixteenth, FloorTom, 106, 112);
        for (int at : {0, 480, 960}) b.Drum(at, Kick, 88);
    });
    files["defaultdrum1 6-8"] = MakeFill("defaultdrum1 6-8", 3, 6, 3, [](Bar& b) {
        b.Drum(0, Kick, 98);
        for (int i = 0; i < 3; ++i) b.Drum(i * kEighth, ClosedHat, i ? 52 : 76);
        Roll(b, 720, 6, kSixteenth, Snare, 62, 112);
        b.Drum(720, Kick, 86);
        b.Drum(1200, Kick, 96);
    });
    files["defaultdrum2 6-8"] = MakeFill("defaultdrum2 6-8", 3, 6, 3, [](Bar& b) {
        const int toms[6] = {Snare, Snare, HighTom, MidTom, LowTom, FloorTom};
        for (int i = 0; i < 6; ++i) b.Drum(i * kEighth, toms[i], 76 + i * 7);
        // These strokes fall on the sixteenths either side of the floor tom at 1200, so the fill
        // ends with three even strokes at 1080, 1200 and 1320.
        b.Drum(1080, FloorTom, 104);
        b.Drum(1320, FloorTom, 112);
        b.Drum(0, Kick, 92);
        b.Drum(720, Kick, 92);
    });

    for (const auto& [name, bytes] : files) {
        const std::string path = folder + "/" + name + ".mid";
        // The bytes go to a temporary name first, so a write error reported below leaves an
        // existing file of the final name untouched.
        const std::string temp = path + ".tmp";
        {
            // The inner block closes the stream before the rename, so that buffered bytes are
            // handed over and the file is no longer open. The folder has to exist already, since
            // opening a stream does not create one.
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            // A failed open also leaves the stream in a failed state, so this test covers both
            // opening and writing.
            if (!out) {
                std::fprintf(stderr, "stylegen: cannot write %s\n", temp.c_str());
                return 1;
            }
        }
        // Files are handled in name order and the first failure ends the run with status 1, so
        // those already renamed stay in the folder. Status 2 is kept for a wrong command line.
        if (std::rename(temp.c_str(), path.c_str()) != 0) {
            std::fprintf(stderr, "stylegen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
