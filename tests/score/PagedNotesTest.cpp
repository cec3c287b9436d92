// Containers and elements of generated scores through the page readers. A two-measure line on the
// first page has its staves at 1144 and 1006 and its measures at x 115 and 545, 430 wide, so an
// offset o of the first lies at 115 + 430 (o + 64) / 1088.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "score/OveData.h"
#include "score/paged/OveParse2.h"
#include "score/paged/OveParse4.h"
#include "tests/score/StripKit.h"

using namespace Overture;
using namespace stripkit;
using evo::ContainerSpec;
using evo::NoteSpec;
using AT = OveEnum::AccidentalType;

namespace {

constexpr float kUpper = 1144, kLower = 1006;

float X(int offset) { return 115.0f + 430.0f * static_cast<float>(offset + 64) / 1088.0f; }

// Measures with the elements of their two tracks (two at least), two measures a line, two lines a page.
evo::Score OnPages(std::vector<std::vector<evo::Bytes>> track0, std::vector<std::vector<evo::Bytes>> track1 = {},
                   int keyByte = 0) {
    evo::Score s;
    s.keyByte = keyByte;
    s.measures.resize(std::max({track0.size(), track1.size(), std::size_t{2}}));
    for (std::size_t m = 0; m < s.measures.size(); ++m) {
        if (m < track0.size()) s.measures[m].track0 = track0[m];
        if (m < track1.size()) s.measures[m].track1 = track1[m];
    }
    evo::PageLayout layout;
    layout.keyByte = keyByte;
    evo::LayOutPages(s, layout);
    return s;
}

template <class Reader>
const MeasBdatData& Track(const Read<Reader>& read, int page, int line, int measure, int track) {
    return read.reader.pageData.at(static_cast<std::size_t>(page))
        .line.at(static_cast<std::size_t>(line))
        .meas.at(static_cast<std::size_t>(measure))
        .measBdatData.at(static_cast<std::size_t>(track));
}

template <class Reader>
const MeasBdatData& First(const Read<Reader>& read, int track = 0) {
    return Track(read, 0, 0, 0, track);
}

std::string Ys(const std::vector<Beam>& lines) {
    std::string out;
    for (const Beam& b : lines) out += std::to_string(static_cast<int>(b.y1)) + "," + std::to_string(static_cast<int>(b.y2)) + " ";
    return out;
}

}  // namespace

TEST(PagedNotes, ANumberedChordStandsByPitchOnItsStaffWhileItsEventsKeepFileOrder) {
    Read<OveParse4> read(OnPages({{evo::Container(Notes({{64, 2}, {60, 0, 0, 0, 480, 0, 0x25}, {67, 4}}, 0, 100))}}));
    ASSERT_TRUE(read.ok) << read.reader.lastError;
    const auto& chord = First(read).noteData.at(0);
    ASSERT_EQ(chord.size(), 3u);
    // The double flat stays written, on the pitch that sounds it.
    const int mids[] = {60, 64, 67};
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(chord[k].noteMid, mids[k]);
        EXPECT_EQ(chord[k].noteY, kUpper + 40.0f * static_cast<float>(k));
        EXPECT_EQ(chord[k].noteStaffCenter, kUpper);
        EXPECT_FLOAT_EQ(chord[k].noteX, X(100));
        EXPECT_EQ(chord[k].startTime, 0);
    }
    EXPECT_EQ(chord[0].noteAccidental, AT::Accidental_DoubleFlat);
    EXPECT_EQ(Events(read.reader.midiEvList, kNotes), "144@0:64 144@0:60 144@0:67 128@460:64 128@460:60 128@460:67");
    for (const MidEvent& e : read.reader.midiEvList)
        if (e.eventType == 144) {
            EXPECT_FLOAT_EQ(e.x, X(100));
            EXPECT_EQ(e.y, kUpper);
            EXPECT_EQ(e.chordOffset, 0);
            EXPECT_EQ(e.page, 0);
        }
}

TEST(PagedNotes, NumberedUnderlinesUnderShortNotesAndAlongBeams) {
    ContainerSpec sixteenth = Notes({{60}}, 0, 0, 5), eighth = Notes({{62}}, 120, 100, 4), beamed = Notes({{64}}, 240, 200, 4);
    beamed.beamed = true;
    ContainerSpec rest = Notes({}, 360, 300, 4);
    rest.rest = true;
    // A beam of the lower track from the upper staff (left end up) to its own, two lines.
    const evo::Bytes beam = evo::Beam({{0, 0, 0, 500}, {0, 0, 600, 800}}, 0, 0x80);
    Read<OveParse4> read(OnPages({{evo::Container(sixteenth), evo::Container(eighth), evo::Container(beamed),
                                   evo::Container(rest)}},
                                 {{beam}}));
    ASSERT_TRUE(read.ok) << read.reader.lastError;
    const auto& upper = First(read).beamData;
    ASSERT_EQ(upper.size(), 3u);
    EXPECT_EQ(Ys(upper[0]), "1129,1129 1124,1124 ");
    EXPECT_EQ(Ys(upper[1]), "1129,1129 ");
    EXPECT_EQ(Ys(upper[2]), "1129,1129 ");  // the eighth rest's
    EXPECT_FLOAT_EQ(upper[1][0].x1, X(100));
    EXPECT_FLOAT_EQ(upper[1][0].x2, X(100));
    // From 15 below the staff above to 15 below its own; the second line starts well right of the
    // first's end, so it stays on its level.
    const auto& lower = First(read, 1).beamData;
    ASSERT_EQ(lower.size(), 1u);
    EXPECT_EQ(Ys(lower[0]), "1129,991 1129,991 ");
}

