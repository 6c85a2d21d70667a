#pragma once

// The two maps that let a conversion fill the texels outside a mesh's UV islands: the pad index map (one
// GL_RG16UI texel per texture texel: inside an island, an edge texel with its record number, or the texel
// coordinates of the nearest edge or inside texel) and the pad record map (one GL_RGBA32UI record per edge
// texel: the up to four island texels nearest on the surface, nearest first, with three quantised mixing
// weights in the top bits). Candidates are searched on the 3-D surface, across triangle edges and, at
// creases, on the neighbouring face folded into the plane of the first, so that padding continues the
// surface rather than the UV layout. Built on the GPU, with compute programs where the context has them and
// full-screen passes with CPU steps otherwise. Neighbourhoods wrap around the texture edges.
//
// Engine GL thread only, with the engine's context current.

#include "oglutils/src/OglTexture.h"

#include <array>
#include <cstdint>

namespace Qvx::PaintEngine {

class EngineMeshBuffers;
class EngineRenderContext;
class EngineTextureSetContext;
struct EngineMeshMaps;

// Texel coordinates take 13 bits in both maps.
constexpr int32_t kPadMapMaxLog2 = 13;

// Index-map values.
constexpr uint16_t kPadInside = 0x8000; // second component, first 0
constexpr uint16_t kPadNothingFound = 0xFFFF; // second component, first 0
inline std::array<uint16_t, 2> padEdgeIndexValue(uint32_t record)
{
    return { uint16_t(0x8000u | (record & 0x1FFFu)), uint16_t(record >> 13) };
}

// One edge record: four candidate texels (x, y), nearest first, and the weights wx, wy, wz in [0, 1].
struct EnginePadRecord
{
    std::array<std::array<uint32_t, 2>, 4> positions {};
    std::array<float, 3> weights {};
};
std::array<uint32_t, 4> packPadRecord(const EnginePadRecord& record);
// The mixing weights the conversion applies, (0.25 + 0.75 wx, 1/3 + 2/3 wy, 0.5 + 0.5 wz), from a packed
// record, with the candidate positions.
EnginePadRecord unpackPadRecord(const std::array<uint32_t, 4>& words, std::array<float, 3>& mixWeights);
// The nested weights of normalised distance weights n0..n2 (n summing to 1, nearest first).
std::array<float, 3> padNestedWeights(float n0, float n1, float n2);

// What one build made: the maps (the record map empty without edge texels), the number of edge texels and
// the jump-flood passes run.
struct EnginePadMapTextures
{
    OglUtils::OglTexture index;
    OglUtils::OglTexture records;
    uint32_t edgeCount = 0;
    int32_t floodPasses = 0;
    bool usedCompute = false;
};

// Builds the maps of `mesh` at 2^log2Width x 2^log2Height into textures of the render context's pool. False
// (nothing made, one log line) for a size beyond 8192 on either axis, which 13-bit coordinates cannot hold.
bool buildPadMapTextures(EngineRenderContext& context, const EngineMeshBuffers& mesh, int32_t log2Width,
    int32_t log2Height, EnginePadMapTextures& out);

// Fills the texture set's pad-map pair (index map first, record map second) for its resolution; the old
// surfaces' textures are replaced. False when the size is refused or the texture set has no mesh cache:
// callers then convert without padding.
bool buildPadMaps(EngineMeshMaps& pair, EngineTextureSetContext& context);

// Takes the fragment path even where compute programs exist (tests compare both paths).
void setPadMapsComputeDisabledForTests(bool disabled);

} // namespace Qvx::PaintEngine
