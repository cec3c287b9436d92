#pragma once

#include "score/paged/PagedReader.h"

namespace Overture {

// The page reader in numbered notation: the notes of a chord stacked 40 apart on their staff's
// middle line, underline bars for short notes, simultaneous voices merged, naturals rewritten for
// movable do against the sharps and flats of the whole load. Nothing in the app constructs it; it
// feeds the numbered page drawing. A failed load is not logged; `lastError` tells why.
class OveParse4 : public ScoreEntries<OveParse4, PagedReader> {
public:
    OveParse4();
};

}  // namespace Overture
