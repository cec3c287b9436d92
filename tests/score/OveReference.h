/*
 * Supplies the fixture tests with input files, expected values and places to cut. ReadReference
 * finds its facts in the XML by plain string search, walking measures, then voices, then chords
 * and rests, and carries the time signature and the running tick from one measure to the next, at
 * 480 ticks a quarter. CutsOf works on the OVE bytes instead and relies on OveChunkWalker for the
 * chunk limits. A file that cannot be opened reads as empty and leads to an empty score, so
 * callers have to check sizes before comparing.
 */
#pragma once

// The OVE fixtures and a small reader of the facts of their reference readings: measures, time
// signatures, keys, tempos, and the pitches and onsets of one staff.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "score/format/OveBytes.h"

namespace ovefixtures {

namespace fs = std::filesystem;

// VELTO_SOURCE_DIR has to be defined by the build; the fixtures are read from the source tree,
// whatever the working directory.
inline fs::path FixtureDir() { return fs::path(VELTO_SOURCE_DIR) / "tests/score/fixtures/ove"; }

inline std::vector<std::uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)), {});
}

inline std::string ReadText(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

// Directory order is unspecified, hence the sort, which keeps runs comparable. The rfind from
// position 0 is a starts-with test that leaves out the version-3 files. The reference files drop
// out because their extension is .mscx. A missing directory throws.
inline std::vector<fs::path> Version4Files() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(FixtureDir()))
        if (e.path().extension() == ".ove" && e.path().filename().string().rfind("[ove3]", 0) != 0)
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// ---- a tiny reader of the few XML facts needed ----

// Text between <tag> and </tag> at or after pos, or nullopt.
inline std::optional<std::string> Inner(const std::string& xml, const std::string& tag, std::size_t from = 0,
                                 std::size_t to = std::string::npos) {
    // Only a bare opening tag matches; one with attributes is not found.
    const std::size_t a = xml.find("<" + tag + ">", from);
    // The limit applies to where the opening tag starts, so a match beyond the current measure or
    // chord counts as absent.
    if (a == std::string::npos || (to != std::string::npos && a >= to)) return std::nullopt;
    const std::size_t b = xml.find("</" + tag + ">", a);
    if (b == std::string::npos) return std::nullopt;
    const std::size_t s = a + tag.size() + 2;
    return xml.substr(s, b - s);
}

// Ordered by onset and then pitch, so two sorted lists can be compared index by index even when
// chords list their notes differently.
struct RefNote {
    int onset;
    int pitch;
    bool operator<(const RefNote& o) const { return std::tie(onset, pitch) < std::tie(o.onset, o.pitch); }
    bool operator==(const RefNote& o) const { return onset == o.onset && pitch == o.pitch; }
};

// A value is present only where the measure states it. Callers keep the last time and key
// themselves when these are empty.
struct RefMeasure {
    std::optional<std::pair<int, int>> time;
    std::optional<int> key;
    std::vector<int> tempos;  // beats per minute
};

struct RefScore {
    std::vector<RefMeasure> measures;
    std::vector<RefNote> notes;  // of the staff read
};

inline int DurationTicks(const std::string& type, int measureTicks) {
    static const std::map<std::string, int> ticks = {{"whole", 1920}, {"half", 960}, {"quarter", 480},
                                                     {"eighth", 240}, {"16th", 120}, {"32nd", 60}, {"64th", 30}};
    // A rest of type "measure" has no length of its own and takes that of the bar. An unknown type
    // counts as 0 ticks.
    if (type == "measure") return measureTicks;
    auto it = ticks.find(type);
    return it == ticks.end() ? 0 : it->second;
}

