/*
 * Builds the staff-notation reader with margin 60 and its two flags.
 */
#include "score/strip/OveParse.h"

namespace Overture {

OveParse::OveParse() : ScoreEntries(StripVariant{60, true, false}) {}

}  // namespace Overture
