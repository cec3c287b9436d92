// Real OVE files through both full-score strip readers, with a drawing hook that records its calls:
// every version-4 file loads and agrees with its reference reading; version-3 files and cut files
// are refused with a reason and leave the hand-off as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "score/OveData.h"
#include "score/format/OveBytes.h"
#include "score/strip/OveParse.h"
#include "score/strip/OveParse3.h"
#include "tests/score/FullScoreChecks.h"
#include "tests/score/OveReference.h"

using namespace Overture;
using namespace ovefixtures;

namespace {

using Bytes = std::vector<std::uint8_t>;

// One load with a drawing hook that counts its calls and checks it sees the published list.
template <class Reader>
struct Load {
    // The hook stored in `reader` captures `this`, so a Load has to stay at the address where it
    // was built for as long as the hook can run.
    Reader reader;
    int draws = 0;
    bool ok = false;

    explicit Load(const Bytes& bytes) {
        // The hook is set before OveFile2 because the load itself calls it. SameListAs asks for
        // the very same list, so an equal copy in the hand-off would not pass.
        reader.DrawMusic = [this](Reader& self) {
            ++draws;
            EXPECT_TRUE(OveData::midiEvList.SameListAs(self.midiEvList));
        };
        ok = reader.OveFile2(bytes);
    }
};

// The reader and the reference both record meter and key only where they change. Each side
// therefore carries a running value from measure to measure, and the running values are compared.
template <class Reader>
void ExpectAgreesWithReference(const fs::path& file) {
    Load<Reader> load(ReadBytes(file));
    // A failed ASSERT leaves this helper only. The calling test goes on with the next reader or
    // file.
    ASSERT_TRUE(load.ok) << load.reader.lastError;
    EXPECT_EQ(load.draws, 1);
    const auto& p = load.reader;
    const RefScore ref = ReadReference(file.string() + "-ref.mscx");
    ASSERT_EQ(p.measData.size(), ref.measures.size());
    std::pair<int, int> time{0, 0}, refTime{0, 0};
    int key = 0, refKey = 0, firstTempo = 0;
    for (std::size_t i = 0; i < ref.measures.size(); ++i) {
        SCOPED_TRACE("measure " + std::to_string(i));
        const Meas& m = p.measData[i];
        // The first measure has nothing before it to repeat, so it is exempt. Later a stored
        // numerator must differ from the running one: 4, 1000, 3 passes, while 4, 4 fails.
        if (i > 0 && m.numerator != 1000) {
            EXPECT_NE(m.numerator, time.first);  // 1000 marks an unchanged meter
        }
        if (m.numerator != 1000) time = {m.numerator, m.denominator};
        if (ref.measures[i].time) refTime = *ref.measures[i].time;
        EXPECT_EQ(time, refTime);
        // 10000 and 1000 leave the running key alone, and a key outside -10 to 10 counts as 0.
        // Stored keys 3, 1000, 11 thus give 3, 3, 0.
        if (m.key != 10000 && m.key != 1000) key = (m.key > 10 || m.key < -10) ? 0 : m.key;
        if (ref.measures[i].key) refKey = *ref.measures[i].key;
        EXPECT_EQ(key, refKey);
        // A tempo belongs to the measure whose half-open tick range holds it. With tickBegin 1920
        // and 1920 ticks, an event at 3839 counts here and one at 3840 goes to the next measure.
        std::vector<int> tempos;
        for (const MidEvent& e : p.midiEvList)
            if (e.eventType == 255 && e.vaule1 == 81 && e.startTime >= m.tickBegin &&
                e.startTime < m.tickBegin + m.measBarTickCount)
                tempos.push_back(e.vaule2);
        EXPECT_EQ(tempos, ref.measures[i].tempos);
        // Tempos of 0 are passed over, so `firstTempo` ends as the first nonzero tempo of the
        // whole score, or stays 0 if there is none.
        for (int bpm : ref.measures[i].tempos)
            if (firstTempo == 0) firstTempo = bpm;
    }
    // `measStart` is static and holds what the latest successful load published, so these checks
    // must follow the load above with no other load between.
    const MidEvent& start = OveData::measStart;
    EXPECT_EQ(start.eventType, 251);
    // The reference has to give a time signature in its first measure, because the optional is
    // dereferenced without a test.
    EXPECT_EQ(std::make_pair(start.vaule1, start.vaule2), *ref.measures[0].time);
    EXPECT_EQ(start.startTime, -1);
    EXPECT_EQ(start.track, firstTempo);
    // The comparison is strict, so events at the same tick count as sorted in whatever order they
    // stand.
    EXPECT_TRUE(std::is_sorted(p.midiEvList.begin(), p.midiEvList.end(),
                               [](const MidEvent& a, const MidEvent& b) { return a.startTime < b.startTime; }));
}

template <class Reader>
void ExpectNoteOnsAgree(const fs::path& file) {
    Load<Reader> load(ReadBytes(file));
    ASSERT_TRUE(load.ok) << load.reader.lastError;
    fullscore::ExpectNoteOnsAgree(load.reader.midiEvList, file);
}

// A previous score in the hand-off, to see that a failed load keeps it.
struct PreviousScore {
    // These initial values are only placeholders: the constructor overwrites all three once its
    // own load has published.
    SharedList<MidEvent> events = OveData::midiEvList;
    SharedList<Line> lines = OveData::lineData;
    MidEvent start = OveData::measStart;

