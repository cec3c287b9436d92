/*
 * Checks the reader of standard MIDI files against a folder of fixture files and against byte
 * sequences built in memory. The helpers load a fixture, wrap raw event bytes into a one-track
 * file, turn events into comparable strings and extract the cause of a load error. The tests cover
 * running status, the fields of decoded events, the merging of tracks, and how truncated, padded
 * or malformed input is treated. Merging exists in two forms, after the load with CombineTracks
 * and during it with the combine option, and several tests require the same result from both. Cut
 * tracks are likewise tried both refused and left out.
 */
#include "keyboard/MidiFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tests/keyboard/SmfBuilder.h"

namespace {

using MCE = MidiHelper::MidiChannelEvent;
using MME = MidiHelper::MidiMetaEvent;
using smf::Bytes;

// The path starts at the source directory compiled into the test, so the working directory does
// not matter.
std::filesystem::path Fixtures() { return std::filesystem::path(VELTO_SOURCE_DIR) / "tests/keyboard/fixtures/midi"; }

// Binary mode keeps every byte as stored, without line-end translation. A file that cannot be
// opened comes back as empty Bytes.
Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Builds a format 0 file with 96 ticks per quarter note. The data must bring its own End_of_Track,
// since smf::Track adds only the chunk header.
MidiFile OneTrack(const Bytes& data) { return MidiFile(smf::File(0, 96, {smf::Track(data)})); }

using smf::Describe;

// Gives one string per event, so whole tracks compare with one EXPECT_EQ and a failure prints the
// events that differ. The call inside goes to the smf overload for a single event, which the
// using-declaration above makes visible next to this one.
std::vector<std::string> Describe(const MidiTrack& t) {
    std::vector<std::string> out;
    for (const MidiEvent& e : t.MidiEvents) out.push_back(Describe(e));
    return out;
}

// Returns the cause of the load error, or an empty string when the bytes load, so callers test for
// a non-empty cause to prove a failure. The message of what() is the same for every cause and is
// checked here. An exception of another type is not caught and fails the test.
std::string CauseOf(const Bytes& bytes) {
    try {
        MidiFile file(bytes);
    } catch (const MidiLoadError& e) {
        EXPECT_STREQ(e.what(), "Midi Failed to Load!");
        return e.cause();
    }
    return "";
}

// One row of the table: {{21, 19}}, 16 stands for two tracks with 21 and 19 events, and 16 notes
// over both tracks together.
struct FixtureCase {
    const char* file;
    std::optional<std::vector<int>> events;  // per track; nullopt: the load error
    // Compared with the sum of NotesPlayed, which also counts a note-on of velocity 0, although
    // that reads as Note_Off. The running-status scales have eight sounding notes and a count of
    // 16.
    int notesPlayed = 0;
};

// Every fixture either reads with these tracks and event counts or fails with the load error.
const FixtureCase kFixtures[] = {
    {"test-2-tracks-type-0.mid", {{21, 19}}, 16},
    {"test-2-tracks-type-1.mid", {{21, 19}}, 16},
    {"test-2-tracks-type-2.mid", {{21, 19}}, 16},
    {"test-all-gm-percussion.mid", {{433}}, 183},
    {"test-all-gm-sounds.mid", {{1285}}, 512},
    {"test-all-gm2-sounds.mid", {{3186}}, 1060},
    {"test-all-gs-sounds.mid", {{15138}}, 5044},
    {"test-all-microsoft-gs-wavetable-synth-sounds.mid", {{2718}}, 904},
    {"test-all-xg-sounds.mid", {{13686}}, 4560},
    {"test-c-major-scale.mid", {{30}}, 8},
    {"test-control-00-20-bank-select.mid", {{35}}, 8},
    {"test-control-40-damper.mid", {{26}}, 8},
    {"test-control-41-portamento.mid", {{26}}, 8},
    {"test-control-54-portamento-control.mid", {{11}}, 1},
    {"test-control-7c-omni-mode-off.mid", {{7}}, 0},
    {"test-control-7d-omni-mode-on.mid", {{7}}, 0},
    {"test-control-7e-mono-mode-on.mid", {{7}}, 0},
    {"test-control-7f-poly-mode-on.mid", {{7}}, 0},
    {"test-corrupt-file-extra-byte.mid", {{22}}, 8},
    // The file ends inside the End_of_Track its track declares: the track is cut short.
    {"test-corrupt-file-missing-byte.mid", std::nullopt},
    {"test-empty-file.mid", std::nullopt},
    {"test-empty.mid", {{1}}, 0},
    {"test-gm2-doggy-78-00-38-4c.mid", {{16}}, 3},
    {"test-gm2-doggy-79-01-7b.mid", {{16}}, 3},
    {"test-gs-doggy-01-00-7b.mid", {{16}}, 3},
    {"test-illegal-message-all.mid", {{35}}, 8},
    {"test-illegal-message-f1-xx.mid", {{23}}, 8},
    {"test-illegal-message-f2-xx-xx.mid", {{23}}, 8},
    {"test-illegal-message-f3-xx.mid", {{23}}, 8},
    {"test-illegal-message-f4.mid", {{23}}, 8},
    {"test-illegal-message-f5.mid", {{23}}, 8},
    {"test-illegal-message-f6.mid", {{23}}, 8},
    {"test-illegal-message-f8.mid", {{23}}, 8},
    {"test-illegal-message-f9.mid", {{23}}, 8},
    {"test-illegal-message-fa.mid", {{23}}, 8},
    {"test-illegal-message-fb.mid", {{23}}, 8},
    {"test-illegal-message-fc.mid", {{23}}, 8},
    {"test-illegal-message-fd.mid", {{23}}, 8},
    {"test-illegal-message-fe.mid", {{23}}, 8},
    {"test-karaoke-kar.mid", {{5, 29, 60}}, 29},
    {"test-multichannel-chords-0.mid", {{61}}, 24},
    {"test-multichannel-chords-1.mid", {{29, 17, 17}}, 24},
    {"test-multichannel-chords-2.mid", {{45, 17}}, 24},
    {"test-multichannel-chords-3.mid", {{29, 17, 17}}, 24},
    {"test-non-midi-track.mid", std::nullopt},
    {"test-not-a-midi-file.mid", std::nullopt},
    {"test-note-on-velocity.mid", {{33}}, 9},
    {"test-rpn-00-00-pitch-bend-range.mid", {{3885}}, 5},
    {"test-rpn-00-01-fine-tuning.mid", {{68}}, 25},
    {"test-rpn-00-02-coarse-tuning.mid", {{49}}, 8},
    {"test-rpn-00-05-modulation-depth-range.mid", {{1975}}, 5},
    {"test-running-status-metaevent.mid", {{22}}, 16},
    {"test-running-status-sysex.mid", {{22}}, 16},
    {"test-silence-all-notes-off.mid", {{6}}, 0},
    {"test-silence-end-of-track.mid", {{4}}, 0},
    {"test-silence-text-metaevent.mid", {{5}}, 0},
    {"test-smpte-offset.mid", {{23}}, 8},
    {"test-sysex-7e-06-01-id-request.mid", {{7}}, 0},
    {"test-sysex-7e-09-01-gm1-enable.mid", {{7}}, 0},
    {"test-sysex-7e-09-02-gm-disable.mid", {{7}}, 0},
    {"test-sysex-7e-09-03-gm2-enable.mid", {{7}}, 0},
    {"test-sysex-7f-04-03-master-fine-tuning.mid", {{23}}, 5},
    {"test-sysex-7f-04-04-master-coarse-tuning.mid", {{32}}, 8},
    {"test-sysex-7x-08-0x-scale-tuning.mid", {{149}}, 65},
    {"test-sysex-gs-40-1x-15-drum-part-change.mid", {{26}}, 8},
    {"test-sysex-gs-40-1x-4x-scale-tuning.mid", {{19}}, 3},
    {"test-track-length.mid", {{8}}, 1},
    {"test-vlq-2-byte.mid", {{22}}, 8},
    {"test-vlq-3-byte.mid", {{22}}, 8},
    {"test-vlq-4-byte.mid", {{22}}, 8},
    {"test-xg-doggy-40-00-30.mid", {{16}}, 3},
    {"test-xg-doggy-7e-00-00-54.mid", {{16}}, 3},
};

TEST(MidiFile, FixturesReadOrFailWithTheLoadError) {
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Fixtures()))
        if (entry.path().extension() == ".mid") ++seen;
    // Catches a fixture added to the folder without a row, which the loop over the table would
    // otherwise pass by.
    EXPECT_EQ(seen, static_cast<int>(std::size(kFixtures))) << "every fixture has a row";

    for (const FixtureCase& c : kFixtures) {
        SCOPED_TRACE(c.file);
        const Bytes bytes = ReadFile(Fixtures() / c.file);
        if (!c.events) {
            EXPECT_THROW(MidiFile{bytes}, MidiLoadError);
            continue;
        }
        MidiFile file(bytes);
        std::vector<int> counts;
        std::uint32_t notes = 0;
        for (const auto& t : file.tracks) {
            counts.push_back(t.EventCount());
            notes += t.NotesPlayed;
        }
        EXPECT_EQ(counts, *c.events);
        EXPECT_EQ(notes, static_cast<std::uint32_t>(c.notesPlayed));
        // Merging keeps every event and ends at the latest track end.
        std::uint64_t longest = 0;
        // Must be taken before CombineTracks, which leaves only the merged track in the list.
        for (const auto& t : file.tracks) longest = std::max(longest, t.TotalTime);
        // For the two-track fixtures this is 21 + 19 = 40: each track's End_of_Track is counted
        // and survives the merge.
        int total = 0;
        for (int n : counts) total += n;
        file.CombineTracks();
        ASSERT_EQ(file.tracks.size(), 1u);
        EXPECT_EQ(file.tracks[0].EventCount(), total);
        EXPECT_EQ(file.tracks[0].TotalTime, longest);
        // Merging while reading gives the same track, event for event.
        MidiFile combined(bytes, {.combine = true});
        ASSERT_EQ(combined.tracks.size(), 1u);
        const MidiTrack& a = file.tracks[0];
        const MidiTrack& b = combined.tracks[0];
        // The strings cover the events only, so the fields kept per track are compared separately
        // below.
        EXPECT_EQ(Describe(b), Describe(a));
        EXPECT_EQ(b.TotalTime, a.TotalTime);
        EXPECT_EQ(b.NotesPlayed, a.NotesPlayed);
        EXPECT_EQ(b.Programs, a.Programs);
        EXPECT_EQ(b.DrumPrograms, a.DrumPrograms);
    }
}

