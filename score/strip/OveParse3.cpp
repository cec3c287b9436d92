#include "score/strip/OveParse3.h"

namespace Overture {

OveParse3::OveParse3() : StripEntries(StripVariant{30, false, true}) {}

}  // namespace Overture