    PreviousScore() {
        OveParse3 previous;
        // The constructor publishes a real score, so the later checks compare against a filled
        // hand-off even when this test runs first or alone.
        EXPECT_TRUE(previous.OveFile2(ReadBytes(FixtureDir() / "note.ove")));
        events = OveData::midiEvList;
        lines = OveData::lineData;
        start = OveData::measStart;
    }
    // The lists are compared by identity, so a failed load that put an equal list in their place
    // would be caught too. For the start event, the numerator and the first tempo stand for the
    // whole.
    void ExpectKept() const {
        EXPECT_TRUE(OveData::midiEvList.SameListAs(events));
        EXPECT_TRUE(OveData::lineData.SameListAs(lines));
        EXPECT_EQ(OveData::measStart.vaule1, start.vaule1);
        EXPECT_EQ(OveData::measStart.track, start.track);
    }
};

}  // namespace

TEST(StripFixtures, EveryVersion4FileLoadsAndAgreesWithItsReference) {
    const auto files = Version4Files();
    // Without a lower bound, an empty or misplaced fixture folder would let the loop below pass
    // without checking a file.
    ASSERT_GE(files.size(), 30u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        ExpectAgreesWithReference<OveParse3>(file);
        ExpectAgreesWithReference<OveParse>(file);
    }
}

TEST(StripFixtures, NoteOnsOfBothStavesAgreeWithTheReference) {
    for (const char* name : fullscore::kNoteOnFixtures) {
        SCOPED_TRACE(name);
        ExpectNoteOnsAgree<OveParse3>(FixtureDir() / name);
        ExpectNoteOnsAgree<OveParse>(FixtureDir() / name);
    }
}

TEST(StripFixtures, ArpeggioSpreadsTheChordUpwardsInPitchOrder) {
    Load<OveParse3> load(ReadBytes(FixtureDir() / "note-articulation-arpeggio.ove"));
    ASSERT_TRUE(load.ok) << load.reader.lastError;
    std::vector<MidEvent> ons;
    // The list is sorted by start tick, so `ons` comes out in sounding order and its first four
    // entries are the spread chord.
    for (const MidEvent& e : load.reader.midiEvList)
        if (e.eventType == 144) ons.push_back(e);
    ASSERT_GE(ons.size(), 4u);
    const int first = ons[0].startTime;
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // Neighbouring notes start 11 ticks apart, which puts the four at `first`, +11, +22 and
        // +33.
        EXPECT_EQ(ons[k].startTime, first + 11 * static_cast<int>(k));
        if (k > 0) {
            EXPECT_GT(ons[k].vaule1, ons[k - 1].vaule1);
        }
    }
    // Every note-off after its own note-on.
    for (const MidEvent& off : load.reader.midiEvList)
        if (off.eventType == 128)
            for (const MidEvent& on : ons)
                if (on.vaule1 == off.vaule1 && -off.endTime <= on.startTime && on.startTime <= -off.endTime + 40) {
                    // An on is paired with this off when the pitch is equal and it starts 0 to 40
                    // ticks after the negated `endTime`. An off with `endTime` -480 takes ons from
                    // 480 to 520, wide enough for the fourth note's 33 ticks of spread.
                    EXPECT_GT(off.startTime, on.startTime);
                }
}

