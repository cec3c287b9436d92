// Real OVE files: every version-4 file reads, its facts agree with the reference reading beside it,
// version-3 files and every cut inside a chunk are refused with OveError, and a cut between chunks
// reads the chunks present.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "score/GuitarOveParse.h"
#include "score/OveBytes.h"

using namespace Overture;
namespace fs = std::filesystem;

namespace {

fs::path FixtureDir() { return fs::path(VELTO_SOURCE_DIR) / "tests/score/fixtures/ove"; }

std::vector<std::uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)), {});
}

std::string ReadText(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

std::vector<fs::path> Version4Files() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(FixtureDir()))
        if (e.path().extension() == ".ove" && e.path().filename().string().rfind("[ove3]", 0) != 0)
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// ---- a tiny reader of the few XML facts needed ----

// Text between <tag> and </tag> at or after pos, or nullopt.
std::optional<std::string> Inner(const std::string& xml, const std::string& tag, std::size_t from = 0,
                                 std::size_t to = std::string::npos) {
    const std::size_t a = xml.find("<" + tag + ">", from);
    if (a == std::string::npos || (to != std::string::npos && a >= to)) return std::nullopt;
    const std::size_t b = xml.find("</" + tag + ">", a);
    if (b == std::string::npos) return std::nullopt;
    const std::size_t s = a + tag.size() + 2;
    return xml.substr(s, b - s);
}

struct RefNote {
    int onset;
    int pitch;
    bool operator<(const RefNote& o) const { return std::tie(onset, pitch) < std::tie(o.onset, o.pitch); }
    bool operator==(const RefNote& o) const { return onset == o.onset && pitch == o.pitch; }
};

struct RefMeasure {
    std::optional<std::pair<int, int>> time;
    std::optional<int> key;
    std::vector<int> tempos;  // beats per minute
};

struct RefScore {
    std::vector<RefMeasure> measures;
    std::vector<RefNote> notes;  // first staff
};

int DurationTicks(const std::string& type, int measureTicks) {
    static const std::map<std::string, int> ticks = {{"whole", 1920}, {"half", 960}, {"quarter", 480},
                                                     {"eighth", 240}, {"16th", 120}, {"32nd", 60}, {"64th", 30}};
    if (type == "measure") return measureTicks;
    auto it = ticks.find(type);
    return it == ticks.end() ? 0 : it->second;
}

RefScore ReadReference(const fs::path& p) {
    const std::string xml = ReadText(p);
    RefScore score;
    // The first staff holding measures.
    std::size_t staff = xml.find("<Staff id=\"1\">", xml.find("</Part>"));
    const std::size_t staffEnd = xml.find("</Staff>", staff);
    int measureStart = 0;
    int numerator = 4, denominator = 4;
    std::size_t pos = staff;
    for (;;) {
        const std::size_t m = xml.find("<Measure", pos);
        if (m == std::string::npos || m > staffEnd) break;
        const std::size_t mEnd = xml.find("</Measure>", m);
        RefMeasure meas;
        if (auto n = Inner(xml, "sigN", m, mEnd)) {
            numerator = std::stoi(*n);
            denominator = std::stoi(*Inner(xml, "sigD", m, mEnd));
            meas.time = std::make_pair(numerator, denominator);
        }
        if (auto k = Inner(xml, "accidental", m, mEnd)) meas.key = std::stoi(*k);
        for (std::size_t t = xml.find("<tempo>", m); t < mEnd; t = xml.find("<tempo>", t + 1))
            meas.tempos.push_back(static_cast<int>(std::lround(std::stod(*Inner(xml, "tempo", t)) * 60)));
        const int measureTicks = 1920 * numerator / denominator;
        // Voices: chords and rests one after another, with tuplets and dots.
        for (std::size_t v = xml.find("<voice>", m); v < mEnd; v = xml.find("<voice>", v + 1)) {
            const std::size_t vEnd = xml.find("</voice>", v);
            int at = measureStart;
            int tupletNormal = 1, tupletActual = 1;
            std::size_t q = v;
            for (;;) {
                const std::size_t c = xml.find("<Chord>", q), r = xml.find("<Rest>", q), tu = xml.find("<Tuplet", q),
                                  et = xml.find("<endTuplet/>", q);
                const std::size_t next = std::min({c, r, tu, et});
                if (next >= vEnd) break;
                if (next == tu) {
                    tupletNormal = std::stoi(*Inner(xml, "normalNotes", tu));
                    tupletActual = std::stoi(*Inner(xml, "actualNotes", tu));
                    q = xml.find("</Tuplet>", tu) + 1;
                    continue;
                }
                if (next == et) {
                    tupletNormal = tupletActual = 1;
                    q = et + 1;
                    continue;
                }
                const bool chord = next == c;
                const std::size_t end = xml.find(chord ? "</Chord>" : "</Rest>", next);
                int d = DurationTicks(*Inner(xml, "durationType", next, end), measureTicks);
                if (auto dots = Inner(xml, "dots", next, end)) d = d * 2 - (d >> std::stoi(*dots));
                d = d * tupletNormal / tupletActual;
                const bool grace = xml.find("<acciaccatura", next) < end || xml.find("<appoggiatura", next) < end ||
                                   xml.find("<grace", next) < end;
                if (chord)
                    for (std::size_t n = xml.find("<pitch>", next); n < end; n = xml.find("<pitch>", n + 1))
                        score.notes.push_back({at, std::stoi(*Inner(xml, "pitch", n))});
                if (!grace) at += d;
                q = end + 1;
            }
        }
        measureStart += measureTicks;
        score.measures.push_back(meas);
        pos = mEnd;
    }
    std::sort(score.notes.begin(), score.notes.end());
    return score;
}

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
        std::vector<std::size_t> cuts;
        OveChunkWalker walker{ByteView(bytes)};
        OveChunk chunk;
        while (walker.next(chunk)) {
            cuts.push_back(chunk.offset + 2);  // inside the tag
            if (chunk.framing != ChunkFraming::Bare) cuts.push_back(chunk.offset + 5);  // inside the size or count
            if (chunk.framing == ChunkFraming::Sized && chunk.body.size() > 0) {
                cuts.push_back(chunk.offset + 8 + chunk.body.size() / 2);  // inside the body
                cuts.push_back(chunk.offset + 8 + chunk.body.size() - 1);  // one byte short
            }
        }
        for (std::size_t cut : cuts) {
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
