#include "score/strip/OveParse.h"

namespace Overture {

OveParse::OveParse() : StripEntries(StripVariant{60, true, false}) {}

}  // namespace Overture
