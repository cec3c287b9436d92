// Real OVE files through both page readers with pages 1000 pixels wide: every version-4 file loads
// with the pages, lines and staves the file holds and agrees with its reference reading; version-3
// files and cut files are refused with a reason and leave the hand-off as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/ScenePublicVar.h"
#include "score/OveData.h"
#include "score/format/OveBytes.h"
#include "score/paged/OveParse2.h"
#include "score/paged/OveParse4.h"
#include "tests/score/FullScoreChecks.h"
#include "tests/score/OveReference.h"

using namespace Overture;
using namespace ovefixtures;

namespace {

using Bytes = std::vector<std::uint8_t>;

template <class Reader>
struct Load {
    Reader reader;
    int draws = 0;
    bool ok = false;

    explicit Load(const Bytes& bytes) {
        ScenePublicVar::widthByMe = 1000;
        reader.DrawMusic = [this](Reader& self) {
            ++draws;
            EXPECT_TRUE(OveData::pageData.SameListAs(self.pageData));
            EXPECT_TRUE(OveData::myStaff.SameListAs(self.myStaff));
        };
        ok = reader.OveFile2(bytes);
    }
};

// What the file says of its pages and lines, read straight from its chunks.
struct FileLayout {
    std::vector<int> linesOfPage;
    struct LineFacts {
        int bars = 0, staffCount = 0, stafChunks = 0;
    };
    std::vector<LineFacts> lines;
    // Per BDAT chunk in file order: the bar counts of the underlines its containers need in numbered
    // notation (an unbeamed eighth or shorter, note or rest), and whether it holds any container.
    std::vector<std::vector<int>> underlines;
    std::vector<bool> hasContainer;
};

FileLayout LayoutOf(const Bytes& bytes) {
    FileLayout f;
    OveChunkWalker walker{ByteView(bytes)};
    OveChunk chunk;
    while (walker.next(chunk)) {
        if (chunk.tag == "PAGE") f.linesOfPage.push_back(chunk.body.u16(2));
        if (chunk.tag == "LINE") f.lines.push_back({chunk.body.u16(4), chunk.body.u16(6), 0});
        if (chunk.tag == "STAF") ++f.lines.back().stafChunks;
        if (chunk.tag != "BDAT") continue;
        std::vector<int> bars;
        bool container = false;
        OveElementWalker elements(chunk.body, 2);
        OveElement e;
        while (elements.next(e)) {
            if (e.type != 112 && e.type != 128 && e.type != 144) continue;
            container = true;
            const int type = e.body.u8(12) & 0x0F;
            const bool beamed = (e.body.u8(11) & 0x10) != 0;
            if (type >= 4 && !beamed) bars.push_back(type >= 5 && type <= 9 ? type - 3 : 1);
        }
        std::sort(bars.begin(), bars.end());
        f.underlines.push_back(bars);
        f.hasContainer.push_back(container);
    }
    return f;
}

// Each measure of the score in reading order, with its page and line.
struct Place {
    int page, line, measure;
};
std::vector<Place> MeasuresOf(const PagedReader& r) {
    std::vector<Place> out;
    for (std::size_t p = 0; p < r.pageData.size(); ++p)
        for (std::size_t l = 0; l < r.pageData[p].line.size(); ++l)
            for (std::size_t m = 0; m < r.pageData[p].line[l].meas.size(); ++m)
                out.push_back({static_cast<int>(p), static_cast<int>(l), static_cast<int>(m)});
    return out;
}
const Meas& MeasOf(const PagedReader& r, const Place& at) {
    return r.pageData[static_cast<std::size_t>(at.page)].line[static_cast<std::size_t>(at.line)].meas[static_cast<std::size_t>(at.measure)];
}
int CentreOf(const PagedReader& r, const Place& at, int track) {
    return r.pageData[static_cast<std::size_t>(at.page)].line[static_cast<std::size_t>(at.line)].staff[static_cast<std::size_t>(track)].centerOffsetY;
}

// The value a 1000 marker leaves: unchanged keys and times carry theirs + 1000.
int Unmarked(int v) { return v >= 900 ? v - 1000 : v; }

template <class Reader>
void ExpectFileLayoutAndReference(const fs::path& file) {
    const Bytes bytes = ReadBytes(file);
    Load<Reader> load(bytes);
    ASSERT_TRUE(load.ok) << load.reader.lastError;
    EXPECT_EQ(load.draws, 1);
    const PagedReader& r = load.reader;
    const FileLayout facts = LayoutOf(bytes);

    ASSERT_EQ(r.pageData.size(), facts.linesOfPage.size());
    std::size_t flat = 0;
    for (std::size_t p = 0; p < r.pageData.size(); ++p) {
        const Page& page = r.pageData[p];
        EXPECT_EQ(page.pageWidth, 1000);
        ASSERT_EQ(page.line.size(), static_cast<std::size_t>(facts.linesOfPage[p]));
        for (std::size_t l = 0; l < page.line.size(); ++l, ++flat) {
            SCOPED_TRACE("page " + std::to_string(p) + " line " + std::to_string(l));
            const Line& line = page.line[l];
            ASSERT_LT(flat, facts.lines.size());
            EXPECT_EQ(line.barCount, facts.lines[flat].bars);
            EXPECT_EQ(static_cast<int>(line.meas.size()), facts.lines[flat].bars);
            EXPECT_EQ(line.staffCount, facts.lines[flat].staffCount);
            EXPECT_EQ(line.staffCount, facts.lines[flat].stafChunks);
            ASSERT_EQ(line.staff.size(), 2u);  // two staves whatever the file holds
            // Staves keep 130 between them and 150 to the line above.
            if (line.staffCount > 1) {
                EXPECT_LE(line.staff[1].centerOffsetY, line.staff[0].centerOffsetY - 130);
            }
            if (l > 0) {
                const Line& above = page.line[l - 1];
                EXPECT_LE(line.staff[0].centerOffsetY, above.staff[above.staffCount > 1 ? 1 : 0].centerOffsetY - 150);
            }
            // The measures fill the line one after another.
            for (std::size_t m = 1; m < line.meas.size(); ++m)
                EXPECT_FLOAT_EQ(line.meas[m].measStartX, line.meas[m - 1].measStartX + line.meas[m - 1].measLength);
        }
    }
    EXPECT_EQ(flat, facts.lines.size());

    const RefScore ref = ReadReference(file.string() + "-ref.mscx");
    const std::vector<Place> places = MeasuresOf(r);
    ASSERT_EQ(places.size(), ref.measures.size());
    std::pair<int, int> time{0, 0}, refTime{0, 0};
    int key = r.trakHead.at(0).key, refKey = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE("measure " + std::to_string(i));
        const Meas& m = MeasOf(r, places[i]);
        // The first time signature is marked unchanged, and a plain one is a change.
        if (i == 0) {
            EXPECT_GE(m.numerator, 1000);
        } else if (m.numerator < 1000) {
            EXPECT_NE(m.numerator, time.first);
        }
        time = {Unmarked(m.numerator), Unmarked(m.denominator)};
        if (ref.measures[i].time) refTime = *ref.measures[i].time;
        EXPECT_EQ(time, refTime);
        if (m.key != 10000) key = (m.key > 10 && m.key < 900) || m.key < -10 ? 0 : Unmarked(m.key);
        if (ref.measures[i].key) refKey = *ref.measures[i].key;
        EXPECT_EQ(key, refKey);
    }
    EXPECT_TRUE(std::is_sorted(r.midiEvList.begin(), r.midiEvList.end(),
                               [](const MidEvent& a, const MidEvent& b) { return a.startTime < b.startTime; }));
}

