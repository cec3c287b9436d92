// What all five OVE readers read alike, on generated scores: the tie of a note record, measure
// conditions that end early, and the empty byte array.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "score/live/GuitarOveParse.h"
#include "score/paged/OveParse2.h"
#include "score/paged/OveParse4.h"
#include "score/strip/OveParse.h"
#include "score/strip/OveParse3.h"
#include "tests/score/StripKit.h"

using namespace Overture;
using namespace stripkit;
using evo::ContainerSpec;

namespace {

// One measure on one line of one page, so the page readers read it as the strip readers do.
evo::Bytes OnePage(std::vector<evo::Bytes> track1, std::vector<evo::Bytes> condElements = {}) {
    evo::Score s = OneMeasure({}, std::move(track1));
    s.measures[0].condElements = std::move(condElements);
    evo::LayOutPages(s, evo::PageLayout{});
    return s.Build();
}

// A full-score reader's load: whether it succeeded, its note and tempo events.
struct Loaded {
    std::string reader;
    bool ok = false;
    std::string notes, tempos;
};

template <class Reader>
Loaded LoadWith(const char* name, const evo::Bytes& bytes) {
    Read<Reader> read(bytes);
    return {name, read.ok, Events(read.reader.midiEvList, kNotes), Events(read.reader.midiEvList, {255})};
}

std::vector<Loaded> FullScoreLoads(const evo::Bytes& bytes) {
    return {LoadWith<OveParse3>("OveParse3", bytes), LoadWith<OveParse>("OveParse", bytes),
            LoadWith<OveParse2>("OveParse2", bytes), LoadWith<OveParse4>("OveParse4", bytes)};
}

}  // namespace

// The high nibble of a note record's second byte: its low two bits are the tie, the upper two
// mark a glissando, whose note sounds like any other.
TEST(EveryReader, TheTieIsTheLowTwoBitsOfTheNoteRecordsHighNibble) {
    using TT = OveEnum::TieType;
    struct Case {
        int nibble;
        const char* events;  // of the full-score readers
        TT tie;              // the live reader's event
        bool liveNoteOff;    // the play-along list ends the note
    } cases[] = {
        {0, "144@0:60 128@460:60", TT::Tie_None, true},
        {1, "144@0:60 128@700:60", TT::Tie_Start, false},  // nothing continues it
        {2, "", TT::Tie_End, true},
        {3, "", TT::Tie_Continue, false},
        {4, "144@0:60 128@460:60", TT::Tie_None, true},
        {8, "144@0:60 128@460:60", TT::Tie_None, true},
        {5, "144@0:60 128@700:60", TT::Tie_Start, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("nibble " + std::to_string(k.nibble));
        ContainerSpec c = Quarter(60);
        c.notes[0].tie = k.nibble;
        const evo::Bytes bytes = OnePage({evo::Container(c)});
        for (const Loaded& l : FullScoreLoads(bytes)) {
            ASSERT_TRUE(l.ok) << l.reader;
            EXPECT_EQ(l.notes, k.events) << l.reader;
        }
        GuitarOveParse live;
        live.OveFile(bytes);
        ASSERT_EQ(live.LeftNoteOnList.size(), 1u);
        EXPECT_EQ(live.LeftNoteOnList[0].tie, k.tie);
        int offs = 0;
        for (const Midi& m : live.midis) offs += m.midi == 60 && !m.noteON;
        EXPECT_EQ(offs, k.liveNoteOff ? 1 : 0);
    }
}

// An element whose reads lie in its condition chunk but whose skip runs past the chunk's end ends
// that chunk's elements; a read past it, or a text reaching past it, fails the load.
TEST(EveryReader, AConditionElementSkippingPastItsChunkEndsTheChunk) {
    auto cut = [](evo::Bytes element, std::size_t keep) {
        element.resize(3 + keep);
        return element;
    };
    const evo::Bytes tempo = evo::CondTempo(240, 9000);
    evo::Bytes longText = evo::Element(29, evo::Bytes(48, 0));
    evo::Set16(longText, 3 + 41, 40);  // a text of 40 bytes, 5 of them present
    struct Case {
        const char* name;
        std::vector<evo::Bytes> elements;
        bool ok;
        const char* tempos;
    } cases[] = {
        {"a bar number of 10 of its 49 bytes", {tempo, cut(evo::CondBarNumber(56), 10)}, true, "255@240:81"},
        {"a tempo cut after its value", {cut(tempo, 15)}, true, "255@240:81"},
        {"a repeat cut after its code", {cut(evo::Element(49, evo::Bytes(45, 0)), 20)}, false, ""},
        {"a tempo cut inside its value", {cut(tempo, 14)}, false, ""},
        {"a text reaching past the chunk", {longText}, false, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const evo::Bytes bytes = OnePage({evo::Container(Quarter(60))}, k.elements);
        for (const Loaded& l : FullScoreLoads(bytes)) {
            EXPECT_EQ(l.ok, k.ok) << l.reader;
            if (k.ok) {
                EXPECT_EQ(l.tempos, k.tempos) << l.reader;
            }
        }
        GuitarOveParse live;
        if (k.ok) {
            EXPECT_NO_THROW(live.OveFile(bytes));
            EXPECT_EQ(Events(live.midiEvList, {81}), "81@240:90");
        } else {
            EXPECT_THROW(live.OveFile(bytes), OveError);
        }
    }
}

// A load that read nothing is refused by every reader, with a reason: reporting the empty byte
// array as a score read would call a failure a success.
TEST(EveryReader, TheEmptyByteArrayIsRefused) {
    const evo::Bytes empty;
    for (const Loaded& l : FullScoreLoads(empty)) EXPECT_FALSE(l.ok) << l.reader;
    Read<OveParse3> fingered(empty, true);
    EXPECT_FALSE(fingered.ok);
    EXPECT_FALSE(fingered.reader.lastError.empty());
    GuitarOveParse live;
    EXPECT_THROW(live.OveFile(empty), OveError);
}