// Running status continues after meta and system-exclusive events: each file is a C major
// scale interrupted by one such event, and every note after it still reads on channel 0x90.
TEST(MidiFile, RunningStatusContinuesAfterMetaAndSysEx) {
    for (const char* name : {"test-running-status-metaevent.mid", "test-running-status-sysex.mid"}) {
        SCOPED_TRACE(name);
        MidiFile file(ReadFile(Fixtures() / name));
        std::vector<int> keysOn;
        for (const auto& e : file.tracks[0].MidiEvents) {
            if (e.midiChannelEvent == MCE::Note_On) keysOn.push_back(e.parameter1);
            // Channel holds the whole status byte, not just the channel number. It is 0x90 for the
            // note ends too, since those are note-ons with velocity 0, while meta and
            // system-exclusive events have no channel event and are passed over.
            if (e.midiChannelEvent != MCE::None) { EXPECT_EQ(e.channel, 0x90); }
        }
        EXPECT_EQ(keysOn, (std::vector<int>{60, 62, 64, 65, 67, 69, 71, 72}));
    }
}

TEST(MidiFile, RunningStatusAndVelocityZero) {
    // After the note-on 0x90 0x3C 0x64 comes delta 0x10 and then 0x3C directly. A byte below 0x80
    // is data, so the status 0x90 is used again, here with velocity 0.
    MidiFile file = OneTrack({0x00, 0x90, 0x3C, 0x64, 0x10, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00});
    const auto& ev = file.tracks[0].MidiEvents;
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].channel, 0x90);
    EXPECT_EQ(ev[0].midiChannelEvent, MCE::Note_On);
    // The status byte is kept as read, and only the event type turns into Note_Off. Code that
    // needs to tell note ends must look at the type and not at channel.
    EXPECT_EQ(ev[1].channel, 0x90);
    EXPECT_EQ(ev[1].midiChannelEvent, MCE::Note_Off);
    EXPECT_EQ(ev[1].deltaTime, 16u);
    EXPECT_EQ(ev[2].midiMetaEvent, MME::End_of_Track);
    EXPECT_TRUE(ev[2].isMetaEvent());
    // Slot 4 of a channel event holds the index of its track, 0 for the only track here.
    EXPECT_EQ(std::get<std::int32_t>(ev[0].Parameters()[4]), 0);
    EXPECT_EQ(file.tracks[0].NotesPlayed, 2u);
}