template <class Reader>
fullscore::LoadResult LoadOf(const Bytes& bytes) {
    Load<Reader> load(bytes);
    return {load.ok, load.reader.lastError, fullscore::Describe(load.reader.midiEvList)};
}

}  // namespace

TEST(PagedFixtures, EveryVersion4FileLoadsWithTheFilesPagesAndAgreesWithItsReference) {
    const auto files = Version4Files();
    ASSERT_GE(files.size(), 30u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        ExpectFileLayoutAndReference<OveParse2>(file);
        ExpectFileLayoutAndReference<OveParse4>(file);
    }
}

TEST(PagedFixtures, NoteOnsOfBothStavesAgreeWithTheReference) {
    for (const char* name : fullscore::kNoteOnFixtures) {
        SCOPED_TRACE(name);
        const Bytes bytes = ReadBytes(FixtureDir() / name);
        Load<OveParse2> staff(bytes);
        ASSERT_TRUE(staff.ok) << staff.reader.lastError;
        fullscore::ExpectNoteOnsAgree(staff.reader.midiEvList, FixtureDir() / name);
        Load<OveParse4> numbered(bytes);
        ASSERT_TRUE(numbered.ok) << numbered.reader.lastError;
        fullscore::ExpectNoteOnsAgree(numbered.reader.midiEvList, FixtureDir() / name);
    }
}