TEST(PagedNotes, ANumberedVoiceStartingWithAnotherJoinsItsStack) {
    ContainerSpec first = Notes({{60}, {64, 2}}), second = Notes({{55, -3}}, 0, 0, 4), later = Notes({{67, 4}}, 480, 300);
    second.voice = 1;
    later.voice = 1;
    Read<OveParse4> read(OnPages({{evo::Container(first), evo::Container(second), evo::Container(later)}}));
    ASSERT_TRUE(read.ok) << read.reader.lastError;
    const auto& data = First(read).noteData;
    ASSERT_EQ(data.size(), 2u);
    ASSERT_EQ(data[0].size(), 3u);
    EXPECT_EQ(data[0][2].noteMid, 55);
    EXPECT_EQ(data[0][2].noteY, kUpper + 80);
    EXPECT_EQ(data[0][2].noteVoice, 1);
    // Both stacks show the shorter value.
    EXPECT_EQ(data[0][0].noteType, OveEnum::NoteType::Note_Eight);
    EXPECT_EQ(data[0][2].noteType, OveEnum::NoteType::Note_Eight);
    EXPECT_EQ(data[1][0].noteMid, 67);
}

// The numbered page reader judges a natural against every sharp or flat of the load so far that
// stands at the same height: with numbered notes on their staff's middle line, that is every one
// of the same staff height on any page.
TEST(PagedNotes, ANaturalIsRewrittenForMovableDoUnlessASharpOrFlatStoodAtItsHeight) {
    auto one = [](int key, int accidental) { return evo::Container(Notes({{key, 0, 0, 0, 480, 0, accidental}})); };
    const evo::Bytes sharp = one(61, 0x21), natural = one(62, 0x23);
    auto accidentalOf = [](const Read<OveParse4>& read, int page, int line, int measure, int track) {
        return Track(read, page, line, measure, track).noteData.back().back().noteAccidental;
    };
    struct Case {
        int keyByte;
        OveEnum::JwpNote jwp;
        AT rewritten;  // a natural where no sharp or flat stood
    } cases[] = {
        {2, OveEnum::JwpNote::ShouDiaoJianPu, AT::Accidental_Sharp},   // two flats
        {10, OveEnum::JwpNote::ShouDiaoJianPu, AT::Accidental_Flat},   // three sharps
        {0, OveEnum::JwpNote::ShouDiaoJianPu, AT::Accidental_Natural},
        {2, OveEnum::JwpNote::WuXianPu, AT::Accidental_Natural},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("key byte " + std::to_string(k.keyByte) + ", mode " + std::to_string(static_cast<int>(k.jwp)));
        OveData::jwp = k.jwp;
        // Page 0: a sharp then a natural; a natural in the next measure, one on the line below and
        // one on the lower staff. Page 1: a natural at the height of the first sharp.
        Read<OveParse4> read(OnPages({{sharp, natural}, {natural}, {natural}, {}, {natural}}, {{}, {natural}}, k.keyByte));
        ASSERT_TRUE(read.ok) << read.reader.lastError;
        EXPECT_EQ(accidentalOf(read, 0, 0, 0, 0), AT::Accidental_Natural);  // the first natural after the sharp
        EXPECT_EQ(accidentalOf(read, 0, 0, 1, 0), AT::Accidental_Natural);  // a later one at its height
        EXPECT_EQ(accidentalOf(read, 1, 0, 0, 0), AT::Accidental_Natural);  // on the next page, same height
        EXPECT_EQ(accidentalOf(read, 0, 1, 0, 0), k.rewritten);             // another height
        EXPECT_EQ(accidentalOf(read, 0, 0, 1, 1), k.rewritten);             // the lower staff
    }
    OveData::jwp = OveEnum::JwpNote::WuXianPu;
}

