#pragma once

// Reads the output of a render-graph node during a frame. The node's render job counts, per output tile,
// the reads still to come: the reader that brings a count to zero releases the tile (or files it with the
// pool as retained memory when the job's output is kept). The reader holds one of the job's planned reads
// until it is destroyed; the last one settles the tiles nobody read. Engine thread only.

#include "paintengine/src/core/EngineSurfaceReader.h"

#include <cstdint>

namespace Qvx::PaintEngine {

class EngineDagNodeBase;

class EngineDagNodeReader : public EngineSurfaceReaderBase
{
public:
    // The back end's own read of the node's output (no surface when the node holds none).
    explicit EngineDagNodeReader(EngineDagNodeBase* node);
    // One read reservation of input `input` of `consumer`: no node and no surface when none is left, when the
    // input has no producer or lies past the consumer's inputs.
    EngineDagNodeReader(EngineDagNodeBase& consumer, uint32_t input);
    ~EngineDagNodeReader() override;

    void tileConsumed(const EngineTileRect& tile) override;

    EngineDagNodeBase* node = nullptr;
};

} // namespace Qvx::PaintEngine
