#pragma once

#include "paintengine/src/EngineDeferredObject.h"

#include <cstdint>

namespace Qvx::PaintEngine {

// What a texture set and the frame's mesh budget need of a texture set's GPU mesh cache: its bytes. The cache
// itself (buffers, element tables, triangle-index images) implements it.
class EngineMeshCacheBase : public EngineDeferredObject
{
public:
    virtual uint64_t byteSize() const = 0;
};

} // namespace Qvx::PaintEngine
