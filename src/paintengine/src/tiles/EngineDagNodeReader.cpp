/*
 * Takes one planned read from a consumer's job when a reader is built, reports tiles to the
 * producing node's job as they are consumed, and returns the read on destruction.
 */
#include "paintengine/src/tiles/EngineDagNodeReader.h"

#include "paintengine/src/core/EngineDagNodeBase.h"
#include "paintengine/src/core/EngineDagNodeContext.h"

namespace Qvx::PaintEngine {

namespace {

EngineDagNodeBase* producerOf(EngineDagNodeBase& consumer, uint32_t input)
{
    EngineDagNodeContext* job = consumer.job();
    EngineDagNodeContext* producer = job ? job->takeRead(input) : nullptr;
    return producer ? &producer->node() : nullptr;
}

} // namespace

EngineDagNodeReader::EngineDagNodeReader(EngineDagNodeBase* n)
    : EngineSurfaceReaderBase(n ? n->cache() : nullptr)
    , node(n)
{
}

EngineDagNodeReader::EngineDagNodeReader(EngineDagNodeBase& consumer, uint32_t input)
    : EngineDagNodeReader(producerOf(consumer, input))
{
}

EngineDagNodeReader::~EngineDagNodeReader()
{
    if (node && node->job())
        node->job()->releaseRead();
}

void EngineDagNodeReader::tileConsumed(const EngineTileRect& tile)
{
    // The surface is tested first because a reader without a node has none, and node->job() would
    // then go through null.
    if (!surface || !node->job())
        return;
    node->job()->tileConsumed(tile.x, tile.y);
}

} // namespace Qvx::PaintEngine
