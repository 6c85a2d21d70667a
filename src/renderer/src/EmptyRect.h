#pragma once

#include <cstdint>

namespace Qvx {

// Makes an integer rectangle stored as (x0, y0, x1, y1) the empty one (INT_MAX, INT_MAX, INT_MIN, INT_MIN),
// which the output passes read as the whole target; growing it by any point gives that point.
void setEmptyRect(int32_t (&rect)[4]);

} // namespace Qvx
