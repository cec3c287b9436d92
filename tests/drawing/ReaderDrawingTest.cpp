// Real OVE files read by the strip readers and drawn through the drawing the app installs.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "drawing/strip/NumberedStrip.h"
#include "drawing/strip/StaffStrip.h"
#include "drawing/strip/StripDrawMusic.h"
#include "score/strip/OveParse.h"
#include "score/strip/OveParse3.h"
#include "tests/drawing/DrawingTestSupport.h"
#include "tests/score/OveReference.h"

using namespace drawing_test;
using namespace ovefixtures;
using E = Overture::OveEnum;
using Strings = std::vector<std::string>;

namespace {

struct Stored {
    std::size_t notes = 0, rests = 0;
};

Stored StoredIn(const std::vector<Overture::Meas>& measures) {
    Stored s;
    for (const auto& m : measures)
        for (const auto& data : m.measBdatData)
            for (const auto& container : data.noteData)
                for (const auto& n : container) (n.isNote ? s.notes : s.rests)++;
    return s;
}

std::size_t ReferenceNotes(const fs::path& file) {
    const std::string ref = file.string() + "-ref.mscx";
    return ReadReference(ref, 1).notes.size() + ReadReference(ref, 2).notes.size();
}

std::size_t HeadsDrawn(const Scene& scene) {
    std::size_t heads = 0;
    for (const auto& child : scene.NoteData()->children()) heads += child->name() == "NoteHead";
    return heads;
}

// One load through the installed drawing, then the frame that removes the previous drawing.
template <class Reader>
Reader Load(Scene& scene, const fs::path& file, E::JwpNote mode) {
    Mode m(mode);
    Reader reader;
    EXPECT_TRUE(reader.OveFile2(ReadBytes(file))) << reader.lastError;
    scene.app.StepFrames(1);
    return reader;
}

// The measure whose strip x range holds x.
int MeasureAt(const Overture::StripReader& r, float x) {
    for (std::size_t i = 0; i < r.measData.size(); ++i) {
        const auto& m = r.measData[i];
        if (x >= m.measStartX + r.MyOffset && x < m.measStartX + m.measLength + r.MyOffset) return static_cast<int>(i);
    }
    return -1;
}

// The drawing `record` makes of `file` as `reader` loads it, without a scene.
template <class Reader>
drawing::ScoreDrawing Recorded(Reader& reader, const fs::path& file,
                               drawing::ScoreDrawing (*record)(drawing::StripScore&)) {
    drawing::ScoreDrawing drawn;
    reader.DrawMusic = [&](Reader& r) {
        drawing::StripScore s = drawing::StripScoreOf(r);
        drawn = record(s);
    };
    EXPECT_TRUE(reader.OveFile2(ReadBytes(file))) << reader.lastError;
    return drawn;
}

}  // namespace

TEST(ReaderDrawing, EveryFixtureDrawsOnTheNumberedStripInBothModesWithADigitPerNoteAndRest) {
    Scene scene;
    for (const fs::path& file : Version4Files()) {
        SCOPED_TRACE(file.filename().string());
        const auto movable = Load<Overture::OveParse3>(scene, file, E::JwpNote::ShouDiaoJianPu);
        const Stored stored = StoredIn(movable.measData);
        EXPECT_EQ(HeadsDrawn(scene), stored.notes + stored.rests);
        EXPECT_EQ(stored.notes, ReferenceNotes(file));
        Load<Overture::OveParse3>(scene, file, E::JwpNote::GuDingJianPu);
    }
    EXPECT_TRUE(scene.ErrorsWith("Load ").empty()) << scene.ErrorsWith("Load ").front();
}

TEST(ReaderDrawing, EveryFixtureDrawsOnTheStaffStripInEveryStaffModeWithAHeadPerNote) {
    Scene scene;
    for (const fs::path& file : Version4Files()) {
        SCOPED_TRACE(file.filename().string());
        for (E::JwpNote mode : {E::JwpNote::WuXianPu, E::JwpNote::ShouDiaoJWP, E::JwpNote::GuDingJWP}) {
            SCOPED_TRACE(int(mode));
            const auto staff = Load<Overture::OveParse>(scene, file, mode);
            const std::size_t notes = StoredIn(staff.measData).notes;
            EXPECT_EQ(HeadsDrawn(scene), notes);
            EXPECT_EQ(notes, ReferenceNotes(file));
        }
    }
    // The only glyph without a template: the empty name of a clef change to neither treble nor bass.
    EXPECT_EQ(scene.ErrorsWith("Load "), Strings(3, "Load Sprite/Sprite_ error!"));
}

TEST(ReaderDrawing, KeyFixtureShowsItsKeysAsLabelsAndAsSignatures) {
    const fs::path file = FixtureDir() / "key.ove";
    Mode mode(E::JwpNote::ShouDiaoJianPu);

    Overture::OveParse3 numbered;
    const drawing::ScoreDrawing labels = Recorded(numbered, file, drawing::RecordNumberedStrip);
    // Labels over the top staff (the strip's second track, empty here, shows the same).
    Strings byMeasure;
    for (const auto& l : labels.labels())
        if (l.position.y > numbered.staffCenter)
            byMeasure.push_back(std::to_string(MeasureAt(numbered, l.position.x) + 1) + " " + l.text);
    EXPECT_EQ(byMeasure, (Strings{"1 1=G", "2 1=D", "3 1=A", "4 1=E", "5 1=B", "6 1=#F", "7 1=#C", "9 1=F", "10 1=bB",
                                  "11 1=bE", "12 1=bA", "13 1=bD", "14 1=bG", "15 1=bC"}));

    Overture::OveParse staff;
    const drawing::ScoreDrawing signs = Recorded(staff, file, drawing::RecordStaffStrip);
    // Signs per measure on the top staff.
    std::map<int, std::string> top;
    for (const auto& g : signs.glyphs())
        if (g.name.rfind("Key", 0) == 0 && g.position.y > staff.staffCenter - 65) {
            std::string& m = top[MeasureAt(staff, g.position.x) + 1];
            m += g.content == "Sharp" ? '#' : g.content == "Flat" ? 'b' : 'n';
        }
    EXPECT_EQ(top, (std::map<int, std::string>{{1, "#"}, {2, "##"}, {3, "###"}, {4, "####"}, {5, "#####"},
                                                {6, "######"}, {7, "#######"}, {8, "nnnnnnn"}, {9, "b"}, {10, "bb"},
                                                {11, "bbb"}, {12, "bbbb"}, {13, "bbbbb"}, {14, "bbbbbb"},
                                                {15, "bbbbbbb"}}));
}

TEST(ReaderDrawing, ReadersDrawOnlyOnceTheAppInstallsTheDrawing) {
    {
        testing_support::AppHarness app;  // installs it as the app does, without the score layer here
        Overture::OveParse3 numbered;
        Overture::OveParse staff;
        EXPECT_TRUE(numbered.DrawMusic && staff.DrawMusic);
        // The drawing fails after publishing, and the load says why.
        ASSERT_FALSE(numbered.OveFile2(ReadBytes(FixtureDir() / "note.ove")));
        EXPECT_NE(numbered.lastError.find("NoteData"), std::string::npos) << numbered.lastError;
        EXPECT_TRUE(Overture::OveData::midiEvList.SameListAs(numbered.midiEvList));
    }
    Overture::OveParse3 bare;
    EXPECT_FALSE(bare.DrawMusic);
    EXPECT_TRUE(bare.OveFile2(ReadBytes(FixtureDir() / "note.ove")));
}
