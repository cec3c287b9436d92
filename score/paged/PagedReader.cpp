// The page readers' state, their geometry in page pixels and what they publish.
#include "score/paged/PagedReader.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/ScenePublicVar.h"
#include "engine/Application.h"
#include "score/pipeline/HandOff.h"

namespace Overture {

namespace {

// Positions come from the pages alone: no strip margin, beams and hairpins end within their line,
// and unchanged keys and time signatures keep their values, marked by 1000.
ReaderVariant PageLayout() {
    ReaderVariant v;
    v.MyOffset = 0;
    v.tempoAsMetaEvent = true;
    v.markUnchanged = true;
    v.beamEndAfterStart = true;
    v.underlinesOnBeamStaves = true;
    v.everyLyricIsFingering = true;
    return v;
}

FullScoreReader::Variant PageVariant(bool staffNotation) {
    FullScoreReader::Variant v;
    v.MyOffset = 0;
    v.staffNotation = staffNotation;
    v.logFailures = false;
    v.nominalLengths = false;
    v.accidentalsPerMeasure = false;
    v.numberedFollowsCross = false;
    v.dsLink = DsLink::PastSegno;
    return v;
}

}  // namespace

PagedReader::PagedReader(bool staffNotation) : FullScoreReader(PageLayout(), PageVariant(staffNotation)) {
    // This writes a shared setting that outlives the reader; at other screen sizes the current
    // value is left alone.
    if (engine::Screen::width == 2560 && engine::Screen::height == 1080) ScenePublicVar::oneScreenPage = 4;
}

void PagedReader::TrakParse(const ByteView& tmp) {
    TrakRecord r = DecodeTrak(tmp);
    // The page readers play the written pitch.
    r.transposition = 0;
    AddTrack(r);
    trakHead.back().percent = r.percent;
}

int PagedReader::Scaled(long long fileUnits) const {
    // Before a PAGE chunk has given a width there is no scale, so lengths come out as 0 instead of
    // dividing by zero.
    if (widthRead == 0) return 0;
    // Multiplying first keeps the fraction that an early division would lose: with widthByMe 1000
    // and widthRead 3000, 1500 file units give 500 pixels.
    return CheckedInt(fileUnits * ScenePublicVar::widthByMe / widthRead, "page pixels");
}

Line& PagedReader::lineAt(int page, int line) {
    if (page < 0 || page >= static_cast<int>(pageData.size()))
        throw OveError("page " + std::to_string(page) + " of the " + std::to_string(pageData.size()) + " pages read");
    auto& lines = pageData[static_cast<std::size_t>(page)].line;
    if (line < 0 || line >= static_cast<int>(lines.size()))
        throw OveError("line " + std::to_string(line) + " of the " + std::to_string(lines.size()) + " lines of page " +
                       std::to_string(page));
    return lines[static_cast<std::size_t>(line)];
}

// Shares the checks of the other overload; the cast is sound because that one changes nothing.
const Line& PagedReader::lineAt(int page, int line) const { return const_cast<PagedReader*>(this)->lineAt(page, line); }

PagedReader::LineNotes& PagedReader::notesOf(int page, int line) {
    // Called for its range checks alone, so a bad index fails with an OveError that names the page
    // or line. lineNotes_ must have the same shape as pageData for the lookup below.
    lineAt(page, line);
    return lineNotes_.at(static_cast<std::size_t>(page)).at(static_cast<std::size_t>(line));
}

// Shares the line's width among its measures by measBarLength, so those lengths and their total
// must be complete first. Each sharp or flat takes 9 pixels, the line start 60, and the first line
// of the score 30 more. A line of 1000 with two sharps has 922 left, or 892 as the first line; a
// measure holding a quarter of the total gets 230.5 or 223.
void PagedReader::MeasPosXprocess(int page, int line) {
    Line& l = lineAt(page, line);
    const Page& p = pageData[static_cast<std::size_t>(page)];
    const long long keyWidth = 9LL * std::abs(static_cast<long long>(l.staff.at(0).key));
    const long long firstLine = page == 0 && line == 0 ? 30 : 0;
    const long long available = l.lineLenghtRead - keyWidth - 60 - firstLine;
    // The room taken off the width is added to the start, so the last measure ends at the line's
    // right edge.
    float x = l.leftXoffset + static_cast<float>(p.leftMargin + keyWidth + 60 + firstLine);
    for (Meas& m : l.meas) {
        // A line of no bar length gives its measures no width.
        m.measLength = l.lineMeasLenghtCount != 0
                           ? static_cast<float>(available) * static_cast<float>(m.measBarLength) / l.lineMeasLenghtCount
                           : 0.0f;
        m.measStartX = x;
        x += m.measLength;
    }
}

// Maps a file offset to an x inside the measure, after setting aside room for the signatures drawn
// there. It needs the start and width that MeasPosXprocess computed.
float PagedReader::NoteDataOffset(int page, int line, int meas, int offsetX) const {
    const auto& measures = lineAt(page, line).meas;
    if (meas < 0 || meas >= static_cast<int>(measures.size()))
        throw OveError("measure " + std::to_string(meas) + " of a line of " + std::to_string(measures.size()));
    const Meas& m = measures[static_cast<std::size_t>(meas)];
    float start = m.measStartX;
    float width = m.measLength;
    // A key or time signature shown in the measure (below 100: not marked unchanged) takes its room first.
    if (meas != 0 && m.key < 100) {
        // Values beyond 10 either way carry an extra 10, which is removed before the signs are
        // counted: 12 counts as 2 and takes 28 pixels, -13 counts as 3 and takes 37.
        const int k = m.key > 10 ? m.key - 10 : (m.key < -10 ? m.key + 10 : m.key);
        const float room = static_cast<float>(9 * std::abs(k) + 10);
        start += room;
        width -= room;
    }
    // Offsets run from -64 at the left end to 1024 at the right, so 480 lies halfway.
    const float along = static_cast<float>(offsetX + 64) / 1088.0f;
    // A time signature that is shown takes 40 pixels. With start 100, width 300 and offset 480 the
    // result is 140 + 260 * 0.5 = 270, against 250 without it.
    if (m.numerator < 100) return start + 40.0f + (width - 40.0f) * along;
    return start + width * along;
}

float PagedReader::NoteDataOffset(int meas, int offsetX) const {
    return NoteDataOffset(at_.page, at_.line, meas, offsetX);
}

float PagedReader::staffCentre(int track) const {
    const Line& line = lineAt(at_.page, at_.line);
    if (track < 0 || track >= static_cast<int>(line.staff.size()))
        throw OveError("staff " + std::to_string(track) + " of a line of " + std::to_string(line.staff.size()) +
                       " staves");
    return static_cast<float>(line.staff[static_cast<std::size_t>(track)].centerOffsetY);
}

int PagedReader::SpanEndMeasure(int measureIndex, int measuresOn) const {
    const long long last = lineAt(at_.page, at_.line).barCount - 1;
    // A span stops at the last measure of its line: with 4 bars, index 2 and 3 measures on, the
    // result is 3. The sum is made in long long so it cannot overflow before it is limited.
    return static_cast<int>(std::min(static_cast<long long>(measureIndex) + measuresOn, last));
}

bool PagedReader::FirstMeasureOfScore(int measureIndex) const {
    return at_.page == 0 && at_.line == 0 && measureIndex == 0;
}

// The index counts within the line under the cursor, not within the score, so the same number
// means another measure once the walk moves on.
Meas& PagedReader::measAt(int index) {
    auto& measures = lineAt(at_.page, at_.line).meas;
    if (index < 0 || index >= static_cast<int>(measures.size()))
        throw OveError("measure " + std::to_string(index) + " of a line of " + std::to_string(measures.size()) +
                       " measures read");
    return measures[static_cast<std::size_t>(index)];
}

// Turns an index in the line into one in the score: a line whose first measure is 12 gives 14 for
// index 2. firstMeasure stays -1 until a measure record is noted, which is why a negative value is
// refused.
int PagedReader::MeasureOrdinal(int measureIndex) const {
    const int first = const_cast<PagedReader*>(this)->notesOf(at_.page, at_.line).firstMeasure;
    if (first < 0) throw OveError("a line without measure records");
    return first + measureIndex;
}

void PagedReader::PlaceNoteOn(MidEvent& on) {
    on.page = at_.page;
    // Shifts x from the page's own edge to the row of pages side by side. The shift adds to the
    // old value, so it must run once per event.
    on.x += pageX_.at(static_cast<std::size_t>(at_.page));
}

void PagedReader::Publish(bool withHands) {
    FullScoreReader::Publish(withHands);
    PublishPages(pageData, myStaff);
}

}  // namespace Overture