// key.ove: one staff on three lines of a page 2880 x 3728 units, tops at 432, 760 and 1088: at 1000
// pixels wide the page is 1294 high and the staves stand at 1144, then 150 below each other.
TEST(PagedFixtures, KeyOveStavesAndMeasuresOnItsPage) {
    Load<OveParse2> load(ReadBytes(FixtureDir() / "key.ove"));
    ASSERT_TRUE(load.ok) << load.reader.lastError;
    const auto& page = load.reader.pageData.at(0);
    EXPECT_EQ(page.pageHeight, 1294);
    ASSERT_EQ(page.line.size(), 3u);
    const int centres[] = {1144, 994, 844};
    for (std::size_t l = 0; l < 3; ++l) {
        SCOPED_TRACE("line " + std::to_string(l));
        const Line& line = page.line[l];
        EXPECT_EQ(line.staff[0].centerOffsetY, centres[l]);
        // The usable width, less the key of the line's staff and 60 (and 30 on the first line),
        // shared out by bar length.
        const float keyWidth = 9.0f * static_cast<float>(std::abs(line.staff[0].key));
        const float first = l == 0 ? 30.0f : 0.0f;
        const float available = static_cast<float>(line.lineLenghtRead) - keyWidth - 60.0f - first;
        ASSERT_FALSE(line.meas.empty());
        EXPECT_FLOAT_EQ(line.meas[0].measStartX, line.leftXoffset + 25.0f + keyWidth + 60.0f + first);
        for (const Meas& m : line.meas)
            EXPECT_FLOAT_EQ(m.measLength, available * static_cast<float>(m.measBarLength) / line.lineMeasLenghtCount);
    }
    // The first line by hand: 288 units in from the left, so 100 pixels; 850 usable, one sharp.
    EXPECT_EQ(page.line[0].lineLenghtRead, 850);
    EXPECT_FLOAT_EQ(page.line[0].meas[0].measStartX, 224.0f);
    EXPECT_FLOAT_EQ(page.line[0].meas[0].measLength, 751.0f / 4.0f);
}

