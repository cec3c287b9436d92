/*
 * Loads the bundled style and drum-fill resources, lets a player parse them, and checks the event
 * lists that come out. The meter table drives both tests: one walks the chord types and parts of
 * each style, the other walks the two fills of each meter. The fixture points the global resource
 * roots at the built assets before a test and clears them afterwards. Pitched notes are judged
 * against the interval table, which works because the parsed chords have C as their root.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/Texture.h"
#include "keyboard/BianZou1234.h"

namespace {

using MCE = MidiHelper::MidiChannelEvent;

// Position matters in both lists: a style's index is the slot it is loaded into, and a fill's
// index plus one is the number given to LoadDrum.
struct Meter {
    int paizi;
    std::vector<std::string> styles, fills;
};

// A "+y" in a name is not decoration: the style test expects bianhuaABCD to be set exactly for
// those names. "default3 4-4" lacks it, so the 4-4 row covers both outcomes.
const std::vector<Meter> kMeters = {
    {4, {"default1 4-4 +y", "default2 4-4 +y", "default3 4-4", "default4 4-4 +y"}, {"defaultdrum1 4-4", "defaultdrum2 4-4"}},
    {3, {"default1 3-4", "default2 3-4", "default3 3-4", "default4 3-4"}, {"defaultdrum1 3-4", "defaultdrum2 3-4"}},
    {6, {"default1 6-8", "default2 6-8", "default3 6-8", "default4 6-8"}, {"defaultdrum1 6-8", "defaultdrum2 6-8"}},
};

// Pitch classes of the 36 chord types on C.
const std::vector<std::vector<int>> kIntervals = {
    {0, 4, 7},       {0, 4, 8},       {0, 2, 4, 7},       {0, 4, 7, 9},       {0, 3, 7},          {0, 3, 6},
    {0, 2, 3, 7},    {0, 3, 7, 9},    {0, 4, 7},          {0, 5, 7},          {0, 2, 7},          {0, 5, 7, 9},
    {0, 4, 7, 10},   {0, 4, 8, 10},   {0, 4, 6, 10},      {0, 1, 4, 7, 10},   {0, 3, 7, 10},      {0, 3, 6, 9},
    {0, 3, 6, 10},   {0, 3, 4, 7, 10}, {0, 4, 7, 11},     {0, 5, 7, 10},      {0, 3, 7, 11},      {0, 2, 7},
    {0, 2, 4, 7, 10}, {0, 2, 4, 7, 8, 10}, {0, 2, 4, 6, 7, 10}, {0, 2, 4, 7, 9, 10}, {0, 2, 3, 7, 10}, {0, 2, 4, 7, 9},
    {0, 2, 3, 7, 9}, {0, 2, 3, 7, 9, 10}, {0, 2, 4, 7, 11}, {0, 2, 4, 5, 7, 10}, {0, 2, 3, 5, 7, 10}, {0, 2, 4, 7, 9, 11},
};

class BuiltInStyles : public ::testing::Test {
protected:
    void SetUp() override {
        // The roots are static and outlive a test, so leftovers are dropped first and a name can
        // only resolve inside the built assets.
        engine::Resources::ClearRoots();
        engine::Resources::AddRoot(VELTO_BINARY_DIR "/assets");
    }
    void TearDown() override { engine::Resources::ClearRoots(); }
};

// A missing resource is recorded as a non-fatal failure and yields an empty vector, so the caller
// carries on with no bytes.
std::vector<std::uint8_t> Resource(const std::string& name) {
    auto bytes = engine::Resources::Load("style/" + name);
    if (!bytes) ADD_FAILURE() << "no resource style/" << name;
    return bytes.value_or(std::vector<std::uint8_t>{});
}

// The channel field holds the whole status byte: 0x99 is a note-on on channel 9 and passes, while
// 0xC3 is a program change and does not.
bool IsNote(const MidiEvent& e) { return e.channel >= 0x80 && e.channel <= 0x9F; }

TEST_F(BuiltInStyles, EveryStyleFillsAllPartsOnAllowedChannels) {
    const int onePaiTick = 84;
    for (const Meter& m : kMeters) {
        BianZou1234 player;
        std::vector<std::string> signatures;
        for (int slot = 0; slot < 4; ++slot) {
            const std::string& name = m.styles[slot];
            SCOPED_TRACE(name);
            player.IntiBianZou1234(slot);
            player.PasureChord2(Resource(name), name, onePaiTick, m.paizi, slot);
            // Read only after the parse, this is the upper limit for event ticks below; deltaTime
            // is treated as a position from the start of the bar.
            const int bar = player.styleBytes[slot]->paiziTickCount;
            EXPECT_EQ(player.styleBytes[slot]->bianhuaABCD, name.find("+y") != std::string::npos);
            auto& chords = player.midiSequencers[slot]->chordMidi;
            std::string signature;
            for (int c = 0; c < 36; ++c) {
                std::set<std::string> partShapes;
                for (int p = 0; p < 4; ++p) {
                    const auto& part = chords.Type(c).Part(p);
                    ASSERT_FALSE(part.empty()) << "type " << c << " part " << p;
                    // Counts each channel and key up on a note-on and down on a note-off. A note
                    // left on ends at 1 and a surplus note-off at -1, so both fail the zero check.
                    std::map<std::pair<int, int>, int> sounding;
                    std::string shape;
                    // 128 is one above the highest MIDI key, so it still stands there if channel 3
                    // had no note-on.
                    int lowestBass = 128;
                    for (const MidiEvent& e : part) {
                        if (e.channel < 0x80) continue;
                        const int ch = e.channel & 0x0F;
                        EXPECT_GE(ch, 3) << "channel 0 to 2 belong to the keys";
                        EXPECT_LT(static_cast<int>(e.deltaTime), bar) << "inside its bar";
                        if (!IsNote(e)) continue;
                        const bool on = e.midiChannelEvent == MCE::Note_On;
                        sounding[{ch, e.parameter1}] += on ? 1 : -1;
                        if (!on) continue;
                        // Spells a note-on as channel:tick:key, so key 36 on channel 3 at tick 0
                        // adds "3:0:36 ". Two parts compare equal only if these strings match in
                        // full.
                        shape += std::to_string(ch) + ":" + std::to_string(e.deltaTime) + ":" + std::to_string(e.parameter1) + " ";
                        if (ch == 9) continue;
                        // Pitched notes come from the chord's own tones.
                        const auto& iv = kIntervals[c];
                        // The remainder by 12 drops the octave: key 64 gives 4, the major third of
                        // C, which type 0 allows and type 4 does not.
                        EXPECT_NE(std::find(iv.begin(), iv.end(), e.parameter1 % 12), iv.end())
                            << "type " << c << " key " << int(e.parameter1);
                        if (ch == 3) lowestBass = std::min<int>(lowestBass, e.parameter1);
                    }
                    for (const auto& [key, n] : sounding) EXPECT_EQ(n, 0) << "every note ends in its bar";
                    // The bass sounds the root at the bottom or, in an alternating bar, the fifth.
                    ASSERT_LT(lowestBass, 128);
                    // 0 is the root; 6, 7 and 8 are the diminished, perfect and augmented fifths.
                    // A lowest key of 43 gives 7 and passes.
                    EXPECT_TRUE(lowestBass % 12 == 0 || lowestBass % 12 == 6 || lowestBass % 12 == 7 || lowestBass % 12 == 8);
                    partShapes.insert(shape);
                    // Chord type 0 alone stands for the style when the four slots are compared,
                    // with a bar sign closing each part.
                    if (c == 0) signature += shape + "|";
                }
                EXPECT_EQ(partShapes.size(), 4u) << "parts A to D differ";
            }
            signatures.push_back(signature);

            // Set-up in part A of C: a program change, volume and reverb for every pitched channel.
            std::set<int> programs, volumes, reverbs, pitched;
            for (const MidiEvent& e : chords.C.A) {
                const int ch = e.channel & 0x0F;
                if ((e.channel & 0xF0) == 0xC0) programs.insert(ch);
                if ((e.channel & 0xF0) == 0xB0 && e.parameter1 == 7) volumes.insert(ch);
                if ((e.channel & 0xF0) == 0xB0 && e.parameter1 == 91) reverbs.insert(ch);
                if (e.midiChannelEvent == MCE::Note_On && ch != 9) pitched.insert(ch);
            }
            for (int ch : pitched) {
                EXPECT_TRUE(programs.count(ch)) << ch;
                EXPECT_TRUE(volumes.count(ch)) << ch;
                EXPECT_TRUE(reverbs.count(ch)) << ch;
            }
            // The set-up comes first in the bar.
            ASSERT_FALSE(chords.C.A.empty());
            EXPECT_EQ(chords.C.A.front().deltaTime, 0u);
        }
        // std::unique removes only neighbouring duplicates, so equal signatures have to be sorted
        // next to each other first.
        std::sort(signatures.begin(), signatures.end());
        EXPECT_EQ(std::unique(signatures.begin(), signatures.end()), signatures.end()) << "four different variations";
    }
}

TEST_F(BuiltInStyles, FillsAreOneBarOfDrumsFromTickZero) {
    for (const Meter& m : kMeters) {
        BianZou1234 player;
        for (int n = 1; n <= 2; ++n) {
            SCOPED_TRACE(m.fills[n - 1]);
            player.LoadDrum(Resource(m.fills[n - 1]), 84, m.paizi, n);
            const auto& fill = n == 1 ? player.midiDrum1 : player.midiDrum2;
            // Fatal on purpose, because front() and back() below need a fill that is not empty.
            ASSERT_GE(fill.size(), 8u);
            EXPECT_EQ(fill.front().deltaTime, 0u);
            // A 6-8 bar lasts three quarter notes, so it has 3 * 84 = 252 ticks like a 3-4 bar;
            // 4-4 has 336.
            const int bar = (m.paizi == 6 ? 3 : m.paizi) * 84;
            for (const auto& e : fill) {
                EXPECT_EQ(e.channel & 0x0F, 9);
                EXPECT_LT(static_cast<int>(e.deltaTime), bar);
            }
            // The fill runs into the last beat of the bar.
            EXPECT_GE(static_cast<int>(fill.back().deltaTime), bar - 84);
        }
        EXPECT_FALSE(player.midiDrum.empty());
    }
}

}  // namespace
