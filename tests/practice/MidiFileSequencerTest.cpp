/*
 * Checks the times and order that MidiFileSequencer gives to MIDI events, in ticks of 10 ms
 * counted from the start of the file. Real files are compared with two plain calculations made
 * here: note starts worked out from midicsv text, and a merge of all tracks followed by timing.
 * Small files built in memory have their expected ticks written out by hand. The LoadMidi tests
 * also depend on two globals, KeyBoard::keyBoard for the user's tempo and engine::Debug::sink for
 * the log; a test that points one at a local has to set it back to nullptr.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "bench/LargeMidiFile.h"
#include "engine/Application.h"
#include "keyboard/KeyBoard.h"
#include "keyboard/MidiFile.h"
#include "practice/MidiFileSequencer.h"
#include "tests/keyboard/SmfBuilder.h"

namespace {

// A fixture that cannot be opened gives an empty vector and no error, which is why the midicsv
// comparison first asserts that there are bytes.
std::vector<std::uint8_t> ReadBytes(const std::string& name) {
    std::ifstream in(std::string(VELTO_SOURCE_DIR) + "/tests/practice/fixtures/midi/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Note starts as an outside program reads them: midicsv's text, timed here from its own tempo records.
struct OracleNote {
    int track;  // 0-based file track
    int key;
    // In 10 ms ticks from the start, not in the file's own ticks.
    long long tick;
};

// Works in two passes: all tempos and notes are collected first and only then timed, because a
// tempo record may stand in another track, further down the text than the notes it affects. A
// userBpm of 0 means the file's own tempos.
std::vector<OracleNote> OracleFromCsv(const std::string& name, int userBpm) {
    std::ifstream in(std::string(VELTO_SOURCE_DIR) + "/tests/practice/fixtures/midi/" + name);
    std::string line;
    long double division = 0;
    std::map<long long, long double> tempos;  // file tick -> microseconds per quarter (the last one at a tick wins)
    struct Raw {
        int track;
        long long at;
        int key;
    };
    std::vector<Raw> notes;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream s(line);
        for (std::string cell; std::getline(s, cell, ',');) {
            // The text has a space after each comma; left in place, the record names compared
            // below would not match. A cell of spaces only becomes empty.
            cell.erase(0, cell.find_first_not_of(' '));
            f.push_back(cell);
        }
        if (f.size() < 3) continue;
        if (f[2] == "Header") division = std::stold(f[5]);
        if (f[2] == "Tempo") tempos[std::stoll(f[1])] = std::stold(f[3]);
        // Velocity 0 is a note end, so it is not collected. Tracks count from 1 in the text and
        // from 0 in OracleNote.
        if (f[2] == "Note_on_c" && std::stoi(f[5]) > 0) notes.push_back({std::stoi(f[0]) - 1, std::stoll(f[1]), std::stoi(f[4])});
    }
    EXPECT_GT(division, 0) << name;
    // Gives the time before the first tempo record the MIDI default of 500000, 120 beats per
    // minute. The right side is evaluated before tempos[0] on the left can insert an entry, so
    // count(0) still tells whether the file had its own.
    if (userBpm > 0 || tempos.empty() || tempos.begin()->first != 0) tempos[0] = tempos.count(0) ? tempos[0] : 500000;
    std::vector<OracleNote> out;
    for (const Raw& n : notes) {
        long double micros = 0;
        if (userBpm > 0) {
            // One tempo for the whole file: tick 480 at division 480 and 70 bpm is 857142.86
            // microseconds, which the floor below makes tick 85.
            micros = n.at * (60000000.0L / userBpm) / division;
        } else {
            // Adds up the stretches of constant tempo before the note. With division 96, tempo
            // 500000 at 0 and 1000000 at 96, a note at 144 gets 96 * 500000 / 96 + 48 * 1000000 /
            // 96 = 1000000 microseconds, tick 100.
            for (auto it = tempos.begin(); it != tempos.end() && it->first < n.at; ++it) {
                const auto next = std::next(it);
                // The stretch that holds the note ends at the note, not at the next tempo change.
                const long long end = next == tempos.end() ? n.at : std::min(next->first, n.at);
                micros += (end - it->first) * it->second / division;
            }
        }
        // The small addend keeps a time that rounding left just under a whole tick from being
        // floored to the tick before.
        out.push_back({n.track, n.key, static_cast<long long>(std::floor(micros / 10000 + 1e-9L))});
    }
    return out;
}

using NoteKey = std::pair<int, int>;  // track, key
// Sorting each list lets the n-th start of a key on a track be compared with the n-th on the other
// side, whatever order notes of equal time came in.
std::map<NoteKey, std::vector<long long>> Group(const std::vector<OracleNote>& notes) {
    std::map<NoteKey, std::vector<long long>> g;
    for (const auto& n : notes) g[{n.track, n.key}].push_back(n.tick);
    for (auto& [k, v] : g) std::sort(v.begin(), v.end());
    return g;
}

// In timed events deltaTime holds the time from the start, not the distance to the event before.
// The high half of channel is the status, and the fifth parameter is the file track.
std::vector<OracleNote> NoteStarts(const std::vector<MidiEvent>& events) {
    std::vector<OracleNote> out;
    for (const MidiEvent& e : events)
        if ((e.channel & 0xF0) == 0x90 && e.parameter2 > 0)
            out.push_back({std::get<std::int32_t>(e.Parameters()[4]), e.parameter1, static_cast<long long>(e.deltaTime)});
    return out;
}

TEST(MidiFileSequencerOracle, EveryNoteStartWithinOneTickOfMidicsv) {
    const char* files[] = {"tempo-map", "tempo-96", "test-2-tracks-type-1", "test-multichannel-chords-1",
                           "test-karaoke-kar", "test-all-gm-sounds"};
    for (const char* file : files) {
        const auto bytes = ReadBytes(std::string(file) + ".mid");
        ASSERT_FALSE(bytes.empty()) << file;
        // 60000000 divides evenly by neither 70 nor 133, so a tempo rounded to whole microseconds
        // per beat would add an error that grows along the file.
        for (int bpm : {0, 70, 133}) {
            const auto events = MidiFileSequencer::Timed(bytes, bpm);
            // Has to be checked on the raw events, since Group sorts the times and would hide a
            // wrong order.
            EXPECT_TRUE(std::is_sorted(events.begin(), events.end(),
                                       [](const MidiEvent& a, const MidiEvent& b) { return a.deltaTime < b.deltaTime; }))
                << file;
            const auto got = Group(NoteStarts(events));
            const auto want = Group(OracleFromCsv(std::string(file) + ".csv", bpm));
            // Equal sizes together with every wanted key being found below mean that neither side
            // has a track and key the other lacks.
            ASSERT_EQ(got.size(), want.size()) << file << " at " << bpm;
            int worst = 0;
            for (const auto& [key, ticks] : want) {
                ASSERT_TRUE(got.count(key)) << file << " track " << key.first << " key " << key.second;
                const auto& mine = got.at(key);
                ASSERT_EQ(mine.size(), ticks.size()) << file << " track " << key.first << " key " << key.second;
                for (std::size_t i = 0; i < ticks.size(); ++i)
                    worst = std::max(worst, static_cast<int>(std::llabs(mine[i] - ticks[i])));
            }
            // Both sides cut to whole ticks, one in floating point, so a time right at a tick's
            // edge may fall on either side of it.
            EXPECT_LE(worst, 1) << file << " at " << bpm << " bpm (0: the file's tempo)";
        }
    }
}

// The long file's last note is tens of seconds in: a per-delta truncation would have drifted far.
TEST(MidiFileSequencerOracle, LongFileDoesNotDrift) {
    const auto events = MidiFileSequencer::Timed(ReadBytes("tempo-map.mid"), 0);
    const auto starts = NoteStarts(events);
    const auto oracle = OracleFromCsv("tempo-map.csv", 0);
    long long lastMine = 0, lastOracle = 0;
    for (const auto& n : starts) lastMine = std::max(lastMine, n.tick);
    for (const auto& n : oracle) lastOracle = std::max(lastOracle, n.tick);
    // Without this, two empty lists would compare as 0 and 0 and pass. 1000 ticks are 10 seconds,
    // long enough for lost fractions to add up.
    EXPECT_GT(lastOracle, 1000);
    EXPECT_LE(std::llabs(lastMine - lastOracle), 1);
}

// The load in two steps: the tracks read, their events sorted by time (stable: track order, then
// file order at equal times), then each event timed on its own.
std::vector<MidiEvent> MergedThenTimed(const std::vector<std::uint8_t>& bytes, int userBpm) {
    MidiFile file(bytes, {.leaveOutCutTracks = true});
    std::vector<std::pair<std::uint64_t, MidiEvent>> merged;
    for (std::size_t t = 0; t < file.tracks.size(); ++t) {
        std::uint64_t now = 0;
        // Turns the deltas of one track into file ticks from the start, the common scale that
        // events of different tracks can be sorted on.
        for (const MidiEvent& e : file.TakeEvents(t)) merged.emplace_back(now += e.deltaTime, e);
    }
    std::stable_sort(merged.begin(), merged.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto division = static_cast<std::uint64_t>(file.mheader.DeltaTiming);
    // Microseconds per quarter note are kept as the fraction num / den, so 70 bpm stays exactly
    // 60000000 / 70 instead of being rounded.
    const std::uint64_t den = userBpm > 0 ? static_cast<std::uint64_t>(userBpm) : 1;
    std::uint64_t num = userBpm > 0 ? 60000000 : 500000;
    std::uint64_t elapsed = 0, previous = 0;
    std::vector<MidiEvent> events;
    for (auto& [at, e] : merged) {
        // The sum stays undivided and only the result for each event is cut, so no remainder is
        // lost on the way. A quarter of 480 at 70 bpm gives 480 * 60000000 / (70 * 480 * 10000) =
        // 85.7, stored as 85.
        elapsed += (at - previous) * num;
        previous = at;
        e.deltaTime = static_cast<std::uint32_t>(elapsed / (den * division * 10000));
        // Changed only after the event's own time is set: the old tempo counts up to the tempo
        // event, the new one from there on. A user tempo overrides all of these.
        if (e.midiMetaEvent == MidiHelper::MidiMetaEvent::Tempo && userBpm == 0) num = e.Tempo();
        events.push_back(e);
    }
    return events;
}

// Every event, in order, with its time, kind, data and track, as merging and then timing give it:
// the real fixtures, a file shaped like an orchestral score, files of more tracks than 64 on one
// grid and offset against each other, tracks whose events lie thousands of ticks apart, and an
// empty track chunk.
TEST(MidiFileSequencer, SameEventsAsMergingThenTiming) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    for (const char* folder : {"tests/keyboard/fixtures/midi", "tests/practice/fixtures/midi"})
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(VELTO_SOURCE_DIR) / folder))
            if (entry.path().extension() == ".mid") {
                std::ifstream in(entry.path(), std::ios::binary);
                files.emplace_back(entry.path().filename().string(),
                                   std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
            }
    files.emplace_back("orchestral", OrchestralMidiFile());
    files.emplace_back("70 tracks on one grid", LargeMidiFile(100'000, 70));
    files.emplace_back("70 tracks offset", StaggeredMidiFile(70, 20));
    files.emplace_back("5 tracks far apart", StaggeredMidiFile(5, 5000));
    smf::Timeline notes;
    notes.At(0, {0x90, 60, 90}).At(30, {0x80, 60, 0});
    // The empty chunk lies between two tracks with notes, so the track numbers after it are
    // compared as well.
    files.emplace_back("an empty chunk", smf::File(1, 96, {notes.End(), smf::Track({}), notes.End()}));
    int compared = 0;
    for (const auto& [name, bytes] : files) {
        for (const int bpm : {0, 70}) {
            SCOPED_TRACE(name + " at " + std::to_string(bpm));
            std::vector<MidiEvent> events;
            // A file that Timed refuses has to fail in the reference too. There .at(0) turns an
            // empty result into an exception, so a file without events also counts as failing.
            try {
                events = MidiFileSequencer::Timed(bytes, bpm);
            } catch (const MidiLoadError&) {
                // Refused: the file does not read, or it holds no event.
                EXPECT_THROW(MergedThenTimed(bytes, bpm).at(0), std::exception);
                continue;
            }
            const std::vector<MidiEvent> want = MergedThenTimed(bytes, bpm);
            ASSERT_EQ(events.size(), want.size());
            for (std::size_t i = 0; i < events.size(); ++i) ASSERT_EQ(smf::Describe(events[i]), smf::Describe(want[i])) << i;
            ++compared;
        }
    }
    // Each readable file counts twice, once per tempo. The lower limit fails the test if fixtures
    // are not found or many files are suddenly refused, which the loop alone would let pass.
    EXPECT_GE(compared, 2 * 70);
}

// Two note starts one quarter apart, then the end of the second. The tempo is written as three
// bytes, highest first: 500000 is 07 A1 20. With withTempo false the tempo argument is ignored.
smf::Bytes Quarter(int division, std::uint32_t tempo, bool withTempo) {
    smf::Timeline t;
    if (withTempo) t.At(0, {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(tempo >> 16), static_cast<std::uint8_t>(tempo >> 8),
                            static_cast<std::uint8_t>(tempo)});
    t.At(0, {0x90, 60, 100}).At(static_cast<std::uint32_t>(division), {0x90, 62, 100})
        .At(static_cast<std::uint32_t>(division) * 2, {0x80, 62, 0});
    return smf::File(0, division, {t.End()});
}

TEST(MidiFileSequencer, QuarterNoteLengths) {
    struct Case {
        const char* name;
        int division;
        std::uint32_t tempo;
        bool withTempo;
        int userBpm;
        std::uint32_t quarter;  // ticks of the second note
    };
    // Expected ticks are tempo / 10000, or 6000 / userBpm, cut to a whole number: 1500000 gives
    // 150 and 70 bpm gives 85.7, so 85. Had the file's 300000 been used in the fourth case, the
    // result would be 30.
    const Case cases[] = {
        {"no tempo event: 120 bpm", 480, 0, false, 0, 50},
        {"no tempo event, user tempo 70", 480, 0, false, 70, 85},
        {"500000 at 96", 96, 500000, true, 0, 50},
        {"user tempo 70 replaces the file's", 480, 300000, true, 70, 85},
        {"slow tempo", 384, 1500000, true, 0, 150},
    };
    for (const Case& c : cases) {
        const auto events = MidiFileSequencer::Timed(Quarter(c.division, c.tempo, c.withTempo), c.userBpm);
        // Finds the start of key 62, as its end comes a quarter later.
        const auto it = std::find_if(events.begin(), events.end(), [](const MidiEvent& e) { return e.parameter1 == 62; });
        ASSERT_NE(it, events.end()) << c.name;
        EXPECT_EQ(it->deltaTime, c.quarter) << c.name;
    }
}

TEST(MidiFileSequencer, InterleavedTracksMergeInTimeOrderAndKeepTrackNumbers) {
    smf::Timeline a, b;
    a.At(0, {0x90, 60, 90}).At(96, {0x80, 60, 0}).At(192, {0x90, 64, 90}).At(288, {0x90, 64, 0});
    b.At(48, {0x91, 40, 90}).At(144, {0x81, 40, 0}).At(240, {0x91, 43, 90}).At(300, {0x81, 43, 0});
    const auto events = MidiFileSequencer::Timed(smf::File(1, 96, {a.End(), b.End()}), 0);
    std::vector<std::tuple<std::uint32_t, int, int>> notes;  // time, key, track
    // The mask lets through both 0x8n and 0x9n, so the note ends written as note-ons of velocity 0
    // are listed too.
    for (const MidiEvent& e : events)
        if ((e.channel & 0xE0) == 0x80) notes.emplace_back(e.deltaTime, e.parameter1, std::get<std::int32_t>(e.Parameters()[4]));
    // At 96 per quarter and the default tempo, 96 file ticks are 50 ticks. So 48 becomes 25, and
    // 300 becomes 156.25, cut to 156.
    const std::vector<std::tuple<std::uint32_t, int, int>> want = {{0, 60, 0},  {25, 40, 1}, {50, 60, 0}, {75, 40, 1},
                                                                  {100, 64, 0}, {125, 43, 1}, {150, 64, 0}, {156, 43, 1}};
    EXPECT_EQ(notes, want);
}

// Files that cannot be read or timed: none, and the log line.
TEST(MidiFileSequencer, UnreadableFilesGiveTheLogLineAndNoEvents) {
    smf::Timeline zeroTempo;
    zeroTempo.At(0, {0xFF, 0x51, 0x03, 0, 0, 0}).At(10, {0x90, 60, 100});
    smf::Timeline huge;  // the longest delta at the slowest tempo: far more than 2^32 ticks
    // With division 1 this is 268435455 quarters of 16777215 microseconds, about 4.5 * 10^11
    // ticks.
    huge.At(0, {0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF}).At(0x0FFFFFFF, {0x90, 60, 100});
    smf::Timeline plain;
    plain.At(0, {0x90, 60, 100}).At(96, {0x80, 60, 0});
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        // A negative value stands for a user tempo that is switched on but 0, which 0 itself
        // cannot express here.
        int speed;  // user tempo, 0: the file's
        const char* cause;
    };
    const std::vector<Case> cases = {
        {"not a MIDI file", ReadBytes("tempo-map.csv"), 0, "Not a valid midi file!"},
        {"SMPTE timing", smf::File(0, 0xE728, {plain.End()}), 0, "SMPTE timing is not supported"},
        {"division 0", smf::File(0, 0, {plain.End()}), 0, "Division of 0 ticks per quarter note"},
        {"tempo 0", smf::File(0, 96, {zeroTempo.End()}), 0, "Tempo of 0 microseconds per quarter note"},
        {"user tempo 0", smf::File(0, 96, {plain.End()}), -1, "Tempo of 0 beats per minute"},
        {"no tracks", smf::File(0, 96, {}), 0, "No events"},
        {"ticks beyond 32 bits", smf::File(0, 1, {huge.End()}), 0, "File too long"},
    };
    KeyBoard kb;
    KeyBoard::keyBoard = &kb;
    for (const Case& c : cases) {
        std::vector<std::string> log;
        // The sink refers to this round's log, so it is set anew in each round and cleared after
        // the loop.
        engine::Debug::sink = [&log](engine::LogLevel, const std::string& text) { log.push_back(text); };
        kb.setsudubyme = c.speed != 0;
        kb.speed = c.speed < 0 ? 0 : c.speed;
        MidiFileSequencer sequencer;
        EXPECT_FALSE(sequencer.LoadMidi(c.bytes).has_value()) << c.name;
        // Comparing the whole list also proves that nothing else was logged.
        EXPECT_EQ(log, std::vector<std::string>{std::string("Error Loading Midi:\n") + c.cause}) << c.name;
    }
    engine::Debug::sink = nullptr;
    KeyBoard::keyBoard = nullptr;
}

// A later track missing or cut short at the end of the file: the tracks read whole play, and the
// log says so in one line.
TEST(MidiFileSequencer, TheTracksReadWholePlayWhenALaterOneIsCut) {
    smf::Timeline a, b;
    a.At(0, {0x90, 60, 90}).At(96, {0x80, 60, 0});
    b.At(48, {0x91, 40, 90}).At(144, {0x81, 40, 0});
    const std::vector<std::uint8_t> whole = smf::File(1, 96, {a.End(), b.End()});
    // The missing bytes all belong to the second track, the last in the file. Its first note at 48
    // is still complete, yet must not play: a cut track is dropped as a whole.
    const std::vector<std::uint8_t> cut(whole.begin(), whole.end() - 6);
    std::vector<std::string> log;
    engine::Debug::sink = [&log](engine::LogLevel, const std::string& text) { log.push_back(text); };
    MidiFileSequencer sequencer;
    const auto events = sequencer.LoadMidi(cut);
    // Cleared before the first ASSERT, which would leave the test early and keep a sink that
    // refers to a dead log.
    engine::Debug::sink = nullptr;
    ASSERT_TRUE(events.has_value());
    std::vector<std::pair<std::uint32_t, int>> notes;
    for (const MidiEvent& e : *events)
        if ((e.channel & 0xE0) == 0x80) notes.emplace_back(e.deltaTime, e.parameter1);
    EXPECT_EQ(notes, (std::vector<std::pair<std::uint32_t, int>>{{0, 60}, {50, 60}}));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("left out"), std::string::npos) << log[0];
}

TEST(MidiFileSequencer, LoadMidiUsesTheKeyboardTempoOnlyWhenSet) {
    KeyBoard kb;
    KeyBoard::keyBoard = &kb;
    const auto bytes = Quarter(480, 400000, true);
    MidiFileSequencer sequencer;
    // Set while setsudubyme is still false, so the first load has to ignore it.
    kb.speed = 70;
    // Index 2 is the start of key 62, after the tempo event and key 60. The file's 400000 gives 40
    // ticks a quarter, 70 bpm gives 85.
    EXPECT_EQ(sequencer.LoadMidi(bytes)->at(2).deltaTime, 40u);
    kb.setsudubyme = true;
    EXPECT_EQ(sequencer.LoadMidi(bytes)->at(2).deltaTime, 85u);
    KeyBoard::keyBoard = nullptr;
}

}  // namespace
