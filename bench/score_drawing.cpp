// The numbered- and the staff-notation strip of a generated 200-measure two-track score in the
// app's scene: the whole drawing, the merge of its lines on the next frame, a frame step with the
// drawing present against one without it, and the desktop renderer's frames at 1920 x 1080 with
// and without the drawing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/Percentile.h"
#include "core/ScenePublicVar.h"
#include "drawing/kit/LineGrouping.h"
#include "drawing/kit/ScoreScene.h"
#include "drawing/strip/NumberedStrip.h"
#include "drawing/strip/StaffStrip.h"
#include "engine/Application.h"
#include "engine/World.h"
#include "host/desktop/FontLibrary.h"
#include "host/desktop/ScreenRenderer.h"
#include "score/OveData.h"
#include "tests/drawing/DrawingTestSupport.h"
#include "tests/keyboard/KeyBoardTestSupport.h"

namespace {

using E = Overture::OveEnum;

Overture::Note MakeNote(float x, float y, int inLine, int midi, E::NoteType type) {
    Overture::Note n;
    n.isNote = true;
    n.noteX = x, n.noteY = y;
    n.noteInLine = inLine;
    n.noteMid = midi;
    n.noteType = type;
    n.noteKey = 1;
    n.noteAccidental = E::AccidentalType::UnShow;
    return n;
}

// Each measure 220 px wide: in track 0 two quarters and four eighths under two underlines, every
// fifth note sharpened; in track 1 two half-note chords of two notes, tied across every fourth bar.
drawing_test::Strip Generated(int measures) {
    drawing_test::Strip s(measures, 220);
    s.measures[0].numerator = 4, s.measures[0].denominator = 4;
    for (int i = 0; i < measures; ++i) {
        Overture::Meas& m = s.measures[static_cast<std::size_t>(i)];
        if (i % 50 == 0) m.key = 1;
        if (i % 16 == 15) m.measRightBarline = E::BarlineType::Barline_RepeatRight;
        const float x0 = s.score.Left(m) + 40;
        const float y0 = s.score.TrackCenter(0), y1 = s.score.TrackCenter(1);
        auto& top = m.measBdatData[0];
        for (int k = 0; k < 6; ++k) {
            const bool eighth = k >= 2;
            const float x = x0 + static_cast<float>(k) * 28;
            Overture::Note n = MakeNote(x, y0, (i + k) % 9 - 4, 62 + (i + k) % 17, eighth ? E::NoteType::Note_Eight
                                                                                          : E::NoteType::Note_Quarter);
            if ((i + k) % 5 == 0) n.noteAccidental = E::AccidentalType::Accidental_Sharp;
            top.noteData.push_back({n});
        }
        for (int g = 0; g < 2; ++g) {
            Overture::Beam b;
            b.x1 = x0 + 56 + 56.0f * static_cast<float>(g), b.x2 = b.x1 + 28, b.y1 = b.y2 = y0 - 20;
            b.beamStopOffset = 28;
            top.beamData.push_back({b});
        }
        auto& bottom = m.measBdatData[1];
        for (int k = 0; k < 2; ++k) {
            const float x = x0 + static_cast<float>(k) * 84;
            bottom.noteData.push_back({MakeNote(x, y1, -6 + k, 43 + k, E::NoteType::Note_Half),
                                       MakeNote(x, y1 + 24, -2 + k, 50 + k, E::NoteType::Note_Half)});
        }
        if (i % 4 == 3) {
            Overture::Tie t;
            t.xbegin = x0 + 84, t.xEnd = s.score.Right(m) + 40;
            bottom.tieData.push_back(t);
        }
    }
    return s;
}

Overture::Note StaffNote(float x, float center, int inLine, E::NoteType type, bool up) {
    Overture::Note n = MakeNote(x, center + 6.0f * static_cast<float>(inLine), inLine, 0, type);
    n.noteStaffCenter = center;
    n.noteStemUp = up;
    n.noteStemY = 30;
    return n;
}

// The same measures on staves: in track 0 two quarters and four beamed eighths (every fifth note
// sharpened, some on ledger lines), a slur-like tie and a staccato; in track 1 two half-note
// chords of three notes with a hairpin; a key change every 50 measures, a dynamics mark every 8.
drawing_test::Strip GeneratedStaff(int measures) {
    drawing_test::Strip s(measures, 220);
    s.score.MyOffset = 60;
    s.measures[0].numerator = 4, s.measures[0].denominator = 4;
    for (int i = 0; i < measures; ++i) {
        Overture::Meas& m = s.measures[static_cast<std::size_t>(i)];
        m.clef[1] = E::ClefType::Clef_Bass;
        if (i % 50 == 0) m.key = i % 100 == 0 ? 2 : -3;
        if (i % 16 == 15) m.measRightBarline = E::BarlineType::Barline_RepeatRight;
        const float x0 = s.score.Left(m) + 40;
        const float c0 = s.score.TrackCenter(0), c1 = s.score.TrackCenter(1);
        auto& top = m.measBdatData[0];
        for (int k = 0; k < 6; ++k) {
            const bool eighth = k >= 2;
            const int inLine = (i + 3 * k) % 15 - 7;
            Overture::Note n = StaffNote(x0 + static_cast<float>(k) * 28, c0, inLine,
                                         eighth ? E::NoteType::Note_Eight : E::NoteType::Note_Quarter, inLine < 0);
            if ((i + k) % 5 == 0) n.noteAccidental = E::AccidentalType::Accidental_Sharp;
            if (eighth) n.noteInBeam = true, n.noteStemY = c0 + 40;
            top.noteData.push_back({n});
        }
        for (int g = 0; g < 2; ++g) {
            Overture::Beam main, second;
            main.x1 = x0 + 56 + 56.0f * static_cast<float>(g), main.x2 = main.x1 + 28;
            main.y1 = c0 + 40, main.y2 = c0 + 46, main.beamStopOffset = 28, main.beamLeftUp = main.beamRightUp = true;
            second = main;
            second.beamStartOffset = second.beamStopOffset = 28, second.x1 = main.x2;
            top.beamData.push_back({main, second});
        }
        Overture::Articulation dot;
        dot.articulation = E::ArticulationType::Articulation_Staccato, dot.artX = x0, dot.artY1 = dot.artY2 = c0;
        top.articulationData.push_back({dot});
        Overture::Tie tie;
        tie.xbegin = x0, tie.xEnd = x0 + 28, tie.leftLine = tie.rightLine = 2, tie.height = 20;
        top.tieData.push_back(tie);
        if (i % 8 == 0) top.dynamicsData.push_back({x0, c0 - 50, E::DynamicsType::Dynamics_mf});

        auto& bottom = m.measBdatData[1];
        for (int k = 0; k < 2; ++k) {
            const float x = x0 + static_cast<float>(k) * 84;
            bottom.noteData.push_back({StaffNote(x, c1, -4 + k, E::NoteType::Note_Half, true),
                                       StaffNote(x, c1, -2 + k, E::NoteType::Note_Half, true),
                                       StaffNote(x, c1, 1 + k, E::NoteType::Note_Half, true)});
        }
        bottom.wedgeData.push_back({E::WedgeType::Wedge_Cres_Line, 10, x0, x0 + 140, c1 - 40});
    }
    return s;
}

// A strip kind: its generated score and its drawing (OveParse3::DrawMusic, OveParse::DrawMusic).
struct StripKind {
    drawing_test::Strip (*make)(int measures);
    void (*draw)(drawing::StripScore&);
    E::JwpNote mode;
};
const StripKind kNumbered{Generated, drawing::DrawNumberedStrip, E::JwpNote::ShouDiaoJianPu};
const StripKind kStaff{GeneratedStaff, drawing::DrawStaffStrip, E::JwpNote::WuXianPu};

struct App {
    explicit App(int measures = 200, const StripKind& kind = kNumbered) : s(kind.make(std::max(measures, 1))) {
        t.StartMode("chakanqupu");
        Overture::OveData::jwp = kind.mode;
    }
    ~App() { Overture::OveData::jwp = E::JwpNote::WuXianPu; }
    void Step() { t.app.StepFrames(1); }
    keyboard_test::KeyboardApp t;
    drawing_test::Strip s;
};

void Counters(benchmark::State& state) {
    state.counters["glyphs"] = static_cast<double>(ScenePublicVar::NoteData->childCount());
    if (auto* root = engine::GameObject::Find("Vector ParentLine")) {
        std::size_t lines = 0;
        for (const auto& head : root->children()) lines += 1 + head->childCount();
        state.counters["lines"] = static_cast<double>(lines);
    }
}

void BM_DrawMusic(benchmark::State& state, const StripKind& kind) {
    App a(200, kind);
    for (auto _ : state) {
        kind.draw(a.s.score);
        state.PauseTiming();
        a.Step();  // the old drawing goes and the lines merge
        state.ResumeTiming();
    }
    Counters(state);
}
BENCHMARK_CAPTURE(BM_DrawMusic, numbered, kNumbered)->Unit(benchmark::kMillisecond)->ComputeStatistics("p99", P99);
BENCHMARK_CAPTURE(BM_DrawMusic, staff, kStaff)->Unit(benchmark::kMillisecond)->ComputeStatistics("p99", P99);

// The frame after a drawing, whose starts merge the lines (the previous drawing gone beforehand).
void BM_MergeFrame(benchmark::State& state, const StripKind& kind) {
    App a(200, kind);
    for (auto _ : state) {
        state.PauseTiming();
        drawing::ClearScoreObjects();
        a.Step();
        kind.draw(a.s.score);
        state.ResumeTiming();
        a.Step();
    }
    Counters(state);
}
BENCHMARK_CAPTURE(BM_MergeFrame, numbered, kNumbered)->Unit(benchmark::kMillisecond)->ComputeStatistics("p99", P99);
BENCHMARK_CAPTURE(BM_MergeFrame, staff, kStaff)->Unit(benchmark::kMillisecond)->ComputeStatistics("p99", P99);

// The reader's grouping of 40,000 lines under heads, which moves them in runs.
void BM_GroupLines(benchmark::State& state) {
    App a;
    drawing::ScoreDrawing lines;
    lines.Line({0, 869}, {0, 691}, 5, "ParentLine");
    for (int i = 0; i < state.range(0); ++i) {
        const float x = static_cast<float>(i);
        lines.Line({x, 869}, {x, 691}, 1);
    }
    for (auto _ : state) {
        state.PauseTiming();
        drawing::ClearScoreObjects();
        a.Step();
        lines.Place();
        state.ResumeTiming();
        drawing::CombineObject();
    }
}
BENCHMARK(BM_GroupLines)->Arg(40000)->Unit(benchmark::kMillisecond)->ComputeStatistics("p99", P99);

// One frame step of the falling-notes screen, without a drawing and with the merged drawing of
// 200 and 800 measures (about 5,000 and 20,000 glyphs).
void BM_FrameStep(benchmark::State& state) {
    App a(static_cast<int>(state.range(0)));
    if (state.range(0) != 0) {
        drawing::DrawNumberedStrip(a.s.score);
        a.Step();
    }
    for (auto _ : state) a.Step();
    Counters(state);
}
BENCHMARK(BM_FrameStep)->ArgName("measures")->Arg(0)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond)->ComputeStatistics("p99", P99);

