#pragma once

// Writes small OVE scores (version 4; ".evo" scores are the same format) byte by byte, for the
// reader tests: tracks, pages, lines and staves with their geometry, measures with their conditions,
// and the score elements.
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace evo {

using Bytes = std::vector<std::uint8_t>;

inline void Put8(Bytes& b, int v) { b.push_back(static_cast<std::uint8_t>(v)); }
inline void Put16(Bytes& b, int v) { Put8(b, (v >> 8) & 0xFF); Put8(b, v & 0xFF); }
inline void Put32(Bytes& b, long long v) { Put16(b, static_cast<int>((v >> 16) & 0xFFFF)); Put16(b, static_cast<int>(v & 0xFFFF)); }
inline void Set8(Bytes& b, std::size_t at, int v) { b.at(at) = static_cast<std::uint8_t>(v); }
inline void Set16(Bytes& b, std::size_t at, int v) { Set8(b, at, (v >> 8) & 0xFF); Set8(b, at + 1, v & 0xFF); }
inline void Set32(Bytes& b, std::size_t at, long long v) {
    Set16(b, at, static_cast<int>((v >> 16) & 0xFFFF));
    Set16(b, at + 2, static_cast<int>(v & 0xFFFF));
}

inline Bytes Gb2312(const std::string& utf8) {
    iconv_t cd = iconv_open("GB2312", "UTF-8");
    Bytes out(utf8.size() * 2 + 4);
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* o = reinterpret_cast<char*>(out.data());
    std::size_t outLeft = out.size();
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

inline void Chunk(Bytes& file, const char* tag, const Bytes& body) {
    file.insert(file.end(), tag, tag + 4);
    Put32(file, static_cast<long long>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
}

inline void Counted(Bytes& file, const char* tag, int count) {
    file.insert(file.end(), tag, tag + 4);
    Put16(file, count);
}

// An element {length, type, body}.
inline Bytes Element(int type, const Bytes& body) {
    Bytes e;
    Put16(e, static_cast<int>(body.size()) + 7);
    Put8(e, type);
    e.insert(e.end(), body.begin(), body.end());
    return e;
}

// ---- containers ----

struct NoteSpec {
    int key = 60;
    int line = 0;   // staff position; strings: -6 .. 4 give 6 .. 1
    int head = 0;   // 8 and 10 strum; 9 right hand, 8 left hand in the full-score readers
    int tie = 0;    // 1 start, 2 end, 3 continue
    int length = 480;
    int startOffset = 0;
    int accidental = 0;  // the record's byte: 0x20 | type shows an accidental
    int staffNibble = 0; // 1 the staff below, 7 the staff above
    int velocity = 100;
    int offVelocity = 0;
};

struct ContainerSpec {
    int tick = 0;
    int x = 0;
    int noteType = 3;  // quarter
    int dots = 0;
    bool rest = false;
    std::vector<NoteSpec> notes;
    int arpeggioSpread = 0;
    int voice = 0;
    bool beamed = false;
    bool grace = false;
    bool stemUp = true;
    int stemValue = 0;
    int restLine = 0;
    bool hiddenRest = false;         // bit 3 of the voice byte
    std::vector<int> articulations;  // codes of 8-byte articulation records
};

inline Bytes Container(const ContainerSpec& c) {
    Bytes b(17, 0);
    if (c.grace) Set16(b, 0, 0x3C00);
    Set8(b, 2, c.voice | (c.hiddenRest ? 0x08 : 0));
    Set16(b, 3, c.tick);
    Set16(b, 5, c.x);
    Set8(b, 11, c.dots | (c.beamed ? 0x10 : 0));
    Set8(b, 12, c.noteType);
    if (c.rest) {
        Set8(b, 13, c.restLine & 0xFF);
        return Element(128, Bytes(b.begin(), b.begin() + 15));
    }
    Set8(b, 13, (c.stemUp ? 0x80 : 0) | (c.stemValue & 0x7F));
    Set8(b, 16, static_cast<int>(c.notes.size()));
    for (const NoteSpec& n : c.notes) {
        Bytes r(16, 0);
        Set8(r, 0, n.head);
        Set8(r, 1, n.tie << 4);
        Set8(r, 2, n.staffNibble);
        Set8(r, 3, n.accidental);
        Set8(r, 5, n.line & 0xFF);
        Set8(r, 7, n.key);
        Set8(r, 8, n.velocity);
        Set8(r, 9, n.offVelocity);
        Set16(r, 12, n.length);
        Set16(r, 14, n.startOffset);
        b.insert(b.end(), r.begin(), r.end());
    }
    for (int code : c.articulations) {
        Bytes a(8, 0);
        Set16(a, 0, 8);
        Set8(a, 2, code);
        b.insert(b.end(), a.begin(), a.end());
    }
    if (c.arpeggioSpread != 0) {
        Bytes a(34, 0);
        Set16(a, 0, 34);
        Set8(a, 2, 30);
        Set8(a, 33, c.arpeggioSpread & 0xFF);
        b.insert(b.end(), a.begin(), a.end());
    }
    return Element(144, b);
}

// ---- other elements ----

inline Bytes Text(const std::string& utf8) {
    const Bytes t = Gb2312(utf8);
    Bytes b(43, 0);
    Set16(b, 41, static_cast<int>(t.size()));
    b.insert(b.end(), t.begin(), t.end());
    return Element(29, b);
}

struct BeamLineSpec {
    int startMeasure = 0, stopMeasure = 0, startX = 0, stopX = 0;
};

inline Bytes Beam(const std::vector<BeamLineSpec>& lines, int voice = 0, int staffCode = 0, int startLine = 0,
                  int stopLine = 0, bool grace = false) {
    Bytes b(23, 0);
    if (grace) Set8(b, 0, 60);
    Set8(b, 2, voice);
    Set8(b, 10, staffCode);
    Set8(b, 11, static_cast<int>(lines.size()));
    Set8(b, 13, startLine & 0xFF);
    Set8(b, 14, stopLine & 0xFF);
    for (const BeamLineSpec& l : lines) {
        Bytes r(16, 0);
        Set8(r, 2, l.startMeasure);
        Set8(r, 3, l.stopMeasure);
        Set16(r, 4, l.startX);
        Set16(r, 6, l.stopX);
        b.insert(b.end(), r.begin(), r.end());
    }
    return Element(16, b);
}

inline Bytes ClefChange(int x, int clef) {
    Bytes b(13, 0);
    Set16(b, 5, x);
    Set8(b, 9, clef);
    return Element(18, b);
}

// Type 19, read with the hairpin layout.
inline Bytes Wedge(int code, int startX, int yOffset, int height, int endMeasure, int endX) {
    Bytes b(21, 0);
    Set16(b, 5, startX);
    Set8(b, 9, code);
    Set16(b, 11, yOffset);
    Set16(b, 15, height);
    Set16(b, 17, endMeasure);
    Set16(b, 19, endX);
    return Element(19, b);
}

// Type 20, read with the dynamics layout.
inline Bytes Dynamics(int x, int yOffset, int type) {
    Bytes b(13, 0);
    Set16(b, 5, x);
    Set16(b, 9, yOffset);
    Set8(b, 11, type);
    return Element(20, b);
}

inline Bytes Decorator(int tick, int x, int code, int value = 0) {
    Bytes b(30, 0);
    Set16(b, 3, tick);
    Set16(b, 5, x);
    Set8(b, 15, code);
    Set8(b, 29, value);
    return Element(22, b);
}

inline Bytes KeyChange(int keyByte) {
    Bytes b(15, 0);
    Set8(b, 9, keyByte);
    return Element(23, b);
}

// A sung syllable (verse 1) or a fingering text (verse 0).
inline Bytes Lyric(int tick, int verse, const std::string& utf8) {
    Bytes b(29, 0);
    Set16(b, 3, tick);
    Set8(b, 22, verse);
    const Bytes t = Gb2312(utf8);
    b.insert(b.end(), t.begin(), t.end());
    b.push_back(0);
    return Element(24, b);
}

inline Bytes OctaveShift(int code, int startX, int endX, int yOffset = 0, int voice = 0) {
    Bytes b(21, 0);
    Set8(b, 2, voice);
    Set16(b, 5, startX);
    Set8(b, 9, code);
    Set16(b, 11, yOffset);
    Set16(b, 17, endX);
    return Element(25, b);
}

inline Bytes Tie(int startX, int endMeasure, int endX) {
    Bytes b(29, 0);
    Set16(b, 5, startX);
    Set16(b, 15, endMeasure);
    Set16(b, 17, endX);
    return Element(30, b);
}

inline Bytes Controller(int tick, int value, int number) {
    Bytes b(9, 0);
    Set16(b, 3, tick);
    Set8(b, 5, value);
    Set8(b, 6, number);
    return Element(171, b);
}

// ---- measure conditions ----

inline Bytes CondTempo(int tick, int tempo100) {
    Bytes b(99, 0);
    Set16(b, 3, tick);
    Set16(b, 13, tempo100);
    return Element(28, b);
}

// A bar-number element: its handler reads 49 bytes whatever its length says.
inline Bytes CondBarNumber(int declaredLength) {
    Bytes e(3 + 49, 0);
    Set16(e, 0, declaredLength);
    Set8(e, 2, 10);
    return e;
}

// ---- page geometry (read by the page readers; the strip readers skip it) ----

struct PageSpec {
    int lines = 1;                             // lines on the page
    long long width = 2880, height = 3728;     // file units
    int beginLine = 0, staffInterval = 0, lineInterval = 0, staffInlineInterval = 0, lineBarCount = 0,
        pageLineCount = 0;
};

struct StaffSpec {
    int clef = 0;
    int keyByte = 0;  // 0 C, 1..7 flats, 8..14 sharps
    bool visible = false;
    int offset = 0;   // below the top of its line, file units
};

struct LineSpec {
    int yOffset = 0;            // the line's top below the page's top, file units
    int leftX = 0, rightX = 0;  // file units, signed
    std::vector<StaffSpec> staves;  // missing ones all 0
};

// ---- the score ----

struct MeasureSpec {
    int tempo = 120;
    int numerator = 4, denominator = 4;
    int barTicks = 1920;
    int condTicks = -1;  // a full bar of the meter; -1 for barTicks
    int barLength = 100;
    int leftBarline = 0, rightBarline = 0;
    bool pickup = false;
    std::vector<int> repeatCodes;  // COND repeat symbols (RepeatType - 1)
    bool numericEnding = false;
    std::vector<std::pair<int, int>> tempos;  // COND tempo elements: tick, tempo × 100
    std::vector<Bytes> condElements;          // further COND elements, as written
    std::vector<Bytes> track0, track1;        // BDAT elements
};

struct Score {
    int keyByte = 0;  // 0 C, 1..7 flats, 8..14 sharps
    std::vector<MeasureSpec> measures;
    std::vector<std::string> titles;  // settings texts, up to four
    int tracks = 2;
    int trakChunks = -1;  // TRAK records written, -1 for one per track
    std::vector<int> transposes, programs, clefs;  // per track; missing ones 0
    std::vector<std::vector<Bytes>> extraTracks;    // elements per measure of tracks 2 and up
    std::vector<int> lineBars;  // bar count of each line; empty for one line of every measure
    std::vector<PageSpec> pages;     // PAGE chunks; none written when empty
    std::vector<LineSpec> lineSpecs; // geometry of each line; missing ones all 0
    int trkl = -1;              // the TRKL count, -1 for the number of tracks
    int staves = 2;             // staves of each line
    int staffChunks = -1;       // STAF chunks after each line, -1 for one per staff
    int barl = -1;              // the BARL count, -1 for the number of measures
    int measureDataChunks = -1; // BDAT chunks written, -1 for all
    bool measureDataFirst = false;  // BDAT chunks before the conditions
    std::vector<std::pair<std::string, Bytes>> chunks;  // further chunks before the end

    Bytes Build() const {
        Bytes f;
        Chunk(f, "OVSC", Bytes{4, 0, 0, 0});
        Counted(f, "TRKL", trkl < 0 ? tracks : trkl);
        auto perTrack = [](const std::vector<int>& v, int t) { return t < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(t)] : 0; };
        for (int t = 0; t < (trakChunks < 0 ? tracks : trakChunks); ++t) {
            Bytes trak(130, 0);
            Set8(trak, 90, perTrack(clefs, t));
            Set8(trak, 92, keyByte);
            Set8(trak, 121, perTrack(transposes, t) & 0xFF);
            Set8(trak, 129, perTrack(programs, t) & 0xFF);
            Chunk(f, "TRAK", trak);
        }
        if (!titles.empty()) {
            Bytes title;
            Put32(title, 0x20002);
            Put32(title, 0);
            for (int i = 0; i < 4; ++i) {
                const Bytes t = i < static_cast<int>(titles.size()) ? Gb2312(titles[static_cast<std::size_t>(i)]) : Bytes{};
                Put16(title, static_cast<int>(t.size()));
                title.insert(title.end(), t.begin(), t.end());
                title.insert(title.end(), 6, 0);
            }
            Chunk(f, "TITL", title);
        }
        if (!pages.empty()) {
            Counted(f, "PAGL", static_cast<int>(pages.size()));
            for (const PageSpec& p : pages) {
                Bytes page(42, 0);
                Set16(page, 0, p.beginLine);
                Set16(page, 2, p.lines);
                Set16(page, 8, p.staffInterval);
                Set16(page, 10, p.lineInterval);
                Set16(page, 12, p.staffInlineInterval);
                Set16(page, 14, p.lineBarCount);
                Set16(page, 16, p.pageLineCount);
                Set32(page, 34, p.width);
                Set32(page, 38, p.height);
                Chunk(f, "PAGE", page);
            }
        }
        const std::vector<int> bars = lineBars.empty() ? std::vector<int>{static_cast<int>(measures.size())} : lineBars;
        Counted(f, "LINL", static_cast<int>(bars.size()));
        int first = 0;
        for (std::size_t l = 0; l < bars.size(); ++l) {
            const LineSpec spec = l < lineSpecs.size() ? lineSpecs[l] : LineSpec{};
            Bytes line(22, 0);
            Set16(line, 2, first);
            Set16(line, 4, bars[l]);
            Set16(line, 6, staves);
            Set16(line, 12, spec.yOffset);
            Set16(line, 14, spec.leftX);
            Set16(line, 16, spec.rightX);
            Chunk(f, "LINE", line);
            for (int i = 0; i < (staffChunks < 0 ? staves : staffChunks); ++i) {
                const StaffSpec st = i < static_cast<int>(spec.staves.size()) ? spec.staves[static_cast<std::size_t>(i)]
                                                                              : StaffSpec{};
                Bytes staff(28, 0);
                Set8(staff, 7, st.clef);
                Set8(staff, 8, st.keyByte);
                Set8(staff, 11, st.visible ? 1 : 0);
                Set16(staff, 24, st.offset);
                Chunk(f, "STAF", staff);
            }
            first += bars[l];
        }
        Counted(f, "BARL", barl < 0 ? static_cast<int>(measures.size()) : barl);
        for (const MeasureSpec& m : measures) {
            Bytes meas(28, 0);
            Set8(meas, 3, m.pickup ? 1 : 0);
            Set8(meas, 8, m.leftBarline);
            Set8(meas, 9, m.rightBarline);
            Set16(meas, 10, m.tempo * 100);
            Set16(meas, 12, m.barTicks);
            Set16(meas, 14, m.barLength);
            Chunk(f, "MEAS", meas);
        }
        if (measureDataFirst) {
            WriteMeasureData(f);
            WriteConditions(f);
        } else {
            WriteConditions(f);
            WriteMeasureData(f);
        }
        for (const auto& [tag, body] : chunks) Chunk(f, tag.c_str(), body);
        f.insert(f.end(), {'O', 'V', 'E', 'R'});
        return f;
    }

private:
    void WriteConditions(Bytes& f) const {
        for (const MeasureSpec& m : measures) {
            Bytes cond(38, 0);
            int count = 0;
            auto add = [&](const Bytes& e) {
                cond.insert(cond.end(), e.begin(), e.end());
                ++count;
            };
            Set8(cond, 2, m.numerator);
            Set8(cond, 3, m.denominator);
            Set16(cond, 8, m.condTicks < 0 ? m.barTicks : m.condTicks);
            for (const auto& [tick, tempo100] : m.tempos) add(CondTempo(tick, tempo100));
            for (int code : m.repeatCodes) {
                Bytes body(45, 0);
                Set8(body, 9, code);
                add(Element(49, body));
            }
            if (m.numericEnding) add(Element(50, Bytes(41, 0)));
            for (const Bytes& e : m.condElements) add(e);
            Set16(cond, 0, count);
            Chunk(f, "COND", cond);
        }
    }

    void WriteMeasureData(Bytes& f) const {
        int written = 0;
        for (int t = 0; t < tracks; ++t) {
            for (std::size_t i = 0; i < measures.size(); ++i) {
                if (measureDataChunks >= 0 && written == measureDataChunks) return;
                Bytes bdat{0, 0};
                const std::vector<Bytes>* elements = nullptr;
                if (t == 0) elements = &measures[i].track0;
                else if (t == 1) elements = &measures[i].track1;
                if (elements)
                    for (const Bytes& e : *elements) bdat.insert(bdat.end(), e.begin(), e.end());
                if (t >= 2 && static_cast<std::size_t>(t - 2) < extraTracks.size() && i == 0)
                    for (const Bytes& e : extraTracks[static_cast<std::size_t>(t - 2)]) bdat.insert(bdat.end(), e.begin(), e.end());
                Chunk(f, "BDAT", bdat);
                ++written;
            }
        }
    }
};

// Hand cue records: byte n, n name bytes, key byte, u32 start.
inline Bytes HandCues(const std::vector<std::pair<std::string, int>>& cues) {
    Bytes b;
    for (const auto& [name, start] : cues) {
        Put8(b, static_cast<int>(name.size()));
        b.insert(b.end(), name.begin(), name.end());
        Put8(b, 0);
        Put32(b, start);
    }
    return b;
}

// Hand pose records: byte n, n name bytes, 108 floats (all 0 here).
inline Bytes HandPoses(const std::vector<std::string>& names) {
    Bytes b;
    for (const std::string& name : names) {
        Put8(b, static_cast<int>(name.size()));
        b.insert(b.end(), name.begin(), name.end());
        b.insert(b.end(), 108 * 4, 0);
    }
    return b;
}

// How LayOutPages lays a score out: lines of `barsPerLine` measures, pages of `linesPerPage` lines
// (the last line and page may hold fewer), every line `lineGap` below the one before from `top`, the
// staves of a line `staffGap` apart; all in file units.
struct PageLayout {
    int barsPerLine = 2;
    int linesPerPage = 2;
    long long width = 2880, height = 3728;
    int top = 432;
    int lineGap = 1000;
    int staffGap = 400;
    int leftX = 0, rightX = 0;
    int keyByte = 0;  // of every staff
};

// Pages, lines and staves for the measures of `s`, as a file of several pages lays them out.
inline void LayOutPages(Score& s, const PageLayout& layout) {
    s.lineBars.clear();
    s.lineSpecs.clear();
    s.pages.clear();
    const int measures = static_cast<int>(s.measures.size());
    for (int first = 0; first < measures; first += layout.barsPerLine) {
        const int onPage = static_cast<int>(s.lineBars.size()) % layout.linesPerPage;
        if (onPage == 0) {
            PageSpec page;
            page.lines = 0;
            page.width = layout.width;
            page.height = layout.height;
            page.beginLine = static_cast<int>(s.lineBars.size());
            s.pages.push_back(page);
        }
        ++s.pages.back().lines;
        s.lineBars.push_back(std::min(layout.barsPerLine, measures - first));
        LineSpec line;
        line.yOffset = layout.top + onPage * layout.lineGap;
        line.leftX = layout.leftX;
        line.rightX = layout.rightX;
        for (int k = 0; k < s.staves; ++k) line.staves.push_back(StaffSpec{0, layout.keyByte, true, k * layout.staffGap});
        if (s.staves > 1) line.staves[1].clef = 1;
        s.lineSpecs.push_back(line);
    }
}

}  // namespace evo
