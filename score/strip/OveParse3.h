#pragma once

#include "score/strip/StripReader.h"

namespace Overture {

// The full-score reader of the numbered-notation strip: the score package loader's reader. A failed
// load is logged.
class OveParse3 : public StripEntries<OveParse3> {
public:
    OveParse3();
};

}  // namespace Overture
