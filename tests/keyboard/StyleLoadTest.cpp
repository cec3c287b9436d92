/*
 * Loads accompaniment styles and drum fills made with SmfBuilder and checks how their bars, times
 * and meters end up in the player. A style goes through MidiSequencer, which spreads its bars over
 * chord types with four parts each, and BianZou1234 keeps the bytes per slot so that they can be
 * timed again. The fixture points the global sound interface at a scripted host and the global log
 * at a vector; both are reset in TearDown, because they refer to members of the fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/InterfaceSound.h"
#include "engine/Application.h"
#include "engine/World.h"
#include "host/scripted/ScriptedHost.h"
#include "keyboard/BianZou1234.h"
#include "keyboard/MidiFile.h"
#include "tests/keyboard/SmfBuilder.h"

namespace {

using smf::Bytes;
using MCE = MidiHelper::MidiChannelEvent;
constexpr int kPpq = 96;

class StyleLoad : public ::testing::Test {
protected:
    // Declared before host, which is built from it: members are constructed in this order and
    // destroyed in reverse.
    engine::World world;
    host::ScriptedHost host{world};
    BianZou1234 player;
    std::vector<std::string> logged;
    std::filesystem::path folder;

    void SetUp() override {
        InterfaceSound::SetActivity(&host);
        engine::Debug::sink = [this](engine::LogLevel, const std::string& text) { logged.push_back(text); };
        // The test's name is part of the folder, so tests that run side by side do not delete each
        // other's files.
        folder = std::filesystem::temp_directory_path() /
                 ("velto-style-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        InterfaceSound::SetActivity(nullptr);
        engine::Debug::sink = nullptr;
        std::filesystem::remove_all(folder);
    }
    std::string WriteStl(const std::string& relative, const Bytes& midi, std::uint32_t declaredName = 3) {
        const auto path = folder / relative;
        std::filesystem::create_directories(path.parent_path());
        Bytes out;
        // A .stl file here is a 4-byte big-endian name length, the name and then the MIDI data.
        // The name written is 3 bytes long, so any other declaredName makes a damaged file.
        smf::Be(out, declaredName, 4);
        out.insert(out.end(), {'b', 'o', 'b'});
        out.insert(out.end(), midi.begin(), midi.end());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), out.size());
        return path.string();
    }
};

// One note per bar at the given bars (4 quarter notes a bar), the key telling the bar apart.
Bytes BarsWithNotes(const std::vector<int>& bars) {
    smf::Timeline t;
    for (int bar : bars) {
        const std::uint32_t at = static_cast<std::uint32_t>(bar * 4 * kPpq);
        // The key is bar % 100 + 20, so bar 143 gives 63 and keys stay within 20 to 119. Bars must
        // be listed in rising order, since Timeline stores differences. 0x93 and 0x83 are note on
        // and note off on channel 3.
        t.At(at, {0x93, static_cast<std::uint8_t>(bar % 100 + 20), 100}).At(at + kPpq, {0x83, static_cast<std::uint8_t>(bar % 100 + 20), 0});
    }
    return smf::File(0, kPpq, {t.End()});
}

std::vector<int> Range(int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(i);
    return v;
}

// Gives the key of the first note on. The -1 for a part without one cannot be mistaken for a key.
int KeyOf(const std::vector<MidiEvent>& part) {
    for (const auto& e : part)
        if (e.midiChannelEvent == MCE::Note_On) return e.parameter1;
    return -1;
}

TEST_F(StyleLoad, BarsFillThePartsInChordTypeOrder) {
    MidiSequencer seq;
    // 144 bars are exactly 36 chord types of 4 parts. A bar has 84 * 4 = 336 ticks, and type c,
    // part p takes bar c * 4 + p.
    seq.LoadMidi(BarsWithNotes(Range(144)), 84, 4);
    EXPECT_EQ(seq.tickCount, 336);
    for (int c = 0; c < 36; ++c)
        for (int p = 0; p < 4; ++p) EXPECT_EQ(KeyOf(seq.chordMidi.Type(c).Part(p)), (c * 4 + p) % 100 + 20);
    // Times are within the bar: a quarter note is 84 ticks.
    const auto& a = seq.chordMidi.chordType.at("Cm7-5")->C;
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].deltaTime, 0u);
    EXPECT_EQ(a[1].deltaTime, 84u);

    // 150 bars: the last 6 are ignored (the end-of-track event lies in bar 149).
    MidiSequencer more;
    more.LoadMidi(BarsWithNotes(Range(150)), 84, 4);
    EXPECT_EQ(more.chordMidi.CM13.D.size(), 2u);
    // D of CM13 is the last part there is, so it must still hold bar 143 and not one of the bars
    // after it.
    EXPECT_EQ(KeyOf(more.chordMidi.CM13.D), 143 % 100 + 20);
}

TEST_F(StyleLoad, EmptyBarsTakeNoPartButALateStartBeginsWithB) {
    MidiSequencer gap;
    // Bar 2 has no notes and uses up no part, so bar 3 (key 23) moves up into C and bar 4 (key 24)
    // into D. In the second file the music starts in bar 1, and there A stays empty while B gets
    // key 21.
    gap.LoadMidi(BarsWithNotes({0, 1, 3, 4}), 84, 4);
    EXPECT_EQ(KeyOf(gap.chordMidi.C.C), 23);
    EXPECT_EQ(KeyOf(gap.chordMidi.C.D), 24);

    MidiSequencer late;
    late.LoadMidi(BarsWithNotes({1, 2}), 84, 4);
    EXPECT_TRUE(late.chordMidi.C.A.empty());
    EXPECT_EQ(KeyOf(late.chordMidi.C.B), 21);
    EXPECT_EQ(KeyOf(late.chordMidi.C.C), 22);
}

TEST_F(StyleLoad, AtOneInstantControllersComeBeforeNoteOffsAndNoteOns) {
    smf::Timeline t;
    // At tick 96 the file has note off, note on, controller. After loading the controller must
    // come first, so that it applies to the new note, and the note off must precede the note on.
    // The channel field holds the whole status byte, here 0xB3.
    t.At(0, {0x93, 60, 100}).At(kPpq, {0x83, 60, 0}).At(kPpq, {0x93, 62, 100}).At(kPpq, {0xB3, 7, 90});
    t.At(2 * kPpq, {0x83, 62, 0});
    MidiSequencer seq;
    seq.LoadMidi(smf::File(0, kPpq, {t.End()}), 84, 4);
    const auto& a = seq.chordMidi.C.A;
    ASSERT_GE(a.size(), 5u);
    EXPECT_EQ(a[1].channel, 0xB3);
    EXPECT_EQ(a[2].midiChannelEvent, MCE::Note_Off);
    EXPECT_EQ(a[3].midiChannelEvent, MCE::Note_On);
    EXPECT_EQ(a[1].deltaTime, 84u);
    EXPECT_EQ(a[3].deltaTime, 84u);
}

TEST_F(StyleLoad, MeterOrBeatOfZeroIsTheLoadError) {
    MidiSequencer seq;
    EXPECT_THROW(seq.LoadMidi(BarsWithNotes({0}), 84, 0), MidiLoadError);
    EXPECT_THROW(seq.LoadMidi(BarsWithNotes({0}), 0, 4), MidiLoadError);
    // A division of 0 in the file's header is refused as well: times are scaled by it.
    EXPECT_THROW(seq.LoadMidi(smf::File(0, 0, {smf::Track({0x00, 0xFF, 0x2F, 0x00})}), 84, 4), MidiLoadError);
}

// A style or fill whose last track is cut short by the end of its file is refused whole.
TEST_F(StyleLoad, StylesAndFillsCutShortAreRefused) {
    smf::Timeline pattern, drums;
    pattern.At(0, {0x93, 60, 100}).At(kPpq, {0x83, 60, 0});
    drums.At(0, {0x99, 36, 100}).At(kPpq, {0x89, 36, 0});
    const Bytes whole = smf::File(1, kPpq, {pattern.End(), drums.End()});
    // The last 6 bytes are the 4 of the end-of-track event and the key and velocity of the final
    // note off, so the last track ends in the middle of an event.
    const Bytes cut(whole.begin(), whole.end() - 6);
    MidiSequencer seq;
    EXPECT_NO_THROW(seq.LoadMidi(whole, 84, 4));
    EXPECT_THROW(seq.LoadMidi(cut, 84, 4), MidiLoadError);
    player.LoadDrum(whole, 84, 4, 1);
    const auto before = player.midiDrum1.size();
    ASSERT_EQ(before, 2u);
    // The fill loader logs the failure instead of throwing as LoadMidi does, and the fill loaded
    // before stays in place.
    player.LoadDrum(cut, 84, 4, 1);
    EXPECT_EQ(player.midiDrum1.size(), before);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "Error Loading Midi:\nMidi Failed to Load!");
}

TEST_F(StyleLoad, BuiltInStyleNamesSetTurnTaking) {
    const Bytes bytes = BarsWithNotes(Range(8));
    player.IntiBianZou1234(0);
    player.PasureChord2(bytes, "default1 4-4 +y", 84, 4, 0);
    player.IntiBianZou1234(1);
    // A meter of 6 is kept as 3 beats, so with 87 ticks a beat the bar is 3 * 87 = 261 ticks. The
    // "+y" in the other name is what switches bianhuaABCD on.
    player.PasureChord2(bytes, "default3 4-4", 87, 6, 1);
    EXPECT_TRUE(player.styleBytes[0]->bianhuaABCD);
    EXPECT_FALSE(player.styleBytes[1]->bianhuaABCD);
    EXPECT_EQ(player.styleBytes[1]->pai, 3);
    EXPECT_EQ(player.styleBytes[1]->paiziTickCount, 261);
    EXPECT_EQ(player.styleBytes[0]->bytes, bytes);

    // Re-timing from the kept bytes.
    player.IntiBianZou1234(0);
    // The new length of a beat applies to bar and events alike: 4 * 52 = 208 for the bar, and the
    // quarter note now ends at 52.
    player.Reload(0, 52);
    EXPECT_EQ(player.styleBytes[0]->paiziTickCount, 208);
    EXPECT_EQ(player.midiSequencers[0]->chordMidi.C.A[1].deltaTime, 52u);
}

TEST_F(StyleLoad, DownloadedStyleMeterComesFromTheFileName) {
    // The folder names another meter; only the file name counts.
    const std::string path = WriteStl("styles 4-4/slow waltz 6-8 +y.stl", BarsWithNotes(Range(4)));
    player.IntiBianZou1234(2);
    player.danqinBianzouI = 2;
    player.PasureChord(path, 84, 2);
    ASSERT_TRUE(player.styleBytes[2]);
    EXPECT_EQ(player.styleBytes[2]->pai, 3);
    EXPECT_EQ(player.styleBytes[2]->paiziTickCount, 252);
    EXPECT_TRUE(player.styleBytes[2]->bianhuaABCD);
    // The meter is the number before the dash in the last part of the path. A name without one
    // gives 0, and so does "0-4", so 0 means that no usable meter was found.
    EXPECT_EQ(BianZou1234::MeterFromPath("a 3-4/b 4-4.stl"), 4);
    EXPECT_EQ(BianZou1234::MeterFromPath("a 3-4/plain.stl"), 0);
    EXPECT_EQ(BianZou1234::MeterFromPath("x 0-4.stl"), 0);
}

TEST_F(StyleLoad, BadDownloadedStylesShowADialogAndChangeNothing) {
    // Three ways to be refused: a name length beyond the end of the file, a length whose top bit
    // is set and would be negative as a signed int, and a file name without a meter. The slot must
    // stay empty each time.
    const std::string tooLong = WriteStl("long 4-4.stl", BarsWithNotes({0}), 1000);
    const std::string topBit = WriteStl("top 4-4.stl", BarsWithNotes({0}), 0x80000003u);
    const std::string noMeter = WriteStl("nometer.stl", BarsWithNotes({0}));
    for (const auto& path : {tooLong, topBit, noMeter}) {
        SCOPED_TRACE(path);
        host.ClearLog();
        player.PasureChord(path, 84, 0);
        EXPECT_EQ(host.log("dialogMessage"), (std::vector<std::string>{"dialogMessage 加载出错！"}));
        EXPECT_FALSE(player.styleBytes[0]);
    }
    host.ClearLog();
    player.PasureChord((folder / "missing 4-4.stl").string(), 84, 0);
    EXPECT_EQ(host.log("dialogMessage"), (std::vector<std::string>{"dialogMessage 文件不存在，请重新下载！"}));
}

TEST_F(StyleLoad, SetYueqiSendsTheSetUpOfPartAOfC) {
    smf::Timeline t;
    // All set-up events lie at tick 0, on channels 4 and 9, next to a note that must not be sent.
    t.At(0, {0xFF, 0x03, 0x01, 'x'}).At(0, {0xC4, 5}).At(0, {0xB4, 91, 40}).At(0, {0xC9, 3}).At(0, {0xB9, 7, 90});
    t.At(0, {0x94, 60, 100}).At(0, {0xE4, 0, 64}).At(kPpq, {0x84, 60, 0});
    player.IntiBianZou1234(0);
    player.PasureChord2(smf::File(0, kPpq, {t.End()}), "s", 84, 4, 0);
    player.abcd = 2;
    host.ClearLog();
    player.SetYueqi();
    const auto midi = host.log("SendMidi");
    // 28 is 13 sound-off lines for channels 3 to 15, 13 pedal-up lines for the same channels, then
    // channel 4's controller and pitch bend. Channel 9's program and controller are not sent.
    ASSERT_EQ(midi.size(), 28u);
    EXPECT_EQ(midi.front(), "SendMidi 179 120 0");
    EXPECT_EQ(midi[13], "SendMidi 179 64 0");
    EXPECT_EQ(midi[26], "SendMidi 180 91 40");
    EXPECT_EQ(midi[27], "SendMidi 228 0 64");
    EXPECT_EQ(host.log("SetProgramSelect"), (std::vector<std::string>{"SetProgramSelect 4 0 5"}));
    EXPECT_EQ(player.abcd, 0);
}

TEST_F(StyleLoad, DrumFillStartsAtItsFirstNoteOn) {
    smf::Timeline t;
    // A bar of four quarter notes is 4 * 480 = 1920 ticks, so the note at 2200 lies beyond the
    // fill's single bar.
    t.At(0, {0xC9, 0}).At(240, {0x99, 36, 100}).At(300, {0x89, 36, 0}).At(480, {0x99, 38, 90});
    t.At(480, {0x93, 60, 90}).At(560, {0x89, 38, 0}).At(2200, {0x99, 49, 90});
    const Bytes fill = smf::File(0, 480, {t.End()});
    player.LoadDrum(fill, 84, 4, 1);
    std::vector<std::pair<std::uint32_t, int>> seen;
    for (const auto& e : player.midiDrum1) seen.push_back({e.deltaTime, e.parameter1});
    // Ticks 240, 300, 480, 560 of the file become 0, 60, 240, 320, at 84 ticks a quarter note;
    // the channel-3 note and the second bar are left out.
    const std::vector<std::pair<std::uint32_t, int>> expected = {{0, 127}, {0, 36}, {10, 36}, {42, 38}, {56, 38}};
    // Scaling drops the fraction: 60 * 84 / 480 = 10.5 becomes 10, while 240 gives 42 and 320
    // gives 56.
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(player.midiDrum.size(), player.midiDrum1.size());

    // Fill 2 leaves the next fill a copy of fill 1.
    player.LoadDrum(BarsWithNotes({0}), 84, 4, 2);
    EXPECT_EQ(player.midiDrum.size(), player.midiDrum1.size());

    // A fill that cannot be read is logged and keeps what it held.
    const auto before = player.midiDrum1.size();
    player.LoadDrum(Bytes{'x', 'y'}, 84, 4, 1);
    // Good bytes with a meter of 0 fail like unreadable ones, so two entries are logged in all.
    player.LoadDrum(fill, 84, 0, 1);
    EXPECT_EQ(player.midiDrum1.size(), before);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0], "Error Loading Midi:\nMidi Failed to Load!");
}

TEST_F(StyleLoad, ToUnsignedIntIsBounded) {
    const Bytes b{0x00, 0x00, 0x01, 0x02, 0xFF};
    // Four bytes are read from the offset, highest first: 00 00 01 02 is 258. From offset 2 the
    // read would need 6 bytes and there are 5, so it throws.
    EXPECT_EQ(BianZou1234::toUnsignedInt(b, 0, 4), 258);
    EXPECT_EQ(BianZou1234::toUnsignedInt(b, 1, 4), 0x0102FF);
    EXPECT_THROW(BianZou1234::toUnsignedInt(b, 2, 4), std::out_of_range);
}

}  // namespace
