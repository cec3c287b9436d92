/*
 * Constructs the numbered-notation page reader by handing false to ScoreEntries.
 */
#include "score/paged/OveParse4.h"

namespace Overture {

OveParse4::OveParse4() : ScoreEntries(false) {}

}  // namespace Overture
