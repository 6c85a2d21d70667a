/*
 * Inverted limits let plain min and max updates grow the rectangle without a special case for the
 * first point.
 */
#include "renderer/src/EmptyRect.h"

#include <limits>

namespace Qvx {

void setEmptyRect(int32_t (&rect)[4])
{
    rect[0] = std::numeric_limits<int32_t>::max();
    rect[1] = std::numeric_limits<int32_t>::max();
    rect[2] = std::numeric_limits<int32_t>::min();
    rect[3] = std::numeric_limits<int32_t>::min();
}

} // namespace Qvx