inline RefScore ReadReference(const fs::path& p, int staffNumber = 1) {
    const std::string xml = ReadText(p);
    RefScore score;
    // The staff holding the measures, after the part's staff definitions.
    const std::string staffTag = "<Staff id=\"" + std::to_string(staffNumber) + "\">";
    // The same staff tag can occur inside the part's definitions, so the search starts after the
    // first </Part>. Without that tag nothing is found and the score stays empty.
    std::size_t staff = xml.find(staffTag, xml.find("</Part>"));
    if (staff == std::string::npos) return score;
    const std::size_t staffEnd = xml.find("</Staff>", staff);
    int measureStart = 0;
    int numerator = 4, denominator = 4;
    std::size_t pos = staff;
    for (;;) {
        const std::size_t m = xml.find("<Measure", pos);
        if (m == std::string::npos || m > staffEnd) break;
        const std::size_t mEnd = xml.find("</Measure>", m);
        RefMeasure meas;
        if (auto n = Inner(xml, "sigN", m, mEnd)) {
            numerator = std::stoi(*n);
            denominator = std::stoi(*Inner(xml, "sigD", m, mEnd));
            meas.time = std::make_pair(numerator, denominator);
        }
        if (auto k = Inner(xml, "accidental", m, mEnd)) meas.key = std::stoi(*k);
        // The file gives beats per second: 2 becomes 120. Rounding matters because 1.66667 * 60 is
        // not exactly 100.
        for (std::size_t t = xml.find("<tempo>", m); t < mEnd; t = xml.find("<tempo>", t + 1))
            meas.tempos.push_back(static_cast<int>(std::lround(std::stod(*Inner(xml, "tempo", t)) * 60)));
        // Multiplying first keeps the integer division exact: 6/8 gives 11520 / 8 = 1440, while 6
        // / 8 alone would be 0.
        const int measureTicks = 1920 * numerator / denominator;
        // Voices: chords and rests one after another, with tuplets and dots.
        for (std::size_t v = xml.find("<voice>", m); v < mEnd; v = xml.find("<voice>", v + 1)) {
            const std::size_t vEnd = xml.find("</voice>", v);
            // Voices sound together, so each one starts again at the beginning of the measure.
            int at = measureStart;
            int tupletNormal = 1, tupletActual = 1;
            std::size_t q = v;
            for (;;) {
                const std::size_t c = xml.find("<Chord>", q), r = xml.find("<Rest>", q), tu = xml.find("<Tuplet", q),
                                  et = xml.find("<endTuplet/>", q);
                // A tag that is not found gives npos, the largest value, so it never wins the
                // minimum, and when none is left the loop ends.
                const std::size_t next = std::min({c, r, tu, et});
                if (next >= vEnd) break;
                if (next == tu) {
                    // The ratio applies to the chords and rests that follow, until endTuplet. An
                    // eighth in a triplet lasts 240 * 2 / 3 = 160.
                    tupletNormal = std::stoi(*Inner(xml, "normalNotes", tu));
                    tupletActual = std::stoi(*Inner(xml, "actualNotes", tu));
                    q = xml.find("</Tuplet>", tu) + 1;
                    continue;
                }
                if (next == et) {
                    tupletNormal = tupletActual = 1;
                    q = et + 1;
                    continue;
                }
                const bool chord = next == c;
                const std::size_t end = xml.find(chord ? "</Chord>" : "</Rest>", next);
                int d = DurationTicks(*Inner(xml, "durationType", next, end), measureTicks);
                // One dot on a quarter gives 960 - 240 = 720, two give 960 - 120 = 840.
                if (auto dots = Inner(xml, "dots", next, end)) d = d * 2 - (d >> std::stoi(*dots));
                d = d * tupletNormal / tupletActual;
                // A grace note is recorded at the current tick but takes no time, so the main note
                // after it gets the same onset.
                const bool grace = xml.find("<acciaccatura", next) < end || xml.find("<appoggiatura", next) < end ||
                                   xml.find("<grace", next) < end;
                if (chord)
                    for (std::size_t n = xml.find("<pitch>", next); n < end; n = xml.find("<pitch>", n + 1))
                        score.notes.push_back({at, std::stoi(*Inner(xml, "pitch", n))});
                if (!grace) at += d;
                q = end + 1;
            }
        }
        // Advances by the time signature and not by what the voices held, so a voice that is not
        // filled up cannot shift later measures.
        measureStart += measureTicks;
        score.measures.push_back(meas);
        pos = mEnd;
    }
    std::sort(score.notes.begin(), score.notes.end());
    return score;
}

// Where to cut a file: inside each chunk (its tag, its size or count, its body, one byte short of its
// end) and at each boundary between chunks; `lastMeasureData` is the end of the last BDAT chunk.
struct Cuts {
    std::vector<std::size_t> inside, boundaries;
    // Stays 0 when the file has no BDAT chunk.
    std::size_t lastMeasureData = 0;
};

// The walker throws OveError on broken framing, so this is meant for whole files.
inline Cuts CutsOf(const std::vector<std::uint8_t>& bytes) {
    using namespace Overture;
    Cuts cuts;
    OveChunkWalker walker{ByteView(bytes)};
    OveChunk chunk;
    while (walker.next(chunk)) {
        // Two bytes in splits the four-letter tag; five bytes in leaves one byte of the size or
        // count. A bare tag has neither, so it gets no second cut.
        cuts.inside.push_back(chunk.offset + 2);
        if (chunk.framing != ChunkFraming::Bare) cuts.inside.push_back(chunk.offset + 5);
        if (chunk.framing == ChunkFraming::Sized && chunk.body.size() > 0) {
            // The body starts 8 bytes in, after tag and size. A body of 10 is cut at 13 and 17; a
            // body of 1 gives 8 twice.
            cuts.inside.push_back(chunk.offset + 8 + chunk.body.size() / 2);
            cuts.inside.push_back(chunk.offset + 8 + chunk.body.size() - 1);
        }
        // The walker already stands behind the chunk just read, so the final boundary can be the
        // end of the file, which cuts nothing off.
        cuts.boundaries.push_back(walker.pos());
        if (chunk.tag == "BDAT") cuts.lastMeasureData = walker.pos();
    }
    return cuts;
}

}  // namespace ovefixtures
