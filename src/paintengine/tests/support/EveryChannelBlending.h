#pragma once

// A blending entry of layers and actions that names every channel.

#include "paintdata/src/DataSharedValues.h"

namespace Qvx::PaintEngine::Test {

inline PaintData::DataBlending everyChannel(PaintData::DataBlendingMode mode, float opacity)
{
    PaintData::DataBlending b;
    b.channelTypes = ~0u;
    b.blendingMode = mode;
    b.opacity = opacity;
    return b;
}

} // namespace Qvx::PaintEngine::Test
