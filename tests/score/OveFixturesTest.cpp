// Real OVE files: every version-4 file reads, its facts agree with the reference reading beside it,
// version-3 files and every cut inside a chunk are refused with OveError, and a cut between chunks
// reads the chunks present.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "score/format/OveBytes.h"
#include "score/live/GuitarOveParse.h"
#include "tests/score/OveReference.h"

using namespace Overture;
using namespace ovefixtures;

namespace {

GuitarOveParse Read(const std::vector<std::uint8_t>& bytes) {
    GuitarOveParse p;
    p.Chushihua();
    p.loadStream(bytes);
    return p;
}

}  // namespace

TEST(OveFixtures, EveryVersion4FileReadsAndAgreesWithItsReference) {
    const auto files = Version4Files();
    ASSERT_GE(files.size(), 30u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const auto bytes = ReadBytes(file);
        GuitarOveParse p;
        ASSERT_NO_THROW(p = Read(bytes));
        EXPECT_EQ(p.version, 4);
        const RefScore ref = ReadReference(file.string() + "-ref.mscx");

        ASSERT_EQ(p.measData.size(), ref.measures.size());
        int key = 0;
        int refKey = 0;
        std::pair<int, int> time{0, 0}, refTime{0, 0};
        for (std::size_t i = 0; i < ref.measures.size(); ++i) {
            SCOPED_TRACE("measure " + std::to_string(i));
            const Meas& m = p.measData[i];
            if (m.numerator != 1000) time = {m.numerator, m.denominator};
            if (ref.measures[i].time) refTime = *ref.measures[i].time;
            EXPECT_EQ(time, refTime);
            if (m.key != 10000 && m.key != 1000) key = (m.key > 10 || m.key < -10) ? 0 : m.key;
            if (ref.measures[i].key) refKey = *ref.measures[i].key;
            EXPECT_EQ(key, refKey);
            // Tempo elements of the measure, in beats per minute.
            std::vector<int> tempos;
            for (const MidEvent& e : p.midiEvList)
                if (e.eventType == 81 && e.startTime >= m.tickBegin && e.startTime < m.tickBegin + m.measBarTickCount)
                    tempos.push_back(e.vaule1);
            EXPECT_EQ(tempos, ref.measures[i].tempos);
        }
    }
}

TEST(OveFixtures, NotePitchesAndOnsetsAgreeWithTheReference) {
    for (const char* name : {"note.ove", "note-scale-c.ove", "note-dot.ove", "note-accidental.ove", "clef-2.ove",
                             "key.ove", "harmony 2.ove", "slur.ove", "tuplet 2.ove"}) {
        SCOPED_TRACE(name);
        const GuitarOveParse p = Read(ReadBytes(FixtureDir() / name));
        std::vector<RefNote> ours;
        for (const MidEvent& e : p.RightNoteOnList)
            if (e.eventType == 144) ours.push_back({e.startTime, e.vaule1});
        std::sort(ours.begin(), ours.end());
        const RefScore ref = ReadReference((FixtureDir() / name).string() + "-ref.mscx");
        ASSERT_FALSE(ref.notes.empty());
        // Event starts carry the file's small playback offsets on top of the notated onset.
        ASSERT_EQ(ours.size(), ref.notes.size());
        for (std::size_t i = 0; i < ours.size(); ++i) {
            SCOPED_TRACE("note " + std::to_string(i));
            EXPECT_EQ(ours[i].pitch, ref.notes[i].pitch);
            EXPECT_NEAR(ours[i].onset, ref.notes[i].onset, 30);
        }
    }
}

TEST(OveFixtures, Version3FilesAreRefused) {
    for (const char* name : {"[ove3].Untitled.ove", "[ove3].bdat - harmony.ove"}) {
        SCOPED_TRACE(name);
        const auto bytes = ReadBytes(FixtureDir() / name);
        GuitarOveParse p;
        EXPECT_THROW(p.OveFile(bytes), OveError);
    }
}

