#pragma once

// A source of per-stamp pixels for the stamps node (a colour source, a second source, a stencil): it answers a
// request key with a tile renderer that accepts it, reusing one it made before or making one. Nodes hold it
// through weak links, so a factory that goes away leaves them without the source.
//
// Engine thread only.

#include "paintengine/src/IntrusiveWeakObject.h"

#include <array>
#include <cstdint>

namespace Qvx::PaintEngine {

class EngineTileRendererBase;

// Five integers that say what kind of render a stamps renderer wants of a source.
struct EngineSourceRequestKey
{
    std::array<int32_t, 5> values {};

    bool operator==(const EngineSourceRequestKey& o) const { return values == o.values; }
};

class EngineSourceFactoryBase : public IntrusiveWeakObject
{
public:
    // The renderer for the key, owned by the factory; null when it renders nothing for it.
    virtual EngineTileRendererBase* renderer(const EngineSourceRequestKey& key) = 0;
};

} // namespace Qvx::PaintEngine
