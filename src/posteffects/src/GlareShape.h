#pragma once

#include <cstdint>

namespace Qvx {

// The glare shapes, as stored in `DataGlareParameters::shape`; there is no value 0.
enum class GlareShape : int32_t
{
    Bloom = 1,
    LensFlare = 2,
    Standard = 3,
    CheapLens = 4,
    AfterImage = 5,
    FilterCrossScreen = 6,
    FilterCrossScreenSpectral = 7,
    FilterSnowCross = 8,
    FilterSnowCrossSpectral = 9,
    FilterSunnyCross = 10,
    FilterSunnyCrossSpectral = 11,
    HorizontalStreak = 12,
    VerticalStreak = 13,
};

} // namespace Qvx