TEST(StripFixtures, TiedNotesSoundOnceUntilTheChainEnds) {
    Load<OveParse3> load(ReadBytes(FixtureDir() / "tie.ove"));
    ASSERT_TRUE(load.ok) << load.reader.lastError;
    // Two tied chords: 62 and 65 from 480 tied to 960, 67 and 71 from 1680 tied to 1920. Each pitch
    // sounds once, until its continuation's end (960 + 432 - 20 and 1920 + 216 - 20).
    std::string ons, offs;
    for (const MidEvent& e : load.reader.midiEvList) {
        const std::string item = std::to_string(e.vaule1) + "@" + std::to_string(e.startTime) + " ";
        if (e.eventType == 144) ons += item;
        if (e.eventType == 128) offs += item;
    }
    // Comparing the whole string also proves that nothing else sounds: a second note-on at 960 or
    // 1920 for a continuation would appear as an extra item.
    EXPECT_EQ(ons, "62@480 65@480 67@1680 71@1680 ");
    EXPECT_EQ(offs, "62@1372 65@1372 67@2116 71@2116 ");
}

TEST(StripFixtures, LyricLineOfTheScreen) {
    Load<OveParse3> load(ReadBytes(FixtureDir() / "lyric.ove"));
    ASSERT_TRUE(load.ok) << load.reader.lastError;
    // The size is asserted first because the next lines index element 0. The one lyric holds the
    // joined text, while its `lineLyric` keeps two entries.
    ASSERT_EQ(OveData::trueLyric.size(), 1u);
    EXPECT_EQ(OveData::trueLyric[0].lyric, "sss词");
    EXPECT_EQ(OveData::trueLyric[0].lineLyric.size(), 2u);
}

TEST(StripFixtures, Version3FilesAreRefusedWithAReasonAndTheHandOffKept) {
    // This must stand before the loop, since building it loads a score and replaces the hand-off.
    const PreviousScore previous;
    for (const char* name : {"[ove3].Untitled.ove", "[ove3].bdat - harmony.ove"}) {
        SCOPED_TRACE(name);
        Load<OveParse3> numbered(ReadBytes(FixtureDir() / name));
        EXPECT_FALSE(numbered.ok);
        EXPECT_FALSE(numbered.reader.lastError.empty());
        EXPECT_EQ(numbered.draws, 0);
        Load<OveParse> staff(ReadBytes(FixtureDir() / name));
        EXPECT_FALSE(staff.ok);
        // The check comes after both loads, so a change made by either reader's refused load shows
        // up here.
        previous.ExpectKept();
    }
}

TEST(StripFixtures, CutFilesAreRefusedUntilTheLastMeasureData) {
    for (const fs::path& file : Version4Files()) {
        SCOPED_TRACE(file.filename().string());
        fullscore::ExpectCutsRefusedUntilTheLastMeasureData(
            ReadBytes(file),
            [](const Bytes& bytes) {
                // Each call builds a new reader, so nothing read from one cut can carry over into
                // the next.
                Load<OveParse3> load(bytes);
                return fullscore::LoadResult{load.ok, load.reader.lastError, fullscore::Describe(load.reader.midiEvList)};
            },
            OveData::midiEvList);
    }
}