TEST(MidiFile, ChannelEventFields) {
    MidiFile file = OneTrack({0x00, 0xB9, 0x07, 0x20,  // drum volume reads as 100
                              0x00, 0xB3, 0x07, 0x20,  // any other channel keeps its value
                              0x00, 0xC9, 0x05,        // drum program
                              0x00, 0xC3, 0x05, 0x00, 0xC3, 0x05, 0x00, 0xC3, 0x06,
                              0x00, 0xE3, 0x00, 0x60,  // pitch bend
                              0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // tempo 500000
                              0x00, 0xFF, 0x21, 0x01, 0x00,             // unlisted meta type
                              0x00, 0xFF, 0x2F, 0x00});
    const auto& t = file.tracks[0];
    const auto& ev = t.MidiEvents;
    ASSERT_EQ(ev.size(), 10u);
    // The volume byte in the file is 0x20, or 32. On the drum status 0xB9 it is replaced by 100,
    // in the field and in the parameter slot alike.
    EXPECT_EQ(ev[0].parameter2, 100);
    EXPECT_EQ(std::get<std::int32_t>(ev[0].Parameters()[2]), 100);
    EXPECT_EQ(ev[0].GetControllerType(), MidiHelper::ControllerType::MainVolume);
    EXPECT_EQ(ev[1].parameter2, 0x20);
    // A drum program is replaced by 127, while the parameter slot still tells the program from the
    // file, 5.
    EXPECT_EQ(ev[2].parameter1, 127);
    EXPECT_EQ(std::get<std::uint8_t>(ev[2].Parameters()[1]), 5);
    EXPECT_EQ(t.DrumPrograms, (std::vector<std::uint8_t>{0, 127}));
    // Each list begins with 0 and takes a program once, so the second program change to 5 adds
    // nothing.
    EXPECT_EQ(t.Programs, (std::vector<std::uint8_t>{0, 5, 6}));
    EXPECT_EQ(ev[6].midiChannelEvent, MCE::Pitch_Bend);
    // The bend is scaled so that the centre, 8192, gives 0. The high byte 0x60 is 96, so 96 * 128
    // = 12288, less 8192 is 4096, and divided by 8192 that is 0.5.
    EXPECT_DOUBLE_EQ(std::get<double>(ev[6].Parameters()[1]), ((0x60 * 128.0) - 8192.0) / 8192.0);
    EXPECT_EQ(ev[7].midiMetaEvent, MME::Tempo);
    // The three data bytes are read with the highest first: 0x07A120 is 500000 microseconds per
    // quarter note, or 120 beats per minute.
    EXPECT_EQ(std::get<std::uint32_t>(ev[7].Parameters()[0]), 500000u);
    // A meta type the reader does not list still gives an event, with both types None, so event
    // counts and delta times stay right.
    EXPECT_EQ(ev[8].midiMetaEvent, MME::None);
    EXPECT_EQ(ev[8].midiChannelEvent, MCE::None);
    EXPECT_EQ(ev[8].channel, 0);
}

