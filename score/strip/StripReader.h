#pragma once

#include <cstdint>
#include <vector>

#include "score/read/FullScoreReader.h"

namespace Overture {

// The full-score reader that lays a score out on one strip while reading it, shared by the
// numbered-notation reader OveParse3 and the staff-notation reader OveParse, which differ only in
// the values of `StripVariant`. One object serves one load.
class StripReader : public FullScoreReader {
public:
    using StripVariant = FullScoreReader::Variant;

    explicit StripReader(const StripVariant& variant);

    int screenWidth = 0;

    void loadStream(const std::vector<std::uint8_t>& oveByte) override;

protected:
    void Publish(bool withHands) override;
    void PlaceNoteOn(MidEvent& on) override;
};

// The two load entries of a strip reader and its drawing hook.
template <class Reader>
using StripEntries = ScoreEntries<Reader, StripReader>;

}  // namespace Overture
