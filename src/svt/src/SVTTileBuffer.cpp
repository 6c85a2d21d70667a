/*
 * Forwards allocation and release of tile buffers to the process-wide pool; retain touches only
 * the buffer's own count.
 */
#include "svt/src/SVTTileBuffer.h"

#include "svt/src/SVTTileBufferPool.h"

namespace Qvx::SVT {

SVTTileBuffer* allocateTileBuffer(uint64_t length)
{
    return initSVTTileBufferPool().allocate(length);
}

void retain(SVTTileBuffer* buffer)
{
    buffer->referenceCount.fetch_add(1, std::memory_order_relaxed);
}

void release(SVTTileBuffer*& holder)
{
    initSVTTileBufferPool().release(holder);
}

} // namespace Qvx::SVT