// The slots of a time, key or SMPTE signature are its data bytes in file order, at most four.
TEST(MidiFile, SignatureSlotsAreTheDataBytesInFileOrder) {
    MidiFile file = OneTrack({0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08,        // 6/8, 24 clocks, 8 32nds
                              0x00, 0xFF, 0x59, 0x02, 0xFD, 0x01,                    // three flats, minor
                              0x00, 0xFF, 0x54, 0x05, 0x41, 0x02, 0x03, 0x04, 0x05,  // SMPTE offset
                              0x00, 0xFF, 0x2F, 0x00});
    // The bytes are unsigned, so the three flats, 0xFD, read as 253 and not as -3. The SMPTE
    // offset has five data bytes and the fifth, 0x05, gets no slot. Slots without a byte stay
    // empty.
    const std::vector<std::string> want = {
        "0 0 0 0 0/13 [6] [3] [24] [8] []",
        "0 0 0 0 0/14 [253] [1] [] [] []",
        "0 0 0 0 0/12 [65] [2] [3] [4] []",
        "0 0 0 0 0/10 [] [] [] [] []",
    };
    EXPECT_EQ(Describe(file.tracks[0]), want);
}

// The merged track lists the programs of all tracks once each, in track order and then file order.
TEST(MidiFile, MergedProgramsKeepTrackOrder) {
    smf::Timeline first, second;
    first.At(0, {0xC0, 5}).At(10, {0xC9, 16});
    // Program 5 is already listed from the first track, so only 7 and 3 are added from this one.
    // Its drum program 1 and the first track's 16 both read as 127 and make a single entry.
    second.At(0, {0xC1, 7}).At(5, {0xC1, 5}).At(20, {0xC2, 3}).At(30, {0xC9, 1});
    const Bytes bytes = smf::File(1, 96, {first.End(), second.End()});
    MidiFile combined(bytes);
    combined.CombineTracks();
    for (const MidiFile& file : {combined, MidiFile(bytes, {.combine = true})}) {
        ASSERT_EQ(file.tracks.size(), 1u);
        EXPECT_EQ(file.tracks[0].Programs, (std::vector<std::uint8_t>{0, 5, 7, 3}));
        EXPECT_EQ(file.tracks[0].DrumPrograms, (std::vector<std::uint8_t>{0, 127}));
    }
}