// OveParse2 shows a whole rest in each measure whose track has no container; OveParse4 shows
// nothing there, stacks every chord 40 apart from its staff's middle line, underlines the unbeamed
// eighths and shorter and merges voices that start together, losing no note.
TEST(PagedFixtures, WholeRestsChordStacksUnderlinesAndMergedVoices) {
    int wholeRests = 0, underlined = 0, merged = 0;
    for (const fs::path& file : Version4Files()) {
        SCOPED_TRACE(file.filename().string());
        const Bytes bytes = ReadBytes(file);
        Load<OveParse2> staff(bytes);
        Load<OveParse4> numbered(bytes);
        ASSERT_TRUE(staff.ok && numbered.ok);
        const FileLayout facts = LayoutOf(bytes);
        const std::vector<Place> places = MeasuresOf(staff.reader);
        ASSERT_FALSE(places.empty());
        for (std::size_t i = 0; i < facts.hasContainer.size(); ++i) {
            const int track = static_cast<int>(i / places.size());
            if (track > 1) continue;
            const Place at = places[i % places.size()];
            SCOPED_TRACE("measure data " + std::to_string(i));
            const MeasBdatData& s = MeasOf(staff.reader, at).measBdatData[static_cast<std::size_t>(track)];
            const MeasBdatData& n = MeasOf(numbered.reader, at).measBdatData[static_cast<std::size_t>(track)];
            const float centre = static_cast<float>(CentreOf(staff.reader, at, track));
            if (!facts.hasContainer[i]) {
                ++wholeRests;
                ASSERT_EQ(s.noteData.size(), 1u);
                ASSERT_EQ(s.noteData[0].size(), 1u);
                const Note& rest = s.noteData[0][0];
                EXPECT_FALSE(rest.isNote);
                EXPECT_EQ(rest.noteType, OveEnum::NoteType::Note_Whole);
                EXPECT_EQ(rest.noteY, centre + 6);
                EXPECT_FLOAT_EQ(rest.noteX, staff.reader.NoteDataOffset(at.page, at.line, at.measure, 512));
                EXPECT_TRUE(n.noteData.empty());
            }
            std::vector<int> bars;
            for (const auto& lines : n.beamData)
                if (!lines.empty() && lines[0].x1 == lines[0].x2) {
                    bars.push_back(static_cast<int>(lines.size()));
                    for (std::size_t k = 0; k < lines.size(); ++k)
                        EXPECT_EQ(lines[k].y1, centre - 15 - 5 * static_cast<float>(k));
                }
            std::sort(bars.begin(), bars.end());
            EXPECT_EQ(bars, facts.underlines[i]);
            underlined += static_cast<int>(bars.size());
            std::size_t staffNotes = 0, numberedNotes = 0;
            for (const auto& chord : s.noteData)
                for (const Note& note : chord) staffNotes += note.isNote;
            for (const auto& chord : n.noteData) {
                bool voices = false;
                for (std::size_t k = 0; k < chord.size(); ++k) {
                    EXPECT_EQ(chord[k].noteY, centre + 40 * static_cast<float>(k));
                    numberedNotes += chord[k].isNote;
                    voices |= chord[k].noteVoice != chord[0].noteVoice;
                }
                merged += voices;
            }
            EXPECT_EQ(numberedNotes, staffNotes);
        }
    }
    EXPECT_GT(wholeRests, 10);
    EXPECT_GT(underlined, 10);
    EXPECT_GT(merged, 0);
}

TEST(PagedFixtures, Version3FilesAreRefusedWithAReasonAndTheHandOffKept) {
    Load<OveParse2> previous(ReadBytes(FixtureDir() / "note.ove"));
    ASSERT_TRUE(previous.ok);
    const SharedList<Page> pages = OveData::pageData;
    const SharedList<MidEvent> events = OveData::midiEvList;
    for (const char* name : {"[ove3].Untitled.ove", "[ove3].bdat - harmony.ove"}) {
        SCOPED_TRACE(name);
        Load<OveParse2> staff(ReadBytes(FixtureDir() / name));
        EXPECT_FALSE(staff.ok);
        EXPECT_FALSE(staff.reader.lastError.empty());
        EXPECT_EQ(staff.draws, 0);
        Load<OveParse4> numbered(ReadBytes(FixtureDir() / name));
        EXPECT_FALSE(numbered.ok);
        EXPECT_FALSE(numbered.reader.lastError.empty());
        EXPECT_TRUE(OveData::pageData.SameListAs(pages));
        EXPECT_TRUE(OveData::midiEvList.SameListAs(events));
    }
}

TEST(PagedFixtures, CutFilesAreRefusedUntilTheLastMeasureData) {
    for (const fs::path& file : Version4Files()) {
        SCOPED_TRACE(file.filename().string());
        const Bytes bytes = ReadBytes(file);
        fullscore::ExpectCutsRefusedUntilTheLastMeasureData(bytes, LoadOf<OveParse2>, OveData::pageData);
        fullscore::ExpectCutsRefusedUntilTheLastMeasureData(bytes, LoadOf<OveParse4>, OveData::pageData);
    }
}
