// The numbered-notation strip of a generated 200-measure two-track score in the app's scene:
// the whole drawing, the merge of its lines on the next frame, and a frame step with the drawing
// present against one without it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/ScenePublicVar.h"
#include "drawing/kit/LineGrouping.h"
#include "drawing/kit/ScoreScene.h"
#include "drawing/strip/NumberedStrip.h"
#include "engine/World.h"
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

// The 99th percentile of the repetitions (with --benchmark_repetitions).
double P99(const std::vector<double>& v) {
    std::vector<double> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(sorted.size())));
    return sorted.empty() ? 0 : sorted[std::max<std::size_t>(rank, 1) - 1];
}

struct App {
    explicit App(int measures = 200) : s(Generated(std::max(measures, 1))) {
        t.StartMode("chakanqupu");
        Overture::OveData::jwp = E::JwpNote::ShouDiaoJianPu;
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

void BM_DrawMusic(benchmark::State& state) {
    App a;
    for (auto _ : state) {
        drawing::DrawNumberedStrip(a.s.score);
        state.PauseTiming();
        a.Step();  // the old drawing goes and the lines merge
        state.ResumeTiming();
    }
    Counters(state);
}
BENCHMARK(BM_DrawMusic)->Unit(benchmark::kMillisecond)->ComputeStatistics("p99", P99);

// The frame after a drawing, whose starts merge the lines (the previous drawing gone beforehand).
void BM_MergeFrame(benchmark::State& state) {
    App a;
    for (auto _ : state) {
        state.PauseTiming();
        drawing::ClearScoreObjects();
        a.Step();
        drawing::DrawNumberedStrip(a.s.score);
        state.ResumeTiming();
        a.Step();
    }
    Counters(state);
}
BENCHMARK(BM_MergeFrame)->Unit(benchmark::kMillisecond)->ComputeStatistics("p99", P99);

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

}  // namespace