TEST(MidiFile, CombineTracksKeepsTrackOrderAtEqualTimes) {
    smf::Timeline conductor, one, two;
    // End() closes each track with an End_of_Track at the time of its last event, which adds one
    // event per track to the expected list.
    conductor.At(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    one.At(0, {0x93, 60, 100}).At(96, {0x83, 60, 0});
    two.At(48, {0x94, 64, 100}).At(96, {0x84, 64, 0});
    MidiFile file(smf::File(1, 96, {conductor.End(), one.End(), two.End()}));
    file.CombineTracks();
    ASSERT_EQ(file.tracks.size(), 1u);
    std::vector<std::pair<std::uint32_t, int>> seen;
    for (const auto& e : file.tracks[0].MidiEvents) seen.push_back({e.deltaTime, e.channel});
    // Delta times are worked out again from the previous event of the merged track: 0x83 at tick
    // 96 follows 0x94 at tick 48 and gets 48 instead of its own 96. At tick 96 the second track's
    // events, its End_of_Track included, come before the third's. End_of_Track events therefore
    // also stand in the middle, and a player must not stop at the first one.
    const std::vector<std::pair<std::uint32_t, int>> expected = {
        {0, 0}, {0, 0}, {0, 0x93}, {48, 0x94}, {48, 0x83}, {0, 0}, {0, 0x84}, {0, 0}};
    EXPECT_EQ(seen, expected);
    // Merged events still know their source: event 3 is the note-on from the third track, index 2.
    EXPECT_EQ(std::get<std::int32_t>(file.tracks[0].MidiEvents[3].Parameters()[4]), 2);
    EXPECT_EQ(file.tracks[0].TotalTime, 96u);
    EXPECT_EQ(file.tracks[0].NotesPlayed, 2u);

    // One track stays as it is.
    MidiFile single = OneTrack({0x10, 0x90, 60, 100, 0x20, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00});
    // With nothing to merge, the second delta stays 0x20. Had the times been left absolute it
    // would be 0x10 + 0x20 = 0x30.
    single.CombineTracks();
    EXPECT_EQ(single.tracks[0].MidiEvents[1].deltaTime, 0x20u);
}

TEST(MidiFile, HeaderFields) {
    Bytes bytes = smf::File(1, 0x01E0, {smf::Track({0x00, 0xFF, 0x2F, 0x00})}, 10);
    MidiFile file(bytes);  // a header length other than 6 is still read as 6 bytes
    EXPECT_EQ(file.mheader.DeltaTiming, 480);
    EXPECT_EQ(file.mheader.MidiFormat, MidiHelper::MidiFormat::MultiTrack);
    // Setting the tempo one way updates the other value: 60000000 microseconds per minute / 100
    // beats = 600000 per quarter note.
    file.BeatsPerMinute(100);
    EXPECT_EQ(file.MPQN, 600000u);
    // Zero has no matching tempo, so BPM becomes 0 and no division by zero takes place.
    file.MicroSecondsPerQuarterNote(0);
    EXPECT_EQ(file.BPM, 0u);
}

// A meta event's length is a variable-length number: a long text keeps the track in step.
TEST(MidiFile, LongMetaTextDoesNotCorruptTheTrack) {
    const std::string text(300, 'x');
    Bytes data{0x00, 0xFF, 0x01};
    // 300 needs two bytes, 0x82 0x2C, as 2 * 128 + 44. Taking the first byte alone as the length
    // would put the reader in the middle of the text, and the events after it would be misread.
    const Bytes len = smf::Vlq(300);
    data.insert(data.end(), len.begin(), len.end());
    data.insert(data.end(), text.begin(), text.end());
    data.insert(data.end(), {0x00, 0x90, 60, 100, 0x10, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00});
    MidiFile file = OneTrack(data);
    const auto& ev = file.tracks[0].MidiEvents;
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(std::get<std::string>(ev[0].Parameters()[1]), text);
    EXPECT_EQ(ev[1].midiChannelEvent, MCE::Note_On);
    EXPECT_EQ(ev[2].deltaTime, 0x10u);
}

// Events taken out of a file keep no text, so they can outlive it (ASan checks the read).
TEST(MidiFile, EventsTakenOutOfTheFileOutliveIt) {
    Bytes data{0x00, 0xFF, 0x01, 0x03, 'a', 'b', 'c', 0x00, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00};
    std::vector<MidiEvent> events;
    {
        MidiFile file = OneTrack(data);
        // Moves the events of track 0 to the caller and leaves that track's list empty. An index
        // beyond the last track, such as 5, gives an empty list and no error.
        events = file.TakeEvents(0);
        EXPECT_TRUE(file.tracks[0].MidiEvents.empty());
        EXPECT_TRUE(file.TakeEvents(5).empty());
    }
    ASSERT_EQ(events.size(), 3u);
    // The file had the text "abc" here. The events taken out answer with an empty string, both
    // from Text() and in the parameter slot.
    EXPECT_EQ(events[0].Text(), "");
    EXPECT_EQ(std::get<std::string>(events[0].Parameters()[1]), "");
    EXPECT_EQ(events[1].parameter1, 60);
}

TEST(MidiFile, BadInputFailsWithTheLoadError) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* cause;  // "" for any cause
    };
    // The smallest valid track, used so that a case fails for its header alone.
    const Bytes eot{0x00, 0xFF, 0x2F, 0x00};
    Bytes zeroDivision = smf::File(0, 0, {smf::Track(eot)});
    // The top bit of the division selects SMPTE timing, and the remaining bits give zero ticks.
    Bytes smpteZero = smf::File(0, 0x8000, {smf::Track(eot)});
    Bytes negativeTracks = smf::File(0, 96, {});
    // Bytes 10 and 11 are the track count, after the tag, the length and the format. 0xFFFF is -1
    // as a signed 16-bit number.
    negativeTracks[10] = 0xFF;
    negativeTracks[11] = 0xFF;
    Bytes missingTrack = smf::File(0, 96, {});
    // The header now promises one track and the file ends right after it.
    missingTrack[11] = 1;
    // Most cases declare more than they hold or break the number format. The meta event announces
    // 0x20 = 32 bytes where five are left, the system-exclusive block announces five where two are
    // left, and a variable-length number may take four bytes at most, so the fifth byte of the
    // delta time is refused.
    const std::vector<Case> cases = {
        {"empty", {}, ""},
        {"wrong header tag", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}, "Not a valid midi file!"},
        {"short header", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0}, ""},
        {"wrong track tag", smf::File(0, 96, {Bytes{'J', 'u', 'n', 'k', 0, 0, 0, 0}}), "Invalid track!"},
        {"missing track", missingTrack, ""},
        {"division 0", zeroDivision, ""},
        {"smpte division 0", smpteZero, ""},
        {"negative track count", negativeTracks, ""},
        {"data byte before any status", smf::File(0, 96, {smf::Track({0x00, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00})}), ""},
        {"meta longer than the track", smf::File(0, 96, {smf::Track({0x00, 0xFF, 0x01, 0x20, 'a', 0x00, 0xFF, 0x2F, 0x00})}), ""},
        {"note cut by its track end", smf::File(0, 96, {smf::Track({0x00, 0x90, 0x3C})}), ""},
        {"delta time of 5 bytes", smf::File(0, 96, {smf::Track({0x81, 0x81, 0x81, 0x81, 0x01, 0xFF, 0x2F, 0x00})}), ""},
        {"sysex longer than the track", smf::File(0, 96, {smf::Track({0x00, 0xF0, 0x05, 0x7E, 0xF7})}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string cause = CauseOf(c.bytes);
        // An empty cause would mean that the bytes loaded, so this check is what proves the
        // failure. The exact text is compared only for the cases that name one.
        EXPECT_FALSE(cause.empty());
        if (*c.cause) { EXPECT_EQ(cause, c.cause); }
    }
}