TEST(PagedNotes, AStaffChangeMovesAStaffNoteButOnlyTheClefOfANumberedOne) {
    // A note of the upper track written on the staff below (nibble 1), the next note of the chord there too.
    const evo::Score down = OnPages({{evo::Container(Notes({{50, 0, 0, 0, 480, 0, 0, 1}, {53, 2}}))}});
    Read<OveParse2> staff(down);
    ASSERT_TRUE(staff.ok) << staff.reader.lastError;
    const auto& staffNotes = First(staff).noteData.at(0);
    EXPECT_EQ(staffNotes[0].noteStaffCenter, kLower);
    EXPECT_EQ(staffNotes[1].noteY, kLower + 12);
    EXPECT_EQ(staffNotes[0].noteClef, OveEnum::ClefType::Clef_Bass);
    Read<OveParse4> numbered(down);
    ASSERT_TRUE(numbered.ok) << numbered.reader.lastError;
    const auto& numberedNotes = First(numbered).noteData.at(0);
    EXPECT_EQ(numberedNotes[0].noteStaffCenter, kUpper);
    EXPECT_EQ(numberedNotes[1].noteY, kUpper + 40);
    EXPECT_EQ(numberedNotes[0].noteClef, OveEnum::ClefType::Clef_Bass);

    // The staff above the upper track does not exist.
    const evo::Score up = OnPages({{evo::Container(Notes({{72, 0, 0, 0, 480, 0, 0, 7}}))}});
    Read<OveParse2> failing(up);
    EXPECT_FALSE(failing.ok);
    EXPECT_NE(failing.reader.lastError.find("staff -1"), std::string::npos);
    Read<OveParse4> numberedUp(up);
    EXPECT_TRUE(numberedUp.ok) << numberedUp.reader.lastError;
}

TEST(PagedNotes, StaffRestsStandOnTheirPositionAndLengthsAreKeptAsRead) {
    ContainerSpec rest = Notes({}, 0, 0, 3);
    rest.rest = true;
    rest.restLine = -3;
    ContainerSpec longQuarter = Quarter(60, 480, 200);
    longQuarter.notes[0].length = 5000;
    Read<OveParse2> read(OnPages({{evo::Container(rest), evo::Container(longQuarter)}}));
    ASSERT_TRUE(read.ok) << read.reader.lastError;
    EXPECT_EQ(First(read).noteData.at(0).at(0).noteY, kUpper - 18);
    EXPECT_EQ(Events(read.reader.midiEvList, kNotes), "144@480:60 128@5460:60");
}

// A tie from the last measure of the first page into the second page sounds once, until the
// continuation's end. The continuation, written on the staff below, marks the last tie of its voice
// within its own line only.
TEST(PagedNotes, ATieAcrossPagesSoundsOnceUntilTheChainEnds) {
    ContainerSpec start = Quarter(64, 1440, 800), end = Quarter(64);
    start.notes[0].tie = 1;
    end.notes[0].tie = 2;
    end.notes[0].staffNibble = 1;
    Read<OveParse2> read(OnPages({{}, {}, {}, {evo::Container(start), evo::Tie(800, 1, 0)},
                                  {evo::Tie(0, 0, 500), evo::Container(end)}}));
    ASSERT_TRUE(read.ok) << read.reader.lastError;
    EXPECT_EQ(Events(read.reader.midiEvList, kNotes), "144@7200:64 128@8140:64");
    EXPECT_EQ(Track(read, 0, 1, 1, 0).tieData.at(0).staff, 0);
    EXPECT_EQ(Track(read, 1, 0, 0, 0).tieData.at(0).staff, -1);
    // A tie start that nothing continues sounds 240 ticks past its own end.
    Read<OveParse4> alone(OnPages({{evo::Container(start)}}));
    ASSERT_TRUE(alone.ok) << alone.reader.lastError;
    EXPECT_EQ(Events(alone.reader.midiEvList, kNotes), "144@1440:64 128@2140:64");
}

TEST(PagedNotes, BeamsAndHairpinsEndWithinTheirLine) {
    // From the line's last measure a beam and a hairpin reach one measure on: they end in it.
    const evo::Bytes beam = evo::Beam({{0, 1, 500, 300}}), wedge = evo::Wedge(0x20, 0, 40, 0, 1, 900);
    Read<OveParse2> read(OnPages({{}, {beam, wedge}}));
    ASSERT_TRUE(read.ok) << read.reader.lastError;
    const PagedReader& r = read.reader;
    const auto& lines = Track(read, 0, 0, 1, 0).beamData.at(0);
    EXPECT_FLOAT_EQ(lines[0].x1, r.NoteDataOffset(0, 0, 1, 500));
    // The end lies left of the start in the same measure: 60 long.
    EXPECT_FLOAT_EQ(lines[0].x2, lines[0].x1 + 60);
    const Wedge& w = Track(read, 0, 0, 1, 0).wedgeData.at(0);
    EXPECT_FLOAT_EQ(w.endX, r.NoteDataOffset(0, 0, 1, 900));
    EXPECT_EQ(w.wedgeY, kUpper - 24);
}
