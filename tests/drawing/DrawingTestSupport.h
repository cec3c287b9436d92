#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/ScenePublicVar.h"
#include "drawing/kit/DrawError.h"
#include "drawing/kit/ScoreDrawing.h"
#include "drawing/page/PageScore.h"
#include "drawing/strip/StripScore.h"
#include "engine/World.h"
#include "scenes/ScoreLayerScene.h"
#include "score/OveData.h"
#include "tests/support/AppHarness.h"

namespace drawing_test {

// One line of text per item, numbers as %g: "glyph NoteHead 1 (100,800) x(2,2) NoteData".
inline std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}
inline std::string At(engine::Vec2 p) { return "(" + Num(p.x) + "," + Num(p.y) + ")"; }

inline std::string Describe(const drawing::ScoreGlyph& g) {
    return g.name + " " + g.content + " " + At(g.position) + " x(" + Num(g.scale.x) + "," + Num(g.scale.y) + ")" +
           (g.parentNode == "NoteData" ? "" : " " + g.parentNode);
}
inline std::string Describe(const drawing::ScoreLine& l) {
    std::string s = l.name + " w" + Num(l.width) + (l.type == engine::LineType::Continuous ? " curve" : "");
    if (l.points.size() <= 2)
        for (auto p : l.points) s += " " + At(p);
    else
        s += " " + std::to_string(l.points.size()) + " points " + At(l.points.front()) + ".." + At(l.points.back());
    return s;
}
inline std::string Describe(const drawing::ScoreLabel& l) {
    return "label " + l.text + " " + At(l.position) + " size " + std::to_string(l.fontSize);
}

inline std::string Describe(const Overture::StaffLine& r) {
    return std::to_string(r.page) + "/" + std::to_string(r.line) + " " + Num(r.left) + ".." + Num(r.right) + " " +
           Num(r.top) + ".." + Num(r.botton);
}

template <typename T>
std::vector<std::string> Describe(const std::vector<T>& items) {
    std::vector<std::string> out;
    for (const T& item : items) out.push_back(Describe(item));
    return out;
}

// Only the glyphs of one copy name.
inline std::vector<std::string> GlyphsNamed(const drawing::ScoreDrawing& d, const std::string& name) {
    std::vector<std::string> out;
    for (const auto& g : d.glyphs())
        if (g.name == name) out.push_back(Describe(g));
    return out;
}

// A strip of `count` measures `width` wide, laid out from x 0, on a screen 1080 px high:
// track 0's middle line at 845, track 1's at 715, the strip from 869 down to 691.
// Every row of key signature signs: the key value, its clef, the glyph, and each sign's height
// above the middle line in half line spaces (sharps and their naturals on their notes, flats half a
// space above theirs, the naturals of flats on the flats' notes).
struct KeyRow {
    int key;
    Overture::OveEnum::ClefType clef;
    const char* glyph;
    int halfSpaces[7];
};
inline constexpr KeyRow kKeyRows[] = {
    {7, Overture::OveEnum::ClefType::Clef_Treble, "Sharp", {4, 1, 5, 2, -1, 3, 0}},
    {-7, Overture::OveEnum::ClefType::Clef_Treble, "Flat", {1, 4, 0, 3, -1, 2, -2}},
    {17, Overture::OveEnum::ClefType::Clef_Treble, "Reduction", {4, 1, 5, 2, -1, 3, 0}},
    {-17, Overture::OveEnum::ClefType::Clef_Treble, "Reduction", {0, 3, -1, 2, -2, 1, -3}},
    {7, Overture::OveEnum::ClefType::Clef_Bass, "Sharp", {2, -1, 3, 0, -3, 1, -2}},
    {-7, Overture::OveEnum::ClefType::Clef_Bass, "Flat", {-1, 2, -2, 1, -3, 0, -4}},
    {17, Overture::OveEnum::ClefType::Clef_Bass, "Reduction", {2, -1, 3, 0, -3, 1, -2}},
    {-17, Overture::OveEnum::ClefType::Clef_Bass, "Reduction", {-2, 1, -3, 0, -4, -1, -5}},
};

// The signs of `row` from x0, 9 px apart, on the staff whose middle line is at `middle`.
inline std::vector<std::string> KeySigns(const KeyRow& row, float x0, float middle) {
    const std::string name = row.key >= 10 || row.key <= -10 ? "KeyReduction" : row.key > 0 ? "KeySharp" : "KeyFlat";
    std::vector<std::string> out;
    for (int k = 0; k < 7; ++k)
        out.push_back(name + " " + row.glyph + " " +
                      At({x0 + 9.0f * static_cast<float>(k), middle + 6.0f * static_cast<float>(row.halfSpaces[k])}));
    return out;
}

