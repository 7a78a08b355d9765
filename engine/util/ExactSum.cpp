/*
 * Prints an exact sum in full decimal through CDecimalText, since standard streams have no 128-bit
 * output.
 */
#include "engine/util/ExactSum.h"

#include <ostream>

#include "engine/util/DecimalText.h"

namespace quelbrin {

std::ostream& operator<<(std::ostream& out, const CExactSum& sum) {
    return out << static_cast<std::string_view>(CDecimalText(sum.Value()));
}

}  // namespace quelbrin