TEST(OveFixtures, ConversionOfRealFilesEndsWithTheTwoMarkers) {
    for (const fs::path& file : Version4Files()) {
        SCOPED_TRACE(file.filename().string());
        GuitarOveParse p;
        const auto bytes = ReadBytes(file);
        if (file.filename() == "cond - time 24.ove") {
            // Two empty bars: no entry to play along.
            EXPECT_THROW(p.OveFile(bytes), OveError);
            continue;
        }
        ASSERT_NO_THROW(p.OveFile(bytes));
        ASSERT_GE(p.midis.size(), 2u);
        EXPECT_EQ(p.midis[p.midis.size() - 2].midi, 0);
        EXPECT_EQ(p.midis.back().midi, -1);
        EXPECT_TRUE(std::is_sorted(p.midis.begin(), p.midis.end() - 2,
                                   [](const Midi& a, const Midi& b) { return a.starTime < b.starTime; }));
    }
}

// Cutting a file anywhere inside a chunk, or just after its tag or size, is a clean error.
TEST(OveFixtures, TruncationAtEveryChunkBoundaryIsACleanError) {
    for (const fs::path& file : Version4Files()) {
        SCOPED_TRACE(file.filename().string());
        const auto bytes = ReadBytes(file);
        const Cuts cuts = CutsOf(bytes);
        for (std::size_t cut : cuts.inside) {
            if (cut >= bytes.size()) continue;
            SCOPED_TRACE("cut at " + std::to_string(cut));
            const std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
            GuitarOveParse p;
            EXPECT_THROW(p.OveFile(part), OveError);
        }
    }
}

namespace {

// A note-on of a play-along list with the bar it belongs to.
std::string NoteOn(const Midi& m) {
    return std::string(m.guitar ? "key " : "note ") + std::to_string(m.midi) + " at " + std::to_string(m.starTime) + "-" +
           std::to_string(m.endTime) + " bar " + std::to_string(m.xiaojiehao);
}

}  // namespace

// Cut exactly at a chunk boundary: before the first measure data is complete the prefix is refused
// cleanly; from there on it reads, with the measures of the whole file and the notes of the measure
// data present (track 0 first, measure by measure, then track 1).
TEST(OveFixtures, TruncationAtAChunkBoundaryReadsTheChunksPresent) {
    int reads = 0, refusals = 0;
    for (const fs::path& file : Version4Files()) {
        SCOPED_TRACE(file.filename().string());
        const auto bytes = ReadBytes(file);
        GuitarOveParse whole;
        const bool wholeReads = [&] {
            try {
                whole.OveFile(bytes);
                return true;
            } catch (const OveError&) {
                return false;
            }
        }();
        const int measures = static_cast<int>(whole.measData.size());

        OveChunkWalker walker{ByteView(bytes)};
        OveChunk chunk;
        int bdat = 0;  // measure data chunks present before the cut
        while (walker.next(chunk)) {
            if (chunk.tag == "BDAT") ++bdat;
            if (walker.pos() >= bytes.size()) break;
            SCOPED_TRACE("cut at " + std::to_string(walker.pos()) + " after " + chunk.tag);
            const std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(walker.pos()));
            GuitarOveParse p;
            if (bdat == 0) {
                EXPECT_THROW(p.OveFile(part), OveError);
                ++refusals;
                continue;
            }
            // The notes of the measures whose data is present, as the whole file reads them.
            const int track0 = std::min(bdat, measures);
            const int track1 = std::max(0, bdat - measures);
            std::vector<std::string> expected;
            if (wholeReads)
                for (const Midi& m : whole.midis)
                    if (m.noteON && m.midi > 0 && m.xiaojiehao < (m.guitar ? track0 : track1)) expected.push_back(NoteOn(m));
            try {
                p.OveFile(part);
                ++reads;
            } catch (const OveError& e) {
                ++refusals;
                EXPECT_TRUE(expected.empty()) << "refused: " << e.what();
                continue;
            }
            EXPECT_EQ(static_cast<int>(p.measData.size()), measures);
            std::vector<std::string> read;
            for (const Midi& m : p.midis)
                if (m.noteON && m.midi > 0) read.push_back(NoteOn(m));
            EXPECT_EQ(read, expected);
        }
    }
    EXPECT_GT(reads, 0);
    EXPECT_GT(refusals, 0);
}
