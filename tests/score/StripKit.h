#pragma once

// Helpers of the full-score reader tests: a load of a generated score and a short text of events.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "score/MidEvent.h"
#include "tests/score/EvoBuilder.h"

namespace stripkit {

// Keeps what the engine logs while it lives.
struct CapturedLog {
    std::vector<std::string> lines;
    CapturedLog() {
        engine::Debug::sink = [this](engine::LogLevel, const std::string& text) { lines.push_back(text); };
    }
    ~CapturedLog() { engine::Debug::sink = nullptr; }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;
};

// A reader after OveFile2 (or OveFile with `fingering`) of `score`; `ok` its result.
template <class Reader>
struct Read {
    Reader reader;
    bool ok = false;
    int draws = 0;

    explicit Read(const evo::Bytes& bytes, bool fingering = false) {
        reader.DrawMusic = [this](Reader&) { ++draws; };
        ok = fingering ? reader.OveFile(bytes) : reader.OveFile2(bytes);
    }
    explicit Read(const evo::Score& score, bool fingering = false) : Read(score.Build(), fingering) {}
};

// "code@start:value1" for each event whose code is in `codes` (all when empty), in list order.
inline std::string Events(const std::vector<Overture::MidEvent>& events, const std::set<int>& codes = {}) {
    std::string out;
    for (const Overture::MidEvent& e : events) {
        if (!codes.empty() && !codes.count(e.eventType)) continue;
        if (!out.empty()) out += ' ';
        out += std::to_string(e.eventType) + "@" + std::to_string(e.startTime) + ":" + std::to_string(e.vaule1);
    }
    return out;
}

inline const std::set<int> kNotes{144, 128};

// A quarter note container of one note.
inline evo::ContainerSpec Quarter(int key, int tick = 0, int x = 0) {
    evo::ContainerSpec c;
    c.tick = tick;
    c.x = x;
    c.notes = {evo::NoteSpec{key}};
    return c;
}

// A score of one 4/4 measure at 120 with the elements of its two tracks.
inline evo::Score OneMeasure(std::vector<evo::Bytes> track0, std::vector<evo::Bytes> track1 = {}) {
    evo::Score s;
    evo::MeasureSpec m;
    m.track0 = std::move(track0);
    m.track1 = std::move(track1);
    s.measures = {m};
    return s;
}

}  // namespace stripkit