// The desktop renderer's picture of the falling-notes screen at 1920 x 1080 (the bitmap painter),
// without a drawing and with the merged 200-measure numbered strip over it:
//   first: the first frame after the drawing, which gathers the layer and paints the tiles on the screen;
//   repaint: a frame that paints everything again (the tiles kept), as when the screen beneath changes;
//   unchanged: a frame step after which nothing shown has changed.
enum class Picture { First, Repaint, Unchanged };

void BM_FrameRender(benchmark::State& state) {
    App a(200);
    engine::Screen::width = 1920;
    engine::Screen::height = 1080;
    const bool drawn = state.range(0) != 0;
    const auto picture = static_cast<Picture>(state.range(1));
    if (drawn) {
        drawing::DrawNumberedStrip(a.s.score);
        a.Step();
    }
    host::desktop::FontLibrary fonts;
    auto renderer = host::desktop::ScreenRenderer::Offscreen(fonts);
    renderer->Render(a.t.app.world());
    for (auto _ : state) {
        if (picture == Picture::First) renderer = host::desktop::ScreenRenderer::Offscreen(fonts);
        if (picture == Picture::Repaint) renderer->Invalidate();
        if (picture == Picture::Unchanged) a.Step();
        const auto start = std::chrono::steady_clock::now();
        renderer->Render(a.t.app.world());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["pictures"] = static_cast<double>(renderer->pictures());
}
BENCHMARK(BM_FrameRender)
    ->ArgNames({"drawing", "picture"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("p99", P99);
// Unchanged frames take so little time that the default count would step the world for minutes.
BENCHMARK(BM_FrameRender)
    ->ArgNames({"drawing", "picture"})
    ->ArgsProduct({{0, 1}, {2}})
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("p99", P99);

}  // namespace
