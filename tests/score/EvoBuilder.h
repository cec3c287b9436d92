#pragma once

// Writes small ".evo" scores (OVE version 4, two tracks) byte by byte, for the conversion tests.
#include <iconv.h>

#include <cstdint>
#include <string>
#include <vector>

namespace evo {

using Bytes = std::vector<std::uint8_t>;

inline void Put8(Bytes& b, int v) { b.push_back(static_cast<std::uint8_t>(v)); }
inline void Put16(Bytes& b, int v) { Put8(b, (v >> 8) & 0xFF); Put8(b, v & 0xFF); }
inline void Put32(Bytes& b, long long v) { Put16(b, static_cast<int>((v >> 16) & 0xFFFF)); Put16(b, static_cast<int>(v & 0xFFFF)); }
inline void Set8(Bytes& b, std::size_t at, int v) { b.at(at) = static_cast<std::uint8_t>(v); }
inline void Set16(Bytes& b, std::size_t at, int v) { Set8(b, at, (v >> 8) & 0xFF); Set8(b, at + 1, v & 0xFF); }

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

struct NoteSpec {
    int key = 60;
    int line = 0;   // staff position; strings: -6 .. 4 give 6 .. 1
    int head = 0;   // 8 and 10 strum
    int tie = 0;    // 1 start, 2 end
    int length = 480;
    int startOffset = 0;
};

struct ContainerSpec {
    int tick = 0;
    int x = 0;
    int noteType = 3;  // quarter
    int dots = 0;
    bool rest = false;
    std::vector<NoteSpec> notes;
    int arpeggioSpread = 0;
};

inline Bytes Container(const ContainerSpec& c) {
    Bytes b(17, 0);
    Set16(b, 3, c.tick);
    Set16(b, 5, c.x);
    Set8(b, 11, c.dots);
    Set8(b, 12, c.noteType);
    if (c.rest) return Element(128, Bytes(b.begin(), b.begin() + 15));
    Set8(b, 13, 0x80);
    Set8(b, 16, static_cast<int>(c.notes.size()));
    for (const NoteSpec& n : c.notes) {
        Bytes r(16, 0);
        Set8(r, 0, n.head);
        Set8(r, 1, n.tie << 4);
        Set8(r, 5, n.line & 0xFF);
        Set8(r, 7, n.key);
        Set8(r, 8, 100);
        Set16(r, 12, n.length);
        Set16(r, 14, n.startOffset);
        b.insert(b.end(), r.begin(), r.end());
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

inline Bytes Text(const std::string& utf8) {
    const Bytes t = Gb2312(utf8);
    Bytes b(43, 0);
    Set16(b, 41, static_cast<int>(t.size()));
    b.insert(b.end(), t.begin(), t.end());
    return Element(29, b);
}

struct MeasureSpec {
    int tempo = 120;
    int numerator = 4, denominator = 4;
    int barTicks = 1920;
    int barLength = 100;
    int leftBarline = 0, rightBarline = 0;
    std::vector<int> repeatCodes;  // COND repeat symbols (RepeatType - 1)
    bool numericEnding = false;
    std::vector<Bytes> track0, track1;  // BDAT elements
};

struct Score {
    int keyByte = 0;  // 0 C, 1..7 flats, 8..14 sharps
    std::vector<MeasureSpec> measures;
    std::vector<std::string> titles;  // settings texts, up to four
    int tracks = 2;
    int trakChunks = -1;  // TRAK records written, -1 for one per track
    std::vector<std::vector<Bytes>> extraTracks;  // elements per measure of tracks 2 and up

    Bytes Build() const {
        Bytes f;
        Chunk(f, "OVSC", Bytes{4, 0, 0, 0});
        Counted(f, "TRKL", tracks);
        for (int t = 0; t < (trakChunks < 0 ? tracks : trakChunks); ++t) {
            Bytes trak(130, 0);
            Set8(trak, 92, keyByte);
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
        Counted(f, "LINL", 1);
        Bytes line(18, 0);
        Set16(line, 4, static_cast<int>(measures.size()));
        Set16(line, 6, 2);
        Chunk(f, "LINE", line);
        Counted(f, "BARL", static_cast<int>(measures.size()));
        for (const MeasureSpec& m : measures) {
            Bytes meas(28, 0);
            Set8(meas, 8, m.leftBarline);
            Set8(meas, 9, m.rightBarline);
            Set16(meas, 10, m.tempo * 100);
            Set16(meas, 12, m.barTicks);
            Set16(meas, 14, m.barLength);
            Chunk(f, "MEAS", meas);
        }
        for (const MeasureSpec& m : measures) {
            Bytes cond(38, 0);
            int count = 0;
            Set8(cond, 2, m.numerator);
            Set8(cond, 3, m.denominator);
            Set16(cond, 8, m.barTicks);
            for (int code : m.repeatCodes) {
                Bytes body(45, 0);
                Set8(body, 9, code);
                const Bytes e = Element(49, body);
                cond.insert(cond.end(), e.begin(), e.end());
                ++count;
            }
            if (m.numericEnding) {
                const Bytes e = Element(50, Bytes(41, 0));
                cond.insert(cond.end(), e.begin(), e.end());
                ++count;
            }
            Set16(cond, 0, count);
            Chunk(f, "COND", cond);
        }
        for (int t = 0; t < tracks; ++t) {
            for (std::size_t i = 0; i < measures.size(); ++i) {
                Bytes bdat{0, 0};
                const std::vector<Bytes>* elements = nullptr;
                if (t == 0) elements = &measures[i].track0;
                else if (t == 1) elements = &measures[i].track1;
                else if (static_cast<std::size_t>(t - 2) < extraTracks.size() && i < extraTracks[static_cast<std::size_t>(t - 2)].size())
                    elements = nullptr;
                if (elements)
                    for (const Bytes& e : *elements) bdat.insert(bdat.end(), e.begin(), e.end());
                if (t >= 2 && static_cast<std::size_t>(t - 2) < extraTracks.size() && i == 0)
                    for (const Bytes& e : extraTracks[static_cast<std::size_t>(t - 2)]) bdat.insert(bdat.end(), e.begin(), e.end());
                Chunk(f, "BDAT", bdat);
            }
        }
        f.insert(f.end(), {'O', 'V', 'E', 'R'});
        return f;
    }
};

}  // namespace evo
