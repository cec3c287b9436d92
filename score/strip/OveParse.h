#pragma once

#include "score/strip/StripReader.h"

namespace Overture {

// The full-score reader of the staff-notation strip: rests and seconds on their staff positions,
// beams between the staves of their ends, a whole rest in an empty measure, a margin of 60. A failed
// load is not logged; `lastError` tells why.
class OveParse : public StripEntries<OveParse> {
public:
    OveParse();
};

}  // namespace Overture
