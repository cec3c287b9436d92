// The walk of the full-score strip readers, and what they publish.
#include "score/strip/StripReader.h"

#include <string>

#include "engine/Application.h"
#include "score/pipeline/HandOff.h"

namespace Overture {

namespace {

// Three lines a screen on screens more than twice as wide as high.
int LinesPerScreen(int width, int height) {
    // 2400 by 1080 is 2.22 and gives three lines, 1920 by 1080 is 1.78 and gives two. A height of
    // 0 is tested first and gives two.
    return height != 0 && static_cast<float>(width) / static_cast<float>(height) > 2.0f ? 3 : 2;
}

ReaderVariant StripLayout(const StripReader::StripVariant& variant) {
    ReaderVariant v;
    v.staffSpace = 70;
    v.MyOffset = variant.MyOffset;
    v.oneScreenLineCount = LinesPerScreen(engine::Screen::width, engine::Screen::height);
    v.tempoAsMetaEvent = true;
    return v;
}

}  // namespace

StripReader::StripReader(const StripVariant& variant) : FullScoreReader(StripLayout(variant), variant) {
    screenWidth = engine::Screen::width;
    screenHeight = engine::Screen::height;
}

// The base publishes first, then the strip adds its lines, screens, lyrics and measures of the
// staff.
void StripReader::Publish(bool withHands) {
    FullScoreReader::Publish(withHands);
    PublishStrip(lineData, oneScreenLine, trueLyric, staffCenter, staffSpace, LineSpace);
}

// The file must hold all measure conditions before any measure data, and the data track by track,
// N measures each. `at` carries the position through both passes.
void StripReader::loadStream(const std::vector<std::uint8_t>& oveByte) {
    // With a staff space of 70 and a screen 1080 high this is 35 + 810 = 845.
    staffCenter = static_cast<float>(staffSpace / 2 + (screenHeight * 3) / 4);
    const ByteView file(oveByte, "file");
    BeginWalk(file.size());
    OveChunkWalker walker(file);
    OveChunk chunk;
    WalkPosition at;
    int conds = 0;
    std::size_t bdats = 0;
    bool laidOut = false;
    // A reference, because the count is still to be filled in while the chunks are walked.
    const auto& N = at.measures;
    while (walker.next(chunk)) {
        const std::string& tag = chunk.tag;
        if (ReadCommonChunk(chunk, file.size() - walker.pos(), at)) continue;
        if (tag == "COND") {
            // Checked before parsing, so a surplus condition never reaches a measure index past
            // the count.
            if (++conds > N) throw OveError("more measure conditions than the " + std::to_string(N) + " measures counted");
            parseCond(chunk.body, at.measure);
            // The last condition completes the widths, so the layout runs here, once the number of
            // measures is known to agree. The index then starts over for the measure data.
            if (++at.measure == N) {
                if (measData.size() != static_cast<std::size_t>(N))
                    throw OveError("the score counts " + std::to_string(N) + " measures and has " +
                                   std::to_string(measData.size()));
                MeasPosXprocess();
                laidOut = true;
                at.measure = 0;
            }
        } else if (tag == "BDAT") {
            if (!laidOut) throw OveError("measure data before the measures are laid out");
            // The last argument is true at the first measure of each track.
            BdatStep(chunk.body, at.measure, at.track, at.measure == 0);
            ++bdats;
            if (++at.measure == N) {
                ++at.track;
                // The next track starts again at the left end of the strip, so its notes begin on
                // the first screen.
                screenI = 0;
                at.measure = 0;
            }
        }
        // TRKL, PAGL, LINL: counts not used; other sized chunks skipped; bare tags step on.
    }
    // The empty byte array ends here too: a load that read nothing is refused, not reported as read.
    if (measData.empty()) throw OveError("the score has no measures");
    if (!laidOut || measData.size() != static_cast<std::size_t>(N))
        throw OveError("the score counts " + std::to_string(N) + " measures, has " + std::to_string(measData.size()) +
                       " and conditions for " + std::to_string(conds));
    // Catches a file that ends early; data beyond the expected number is not an error here.
    const std::size_t expected = static_cast<std::size_t>(N) * trakHead.size();
    if (bdats < expected)
        throw OveError("measure data for " + std::to_string(bdats) + " of " + std::to_string(expected) +
                       " measures of its tracks");
}

// Expects the notes of a track from left to right. One call moves on by one screen at most, even
// for a note further away, and a note on an edge or left of the screen keeps the `screenNO` it
// came with.
void StripReader::PlaceNoteOn(MidEvent& on) {
    // Screens advance one at a time; a note right of the last one stays on it.
    const auto& screen = oneScreenLine.at(static_cast<std::size_t>(screenI));
    if (screen[0] < on.x && on.x < screen[1]) {
        on.screenNO = screenI;
    } else if (on.x > screen[1]) {
        if (screenI + 1 < static_cast<int>(oneScreenLine.size())) ++screenI;
        on.screenNO = screenI;
    }
}

}  // namespace Overture