struct Strip {
    explicit Strip(int count = 1, float width = 200) {
        for (int i = 0; i < count; ++i) {
            Overture::Meas m(2);
            m.measStartX = static_cast<float>(i) * width;
            m.measLength = width;
            m.numerator = m.denominator = 1000;
            measures.push_back(std::move(m));
        }
        score.staffCenter = drawing::StripScore::StaffCenterFor(score.staffSpace, 1080);
        score.measData = &measures;
    }
    std::vector<Overture::Meas> measures;
    drawing::StripScore score;
};

// A numbered note (a quarter of no accidental) at (x, y), `inLine` half spaces from a treble
// staff's middle line, of pitch `midi` in key `key`.
inline Overture::Note NumberedNote(float x, float y, int inLine, int midi, int key = 0,
                                   Overture::OveEnum::NoteType type = Overture::OveEnum::NoteType::Note_Quarter) {
    Overture::Note n;
    n.isNote = true;
    n.noteInLine = inLine;
    n.noteMid = midi;
    n.noteKey = key;
    n.noteType = type;
    n.noteX = x;
    n.noteY = y;
    n.noteAccidental = Overture::OveEnum::AccidentalType::UnShow;
    return n;
}

// `pages` pages 1000 wide, each of `lines` lines of `bars` measures 200 wide from x 120 (a line
// runs from x 25 to 975 of its page): line l's treble staff has its middle line at 1300 - 200 l,
// its bass staff 130 lower. The opening time signature is 4/4; later measures change nothing.
struct Book {
    explicit Book(int pageCount = 1, int lines = 1, int bars = 1) {
        using C = Overture::OveEnum::ClefType;
        for (int p = 0; p < pageCount; ++p) {
            Overture::Page page(2, lines);
            page.lineCount = lines;
            page.pageWidth = 1000;
            for (int l = 0; l < lines; ++l) {
                Overture::Line& line = page.line[static_cast<std::size_t>(l)];
                line.staffCount = 2;
                line.barCount = bars;
                line.staff[0].centerOffsetY = 1300 - 200 * l;
                line.staff[1].centerOffsetY = line.staff[0].centerOffsetY - 130;
                line.staff[1].clef = C::Clef_Bass;
                for (int m = 0; m < bars; ++m) {
                    Overture::Meas meas(2);
                    meas.clef[1] = C::Clef_Bass;
                    meas.measStartX = 120 + 200.0f * static_cast<float>(m);
                    meas.measLength = 200;
                    meas.key = 1000;
                    meas.numerator = meas.denominator = 1004;
                    line.meas.push_back(std::move(meas));
                }
            }
            pages.push_back(std::move(page));
        }
        score.pageData = &pages;
        score.myStaff = &records;
    }
    Overture::Line& line(int p, int l) { return pages.at(std::size_t(p)).line.at(std::size_t(l)); }
    Overture::Meas& meas(int p, int l, int m) { return line(p, l).meas.at(std::size_t(m)); }

    std::vector<Overture::Page> pages;
    std::vector<Overture::StaffLine> records;
    drawing::PageScore score;
};

// Runs `draw`, which must refuse with a DrawError whose message holds `part`.
template <class Draw>
void ExpectDrawError(Draw&& draw, const std::string& part, const std::string& what) {
    try {
        draw();
        ADD_FAILURE() << what << ": drawn";
    } catch (const drawing::DrawError& e) {
        EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << what << ": " << e.what();
    }
}

// Sets the notation mode for one test.
struct Mode {
    explicit Mode(Overture::OveEnum::JwpNote mode) : saved(Overture::OveData::jwp) { Overture::OveData::jwp = mode; }
    ~Mode() { Overture::OveData::jwp = saved; }
    Overture::OveEnum::JwpNote saved;
};

// The app's score layer with the keyboard's references set, and a falling-notes panel with bars.
struct Scene {
    Scene() {
        scenes::BuildScoreLayer(app.world());
        ScenePublicVar::NoteData = engine::GameObject::Find("NoteData");
        ScenePublicVar::Finger = engine::GameObject::Find("Finger");
        ScenePublicVar::waterfall = app.world().CreateObject("pbl");
        for (int i = 0; i < 3; ++i) app.world().CreateObject("bar", ScenePublicVar::waterfall);
    }
    engine::GameObject* NoteData() const { return ScenePublicVar::NoteData; }
    engine::GameObject* Finger() const { return ScenePublicVar::Finger; }
    std::vector<std::string> ErrorsWith(const std::string& part) const {
        std::vector<std::string> out;
        for (const auto& line : app.engineLog())
            if (line.find(part) != std::string::npos) out.push_back(line);
        return out;
    }
    testing_support::AppHarness app;
};

}  // namespace drawing_test
