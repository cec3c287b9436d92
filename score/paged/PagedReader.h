#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "score/read/FullScoreReader.h"

namespace Overture {

// The full-score reader that keeps the file's page geometry: pages side by side, their lines and the
// two staves of each line, every position in page pixels (x from the page's left edge, y up from its
// bottom), scaled to pages ScenePublicVar::widthByMe wide. A measure is addressed by its page, its
// line and its index in the line; the staff-notation reader OveParse2 and the numbered-notation
// reader OveParse4 differ only in the notation. One object serves one load.
class PagedReader : public FullScoreReader {
public:
    explicit PagedReader(bool staffNotation);

    int measNO = 1;
    int widthRead = 0;  // page width in file units, of the last PAGE chunk
    SharedList<StaffLine> myStaff;

    void loadStream(const std::vector<std::uint8_t>& oveByte) override;

    // Chunk records in page pixels.
    void TrakParse(const ByteView& tmp) override;
    // `bytesAfter`: what the file holds after the chunk, where the page's LINE chunks must fit.
    void PageParse(const ByteView& tmp, std::size_t bytesAfter);
    void LineParse(const ByteView& tmp, int pageIndex, int lineIndex);
    void StaffParse(const ByteView& tmp, int staffNo, int pageIndex, int lineIndex);
    void MeasParse(const ByteView& tmp, int measureIndex, int lineIndex) override;
    void MeasParse(const ByteView& tmp, int measureIndex, int pageIndex, int lineIndex);
    void parseCond(const ByteView& tmp, int measureIndex, int pageIndex, int lineIndex);

    // Geometry: a file length in page pixels; the measures of a line across its width; the x of an
    // offset in a measure of a line.
    int Scaled(long long fileUnits) const;
    void MeasPosXprocess(int page, int line);
    float NoteDataOffset(int page, int line, int meas, int offsetX) const;
    Line& lineAt(int page, int line);
    const Line& lineAt(int page, int line) const;

    // The layout hooks, for the line being read.
    float NoteDataOffset(int meas, int offsetX) const override;
    float staffCentre(int track) const override;
    int SpanEndMeasure(int measureIndex, int measuresOn) const override;
    bool FirstMeasureOfScore(int measureIndex) const override;
    Meas& measAt(int index) override;
    using OveReaderState::measAt;

protected:
    void Publish(bool withHands) override;
    void PlaceNoteOn(MidEvent& on) override;
    int MeasureOrdinal(int measureIndex) const override;

private:
    // Where the walk stands: page, line, measure in the line, staff or track; `staves` of TRKL.
    struct Cursor {
        int page = 0, line = 0, measure = 0, staff = 0, staves = 0;
    };
    // What the walk notes of each line beside the model.
    struct LineNotes {
        int firstMeasure = -1;  // ordinal of its first measure in the score
        int lowestStaff = -1;   // the lowest of its staves read (1 below 0)
    };

    // The cursor's next line; true when it wraps to the first page.
    bool NextLine();
    // The cursor's line, which must have measures.
    Line& measureLine();
    LineNotes& notesOf(int page, int line);

    Cursor at_;
    std::vector<std::vector<LineNotes>> lineNotes_;  // per page and line
    std::vector<float> pageX_;                       // x origin of each page
    std::size_t fileSize_ = 0;
    long long linesDeclared_ = 0;
    int measuresRead_ = 0;
};

}  // namespace Overture
