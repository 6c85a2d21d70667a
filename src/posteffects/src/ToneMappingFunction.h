#pragma once

#include <cstdint>

namespace Qvx {

// The tone-mapping curves, as stored in `DataToneMappingParameters::functionIndex`.
enum class ToneMappingFunction : int32_t
{
    Auto = -1,
    Linear = 0,
    LinearSat = 1,
    Sensitometric = 2,
    Reinhard = 3,
    ReinhardLum = 4,
    Log = 5,
    LogLum = 6,
};

} // namespace Qvx
