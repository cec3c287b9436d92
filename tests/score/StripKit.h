#pragma once

// Helpers of the full-score reader tests: a load of a generated score, a short text of events, and
// generated scores that several tests read.
#include <gtest/gtest.h>

#include <algorithm>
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

// A container of `notes`, a quarter unless `noteType` says otherwise.
inline evo::ContainerSpec Notes(std::vector<evo::NoteSpec> notes, int tick = 0, int x = 0, int noteType = 3) {
    evo::ContainerSpec c;
    c.tick = tick;
    c.x = x;
    c.noteType = noteType;
    c.notes = std::move(notes);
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

// Four measures: repeat start and segno; first ending and repeat end; second ending, to-coda and
// D.S. al coda; coda and fine. The to-coda (end of measure 2) and the coda (start of measure 3)
// stand at the same tick.
inline evo::Score FormScore() {
    evo::MeasureSpec a, b, c, d;
    a.leftBarline = 2;
    a.repeatCodes = {0};
    b.numericEnding = true;
    b.rightBarline = 3;
    c.numericEnding = true;
    c.repeatCodes = {2, 3};
    d.repeatCodes = {1, 7};
    evo::Score s;
    s.measures = {a, b, c, d};
    const int keys[] = {60, 62, 64, 65};
    for (std::size_t i = 0; i < 4; ++i) s.measures[i].track0 = {evo::Container(Quarter(keys[i]))};
    return s;
}

inline const std::set<int> kMarkers{240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 252, 253, 138};

inline int IndexOf(const std::vector<Overture::MidEvent>& events, int code) {
    const auto it = std::find_if(events.begin(), events.end(), [code](const Overture::MidEvent& e) { return e.eventType == code; });
    return it == events.end() ? -1 : static_cast<int>(it - events.begin());
}

// The markers of FormScore in the sorted list, each linked to its target; the D.S. to its segno
// (the strip readers) or one past it (the page readers).
inline void ExpectFormLinked(const std::vector<Overture::MidEvent>& events, int dsPastSegno) {
    EXPECT_EQ(Events(events, kMarkers), "240@-2:0 252@-1:0 244@1919:0 243@3837:0 245@3839:0 249@5757:0 253@5759:0 "
                                        "246@5759:0 138@7679:120");
    auto linkOf = [&](int code) { return events[static_cast<std::size_t>(IndexOf(events, code))].vaule2; };
    EXPECT_EQ(linkOf(243), IndexOf(events, 240) + 1);
    EXPECT_EQ(linkOf(244), IndexOf(events, 245) + 1);
    EXPECT_EQ(linkOf(253), IndexOf(events, 246) + 1);
    EXPECT_EQ(linkOf(249), IndexOf(events, 252) + dsPastSegno);
}

}  // namespace stripkit