// A huge declared length or track count allocates nothing; a track that declares more than the
// file holds is read whole when its End_of_Track is there, else refused.
TEST(MidiFile, DeclaredLengthBeyondTheFileIsBounded) {
    const Bytes notes{0x00, 0x90, 60, 100, 0x10, 0x80, 60, 0};
    Bytes whole = notes;
    whole.insert(whole.end(), {0x00, 0xFF, 0x2F, 0x00});
    // The second argument replaces the length in the chunk header, here with almost 4 GiB, while
    // the track holds 12 bytes. It still loads, with the note-on, the note-off and the
    // End_of_Track.
    MidiFile file(smf::File(0, 96, {smf::Track(whole, 0xFFFFFFF0u)}));
    ASSERT_EQ(file.tracks.size(), 1u);
    EXPECT_EQ(file.tracks[0].EventCount(), 3);
    Bytes cut = notes;
    cut.insert(cut.end(), {0x00, 0xFF});
    // Leaving out cut tracks does not help here: this is the only track, and a file with no whole
    // track is refused either way.
    for (const bool leaveOut : {false, true})
        EXPECT_THROW((MidiFile{smf::File(0, 96, {smf::Track(cut, 0xFFFFFFF0u)}), {.leaveOutCutTracks = leaveOut}}),
                     MidiLoadError);

    Bytes manyTracks = smf::File(1, 96, {smf::Track({0x00, 0xFF, 0x2F, 0x00})});
    // Raises the declared track count to 0x7FFF, or 32767, with one track present.
    manyTracks[10] = 0x7F;
    manyTracks[11] = 0xFF;
    EXPECT_THROW(MidiFile{manyTracks}, MidiLoadError);
}

