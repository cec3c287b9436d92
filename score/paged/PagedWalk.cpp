// The walk of the page readers: a cursor of page, line, measure and staff runs through the lines for
// the staff records, then once for the measures, once for their conditions and once for each track's
// measure data; and the page, line, staff and measure records in page pixels.
#include "score/paged/PagedReader.h"

#include <algorithm>
#include <climits>
#include <string>

#include "core/ScenePublicVar.h"

namespace Overture {

namespace {
// The smallest chunk (tag, size and the fields read) that can describe one line of a page.
constexpr long long kLineChunkBytes = 8 + 18;
}  // namespace

void PagedReader::loadStream(const std::vector<std::uint8_t>& oveByte) {
    const ByteView file(oveByte, "file");
    fileSize_ = file.size();
    OveChunkWalker walker(file);
    OveChunk chunk;
    Cursor& c = at_;
    bool measuresDone = false, conditionsDone = false;
    long long bdats = 0;
    while (walker.next(chunk)) {
        const std::string& tag = chunk.tag;
        if (ReadTrackOrHandChunk(chunk)) continue;
        if (tag == "TRKL") {
            c.staves = chunk.count;
        } else if (tag == "PAGL") {
            c.page = 0;
        } else if (tag == "PAGE") {
            PageParse(chunk.body, file.size() - walker.pos());
        } else if (tag == "LINL" || tag == "BARL") {
            c.page = c.line = 0;
        } else if (tag == "LINE") {
            LineParse(chunk.body, c.page, c.line);
            c.staff = 0;
        } else if (tag == "STAF") {
            // Without a staff count every line's staves would fall on the first line.
            if (c.staves == 0) throw OveError("staff records with no staves counted");
            StaffParse(chunk.body, c.staff, c.page, c.line);
            if (c.staff + 1 >= c.staves) {
                c.staff = 0;
                NextLine();
            } else {
                ++c.staff;
            }
        } else if (tag == "MEAS") {
            // Each pass ends on the last line's last measure: one more would rewrite the first line.
            if (measuresDone) throw OveError("a measure record past the last line's last measure");
            const Line& line = measureLine();
            MeasParse(chunk.body, c.measure, c.page, c.line);
            if (c.measure + 1 >= line.barCount) {
                c.measure = 0;
                if (NextLine()) {
                    c.staff = 0;
                    measuresDone = true;
                }
            } else {
                ++c.measure;
            }
        } else if (tag == "COND") {
            if (!measuresDone) throw OveError("measure conditions before the last measure record");
            if (conditionsDone) throw OveError("measure conditions past the last line's last measure");
            const Line& line = measureLine();
            parseCond(chunk.body, c.measure, c.page, c.line);
            if (c.measure + 1 >= line.barCount) {
                MeasPosXprocess(c.page, c.line);
                c.measure = 0;
                if (NextLine()) {
                    c.staff = 0;
                    conditionsDone = true;
                }
            } else {
                ++c.measure;
            }
        } else if (tag == "BDAT") {
            if (!conditionsDone) throw OveError("measure data before the measures are laid out");
            const Line& line = measureLine();
            BdatStep(chunk.body, c.measure, c.staff, c.page == 0 && c.line == 0 && c.measure == 0);
            ++bdats;
            if (++c.measure >= line.barCount) {
                c.measure = 0;
                // Past the last page the next track begins.
                if (NextLine()) ++c.staff;
            }
        }
        // OVER and the other chunks: nothing read.
    }
    // The empty byte array ends here too: a load that read nothing is refused, not reported as read.
    if (measuresRead_ == 0) throw OveError("the score has no measures");
    if (!conditionsDone) throw OveError("measure conditions for part of the " + std::to_string(measuresRead_) + " measures");
    const long long expected = static_cast<long long>(measuresRead_) * static_cast<long long>(trakHead.size());
    if (bdats < expected)
        throw OveError("measure data for " + std::to_string(bdats) + " of " + std::to_string(expected) +
                       " measures of its tracks");
}

bool PagedReader::NextLine() {
    Cursor& c = at_;
    ++c.line;
    const auto lines = static_cast<int>(pageData.at(static_cast<std::size_t>(c.page)).line.size());
    if (c.line < lines) return false;
    c.line = 0;
    c.page = c.page + 1 >= static_cast<int>(pageData.size()) ? 0 : c.page + 1;
    return c.page == 0;
}

Line& PagedReader::measureLine() {
    Line& line = lineAt(at_.page, at_.line);
    if (line.barCount <= 0)
        throw OveError("line " + std::to_string(at_.line) + " of page " + std::to_string(at_.page) + " has no measures");
    return line;
}

void PagedReader::PageParse(const ByteView& tmp, std::size_t bytesAfter) {
    const PageRecord r = DecodePage(tmp);
    if (r.width > INT_MAX || r.height > INT_MAX) throw OveError("page size beyond 2^31 file units");
    // Each line is described by a chunk of its own after the pages: lines beyond what the rest of
    // the file can hold would only allocate what no chunk fills.
    linesDeclared_ += r.lineCount;
    if (r.lineCount * kLineChunkBytes > static_cast<long long>(bytesAfter) ||
        linesDeclared_ * kLineChunkBytes > static_cast<long long>(fileSize_))
        throw OveError("page of " + std::to_string(r.lineCount) + " lines, more than the file describes");
    widthRead = static_cast<int>(r.width);
    Page page(tracksCount, r.lineCount);
    page.beginLine = r.beginLine;
    page.lineCount = r.lineCount;
    page.staffInterval = r.staffInterval;
    page.lineInterval = r.lineInterval;
    page.staffInlineInterval = r.staffInlineInterval;
    page.lineBarCount = r.lineBarCount;
    page.pageLineCount = r.pageLineCount;
    page.pageWidth = ScenePublicVar::widthByMe;
    page.pageHeight = Scaled(r.height);
    // Pages lie side by side.
    pageX_.push_back(pageData.empty() ? 0.0f : pageX_.back() + static_cast<float>(pageData.back().pageWidth));
    pageData.push_back(std::move(page));
    lineNotes_.emplace_back(static_cast<std::size_t>(r.lineCount));
}

void PagedReader::LineParse(const ByteView& tmp, int pageIndex, int lineIndex) {
    const LineRecord r = DecodeLine(tmp);
    Line& line = lineAt(pageIndex, lineIndex);
    const Page& page = pageData[static_cast<std::size_t>(pageIndex)];
    line.beginBar = r.beginBar;
    line.barCount = r.barCount;
    line.staffCount = r.staffCount;
    line.yOffset = Scaled(r.yOffset);
    const int left = Scaled(r.signedLeftXoffset);
    const int right = Scaled(r.signedRightXoffset);
    line.leftXoffset = static_cast<float>(left);
    line.rightXoffset = static_cast<float>(right);
    line.lineLenghtRead = CheckedInt(static_cast<long long>(right) + page.pageWidth - left - page.leftMargin -
                                         pageData.front().rightMargin,
                                     "line length");
}

void PagedReader::StaffParse(const ByteView& tmp, int staffNo, int pageIndex, int lineIndex) {
    const StaffRecord r = DecodeStaff(tmp);
    if (staffNo > 1) return;
    Line& line = lineAt(pageIndex, lineIndex);
    const Page& page = pageData[static_cast<std::size_t>(pageIndex)];
    Staff& staff = line.staff.at(static_cast<std::size_t>(staffNo));
    staff.clef = r.clef;
    staff.key = r.key;
    staff.visible = r.visible;
    long long y = static_cast<long long>(page.pageHeight) - page.topMargin - line.yOffset - Scaled(r.offset);
    // Staves keep their distances: 150 below the lowest staff of the line above, 130 between the two.
    if (staffNo == 0 && lineIndex > 0) {
        const int lowest = notesOf(pageIndex, lineIndex - 1).lowestStaff;
        if (lowest >= 0) {
            const long long above = lineAt(pageIndex, lineIndex - 1).staff[static_cast<std::size_t>(lowest)].centerOffsetY;
            if (above - y <= 149) y = above - 150;
        }
    }
    if (staffNo == 1 && notesOf(pageIndex, lineIndex).lowestStaff >= 0) {
        const long long upper = line.staff[0].centerOffsetY;
        if (upper - y <= 129) y = upper - 130;
    }
    staff.centerOffsetY = CheckedInt(y, "staff height");
    LineNotes& notes = notesOf(pageIndex, lineIndex);
    notes.lowestStaff = std::max(notes.lowestStaff, staffNo);
}

void PagedReader::MeasParse(const ByteView& tmp, int measureIndex, int lineIndex) {
    MeasParse(tmp, measureIndex, at_.page, lineIndex);
}

void PagedReader::MeasParse(const ByteView& tmp, int measureIndex, int pageIndex, int lineIndex) {
    if (trakHead.empty()) throw OveError("measure record before any TRAK record");
    const MeasRecord r = DecodeMeas(tmp);
    Line& line = lineAt(pageIndex, lineIndex);
    if (measureIndex != static_cast<int>(line.meas.size()))
        throw OveError("measure record " + std::to_string(measureIndex) + " of a line holding " +
                       std::to_string(line.meas.size()));
    if (measureIndex == 0) notesOf(pageIndex, lineIndex).firstMeasure = measuresRead_;
    line.meas.push_back(NewMeasure(r));
    ++measuresRead_;
    // The line's last measure: the bar lengths of the line summed.
    if (measureIndex + 1 >= line.barCount) {
        long long sum = 0;
        for (const Meas& m : line.meas) sum += m.measBarLength;
        line.lineMeasLenghtCount = static_cast<float>(sum);
    }
    AddBarlineMarkers(line.meas.back());
}

void PagedReader::parseCond(const ByteView& tmp, int measureIndex, int pageIndex, int lineIndex) {
    at_.page = pageIndex;
    at_.line = lineIndex;
    OveReaderState::parseCond(tmp, measureIndex);
}

}  // namespace Overture
