#pragma once

#include "score/paged/PagedReader.h"

namespace Overture {

// The page reader in staff notation: rests and seconds on their staff positions, beams between the
// staves of their ends, a whole rest in a measure without containers. Nothing in the app constructs
// it; it feeds the page drawing. A failed load is not logged; `lastError` tells why.
class OveParse2 : public ScoreEntries<OveParse2, PagedReader> {
public:
    OveParse2();
};

}  // namespace Overture