// End_of_Track ends its track: bytes after it inside the chunk (the padding some writers leave)
// are skipped, however they look.
TEST(MidiFile, BytesAfterEndOfTrackAreSkipped) {
    // Four events: a program change, a note-on, its end 0x60 = 96 ticks later by running status
    // with velocity 0, and the End_of_Track.
    const Bytes song{0x00, 0xC0, 5, 0x00, 0x90, 60, 100, 0x60, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
    const MidiFile plain = OneTrack(song);
    // Each padding would be an error or an extra event if it were read as track data, so equal
    // descriptions show that reading stops at End_of_Track.
    const std::vector<Bytes> paddings = {
        {0x00},
        Bytes(14, 0x00),
        {0x3C, 0x40},                    // a stray data byte under the running status
        {0x00, 0xFF, 0x01},               // a meta event cut short
        {0x81, 0x81, 0x81, 0x81, 0x01},   // an over-long delta time
    };
    for (const Bytes& padding : paddings) {
        SCOPED_TRACE(padding.size());
        Bytes padded = song;
        // The padding goes into the track data before the chunk is built, so the declared chunk
        // length includes it.
        padded.insert(padded.end(), padding.begin(), padding.end());
        const MidiFile file = OneTrack(padded);
        ASSERT_EQ(file.tracks.size(), 1u);
        EXPECT_EQ(Describe(file.tracks[0]), Describe(plain.tracks[0]));
        // The same in a later track of a file merged while it is read.
        smf::Timeline first;
        first.At(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
        const MidiFile merged(smf::File(1, 96, {first.End(), smf::Track(padded)}), {.combine = true});
        // The first track adds two events, its tempo and its End_of_Track, to the four of the
        // song.
        EXPECT_EQ(merged.tracks[0].EventCount(), 2 + plain.tracks[0].EventCount());
    }
}

// A later track missing or cut short before its End_of_Track: refused by default (styles and
// drum fills), left out when asked (falling notes), where the tracks read whole are kept.
TEST(MidiFile, MissingOrCutLaterTracks) {
    smf::Timeline conductor, melody, bass;
    conductor.At(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    melody.At(0, {0x91, 72, 100}).At(96, {0x81, 72, 0});
    bass.At(0, {0x92, 36, 100}).At(192, {0x82, 36, 0});
    const Bytes bassTrack = bass.End();
    const Bytes tracks = smf::File(1, 96, {conductor.End(), melody.End(), bassTrack});
    // The bass is the last chunk, so its start is the file size less its own size. The cuts below
    // are counted from this point.
    const std::size_t bassStart = tracks.size() - bassTrack.size();
    const auto cutAt = [&](std::size_t n) { return Bytes(tracks.begin(), tracks.begin() + static_cast<std::ptrdiff_t>(n)); };
    Bytes padded = tracks;  // the bass declares padding that the file does not hold
    // Bytes 4 to 7 of a chunk are its length with the highest byte first, so this raises the
    // lowest byte and declares five bytes more than follow.
    padded[bassStart + 7] += 5;
    struct Case {
        const char* what;
        Bytes bytes;
        int leftOut;  // with leaveOutCutTracks; -1: refused even so
        int notes;    // note-ons read then
    };
    // A cut track is dropped whole, with the notes already read from it. The cut at bassStart + 12
    // keeps the 8 header bytes and the complete first bass note-on, yet only the melody's note is
    // counted. Cutting 6 bytes before the bass takes the melody's End_of_Track as well, so two
    // tracks go and no note is left.
    const std::vector<Case> cases = {
        {"bass missing", cutAt(bassStart), 1, 1},
        {"bass header cut", cutAt(bassStart + 5), 1, 1},
        {"bass cut inside its notes", cutAt(bassStart + 12), 1, 1},
        {"bass cut inside its End_of_Track", cutAt(tracks.size() - 1), 1, 1},
        {"melody cut, bass missing", cutAt(bassStart - 6), 2, 0},
        {"conductor cut: nothing whole", cutAt(30), -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(MidiFile{c.bytes}, MidiLoadError);
        if (c.leftOut < 0) {
            EXPECT_THROW((MidiFile{c.bytes, {.leaveOutCutTracks = true}}), MidiLoadError);
            continue;
        }
        for (const bool combine : {false, true}) {
            const MidiFile file(c.bytes, {.combine = combine, .leaveOutCutTracks = true});
            EXPECT_EQ(file.tracksLeftOut(), c.leftOut);
            // Without merging, the tracks read whole remain, 3 - 1 = 2 when only the bass is lost.
            // Merging gives one track whatever was left out.
            EXPECT_EQ(file.tracks.size(), combine ? 1u : 3u - static_cast<std::size_t>(c.leftOut));
            int notes = 0;
            for (const auto& t : file.tracks)
                for (const auto& e : t.MidiEvents) notes += e.midiChannelEvent == MCE::Note_On;
            EXPECT_EQ(notes, c.notes);
        }
    }
    // The End_of_Track inside what the file holds ends the bass: nothing is missing.
    const MidiFile file(padded);
    EXPECT_EQ(file.tracksLeftOut(), 0);
    ASSERT_EQ(file.tracks.size(), 3u);
    // Held against the same file without the false length, so the bass must match event for event
    // and not just be present.
    EXPECT_EQ(Describe(file.tracks[2]), Describe(MidiFile(tracks).tracks[2]));
}

// Leaving out cut tracks does not make bad data good.
TEST(MidiFile, BadDataStaysAnErrorWhenCutTracksAreLeftOut) {
    const Bytes eot{0x00, 0xFF, 0x2F, 0x00};
    // The first track of each file is whole, so refusal cannot come from having nothing left to
    // keep. The second has a data byte before any status, a delta time of five bytes, or a wrong
    // chunk tag, and none of these counts as a cut track.
    const std::vector<Bytes> files = {
        smf::File(1, 96, {smf::Track(eot), smf::Track({0x00, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00})}),
        smf::File(1, 96, {smf::Track(eot), smf::Track({0x81, 0x81, 0x81, 0x81, 0x01, 0xFF, 0x2F, 0x00})}),
        smf::File(1, 96, {smf::Track(eot), Bytes{'X', 'F', 'I', 'H', 0, 0, 0, 4, 0, 0, 0, 0}}),
    };
    for (const Bytes& bytes : files)
        for (const bool combine : {false, true})
            EXPECT_THROW((MidiFile{bytes, {.combine = combine, .leaveOutCutTracks = true}}), MidiLoadError);
}

TEST(MidiFile, SysExIsSkippedWholeByItsLength) {
    // A block of 0xF7 bytes holds 0xF7 in its length: it must not end there.
    Bytes block{0x00, 0xF0};
    // 0xF7 is 247, written as the two bytes 0x81 0x77, since 128 + 119 = 247.
    const Bytes len = smf::Vlq(0xF7);
    block.insert(block.end(), len.begin(), len.end());
    // This overload inserts 0xF6 = 246 copies of 0x01, not two bytes. With the closing 0xF7 they
    // make up the 247 declared bytes.
    block.insert(block.end(), 0xF6, 0x01);
    block.push_back(0xF7);
    block.insert(block.end(), {0x00, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00});
    MidiFile sysex = OneTrack(block);
    const auto& ev = sysex.tracks[0].MidiEvents;
    // The whole block becomes one event with channel 0. If the skip ended early, the 0x01 bytes
    // would be read as further events or fail the load, and the note-on would not come second.
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].channel, 0);
    EXPECT_EQ(ev[1].midiChannelEvent, MCE::Note_On);
}

}  // namespace
