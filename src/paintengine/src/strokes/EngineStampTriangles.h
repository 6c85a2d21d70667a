#pragma once

// The geometry side of mesh stamps: streaming a stamp's triangle indices into the mesh's element ring while
// marking the blocks their UV boxes touch in the stamp coverage mask, marking without streaming, drawing a
// streamed range, the world box of a stamp with its small-stamp test, and the texel margin of a pass.
//
// Engine GL thread only; nothing here locks.

#include "oglutils/src/OglStreamBuffer.h"
#include "paintengine/src/strokes/EngineRoiBlockMask.h"

#include <Eigen/Core>
#include <cstdint>

namespace Qvx::PaintEngine {

class EngineMeshStampGeometry;
struct EngineMeshTexelScale;

// The consumer's handle on the element stream: binds the stream only when needed, once per name.
using EngineStampsElementStream = OglUtils::OglDeferredBufferBinder;

// Binds the stream's buffer to its target (with the vertex array of the pass bound), also after a release.
void engageElementStream(EngineStampsElementStream& binding);

// Streams the triangles' indices (12 bytes each) and returns their stream range; an empty list gives an empty
// range. When `mask` is given, the block rectangle of every triangle's UV box is ORed into it, skipped when it
// equals the previous triangle's. A full ring waits on the GPU's fences; a write that passes the ring's end
// goes on at offset 0.
OglUtils::OglStreamRange writeStampTriangles(EngineStampsElementStream& binding, EngineMeshStampGeometry& geometry,
    const uint32_t* triangles, uint32_t count, EngineStampsCoverageMask* mask);
// The same marking, without streaming.
void markTrianglesCoverage(
    const EngineMeshStampGeometry& geometry, const uint32_t* triangles, uint32_t count, EngineStampsCoverageMask& mask);
// Draws the range's triangles (GL_TRIANGLES, 32-bit indices) from the ring with the bound vertex array and
// program, in two draws when the range wraps, and lets the stream place a fence behind the draws.
void drawStreamRange(EngineStampsElementStream& binding, const OglUtils::OglStreamRange& range);

// The UV stamps' marking and the mask's word scan are the block mask's own.
inline void markPointStampsCoverage(EngineStampsCoverageMask& mask, const EngineStampItemUV* items, uint64_t first,
    uint64_t last, uint64_t step, float widthOverHeight = 1.0f)
{
    mask.markUVStamps(items, first, last, step, widthOverHeight);
}
inline EngineRect coverageBounds(
    const uint64_t* rows, int32_t wordsPerRow, int32_t rowCount, int32_t columnBegin, int32_t columnEnd)
{
    return scanBlockBits(rows, wordsPerRow, rowCount, columnBegin, columnEnd);
}

// A stamp's box in world space.
struct EngineStampBox
{
    Eigen::Vector3f min = Eigen::Vector3f::Zero();
    Eigen::Vector3f max = Eigen::Vector3f::Zero();
    float volume() const
    {
        const Eigen::Vector3f e = max - min;
        return e.x() * e.y() * e.z();
    }
};

// The world box of the stamp whose matrix `toStamp` (column-major) maps world space into stamp space, where
// the footprint spans x, y in [0, 1] and z in [-0.5, 0.5]; widened on x and y by up to `margin`.
EngineStampBox stampWorldBox(const float* toStamp, float margin);
// A stamp whose box holds at most a fifth of the mesh volume is drawn from its own triangles.
inline bool isSmallStamp(const EngineStampBox& box, float meshVolume)
{
    return box.volume() <= 0.2f * meshVolume;
}

// The world size of one texel of the material: the mesh's largest world length per UV length over the texture
// resolution's smaller side, as (m, m, m, 1).
Eigen::Vector4f stampTexelMargin(const EngineMeshTexelScale& scale, int32_t log2Width, int32_t log2Height);

} // namespace Qvx::PaintEngine
