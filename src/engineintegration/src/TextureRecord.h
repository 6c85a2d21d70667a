#pragma once

#include "engineintegration/src/IEngineResult.h"

namespace Qvx {

// A texture handed out by a render on request. With `ownsTexture` the receiver deletes it (inside a GL
// context) when done; id 0 means nothing was rendered.
struct TextureRecord
{
    bool reserved = false;
    bool ownsTexture = false;
    uint32_t id = 0;
    EngineTexture description;
};

} // namespace Qvx
