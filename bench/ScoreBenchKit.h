#pragma once

// What the full-score read benchmarks share: the fixtures, a generated two-hand score with a
// fingering for every chord, and the p99 statistic.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/score/EvoBuilder.h"

namespace scorebench {

inline std::vector<std::uint8_t> Fixture(const char* name) {
    std::ifstream f(std::filesystem::path(VELTO_SOURCE_DIR) / "tests/score/fixtures/ove" / name, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)), {});
}

inline evo::ContainerSpec Chord(std::vector<int> keys, int tick, int x, int noteType, bool beamed) {
    evo::ContainerSpec c;
    c.tick = tick;
    c.x = x;
    c.noteType = noteType;
    c.beamed = beamed;
    for (int k : keys) c.notes.push_back(evo::NoteSpec{k, k % 12, 0, 0, noteType == 3 ? 480 : 240});
    return c;
}

// Right hand: two quarter chords and four beamed eighth chords of three notes; left hand: four
// quarter chords of two notes; each chord with its fingering. Lines of four measures.
inline evo::Score FingeredScore(int measures) {
    evo::Score s;
    for (int m = 0; m < measures; ++m) {
        evo::MeasureSpec spec;
        const int root = 60 + m % 7;
        spec.track0.push_back(evo::Beam({{0, 0, 512, 1000}}));
        for (int i = 0; i < 6; ++i) {
            const bool quarter = i < 2;
            const int tick = quarter ? i * 480 : 960 + (i - 2) * 240;
            spec.track0.push_back(evo::Lyric(tick, 0, "135"));
            spec.track0.push_back(evo::Container(Chord({root, root + 4, root + 7}, tick, tick / 2, quarter ? 3 : 4, !quarter)));
        }
        for (int i = 0; i < 4; ++i) {
            spec.track1.push_back(evo::Lyric(i * 480, 0, "51"));
            spec.track1.push_back(evo::Container(Chord({root - 24, root - 17}, i * 480, i * 240, 3, false)));
        }
        s.measures.push_back(spec);
    }
    s.lineBars.assign(static_cast<std::size_t>(measures / 4), 4);
    return s;
}

inline void AddPercentiles(benchmark::internal::Benchmark* b) {
    b->ComputeStatistics("p99", [](const std::vector<double>& v) {
        std::vector<double> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        return sorted[static_cast<std::size_t>(0.99 * static_cast<double>(sorted.size() - 1) + 0.5)];
    });
}

}  // namespace scorebench
