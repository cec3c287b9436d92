/*
 * Constructs the staff-notation page reader by handing true to ScoreEntries.
 */
#include "score/paged/OveParse2.h"

namespace Overture {

OveParse2::OveParse2() : ScoreEntries(true) {}

}  // namespace Overture
