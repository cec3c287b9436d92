/*
 * Builds the numbered-notation reader with margin 30 and the flags reversed.
 */
#include "score/strip/OveParse3.h"

namespace Overture {

OveParse3::OveParse3() : ScoreEntries(StripVariant{30, false, true}) {}

}  // namespace Overture
