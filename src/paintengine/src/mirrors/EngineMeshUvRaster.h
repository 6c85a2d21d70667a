#pragma once

#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglTexture.h"

#include <cstdint>
#include <vector>

namespace Qvx::PaintEngine {

class EngineRenderContext;
class EngineResourceOwner;
class EngineSurfacePool;
struct EngineMeshMaps;

// The mesh's GL element buffers as the UV rasters read them: one tightly packed float buffer per attribute
// ("auv" two components, the others three) and 32-bit triangle indices. Kinds index `attributes` in the order
// none, "apos", "anrm", "atng", "abit"; a buffer of 0 is absent. An interleaved vertex buffer (the mesh cache's)
// gives the same name for every attribute with its byte stride and each attribute's byte offset.
struct EngineMeshElements
{
    enum Kind : int
    {
        None = 0,
        Position = 1,
        Normal = 2,
        Tangent = 3,
        Bitangent = 4,
    };
    GLuint uvBuffer = 0;
    GLuint attributes[5] = { 0, 0, 0, 0, 0 };
    GLuint indexBuffer = 0;
    uint32_t triangleCount = 0;
    uint32_t stride = 0; // 0: tightly packed
    uint32_t uvOffset = 0;
    uint32_t offsets[5] = { 0, 0, 0, 0, 0 };
};

// One request's view of the mesh in texture space at the texture-set resolution. Engine thread only, with
// the engine's context current.
struct EngineMeshUvRaster
{
    EngineMeshUvRaster(EngineRenderContext* context, EngineSurfacePool* surfacePool, const EngineMeshElements* elements,
        int32_t log2W, int32_t log2H);

    EngineResourceOwner* owner = nullptr;
    EngineSurfacePool* pool = nullptr;
    EngineRenderContext* renderContext = nullptr;
    const EngineMeshElements* meshElements = nullptr;
    int32_t log2Width = 0;
    int32_t log2Height = 0;
    int32_t width = 1;
    int32_t height = 1;
    // The pad maps at this resolution that the texel density is padded with; none: it is not padded.
    EngineMeshMaps* padMaps = nullptr;
};

// Draws every triangle at its UVs into the attached target with the current states; `kind` names the
// attribute written as colour (none: the uniform "ucolor"), `fold` moves each triangle into the unit square.
void drawMeshElements(EngineMeshUvRaster& raster, int kind, bool fold);

// Textures of width x height cleared to zero with the attribute drawn in; the caller gives them back to the
// render context's pool.
OglUtils::OglTexture attributeMap(EngineMeshUvRaster& raster, int kind, GLenum internalFormat);
OglUtils::OglTexture positionMap(EngineMeshUvRaster& raster);
OglUtils::OglTexture normalMap(EngineMeshUvRaster& raster);
OglUtils::OglTexture tangentMap(EngineMeshUvRaster& raster);
OglUtils::OglTexture bitangentMap(EngineMeshUvRaster& raster);
// GL_R8: one where a UV triangle covers the texel.
OglUtils::OglTexture coverageMask(EngineMeshUvRaster& raster);
// GL_R32F: UV length over surface length per texel, 1 where nothing is drawn.
OglUtils::OglTexture texelDensityMap(EngineMeshUvRaster& raster);
// Per texel the smallest (GL_MIN) or largest (GL_MAX) position of the covering triangles, and their count in w.
void drawPositionBound(EngineMeshUvRaster& raster, const OglUtils::OglTexture& target, GLenum equation);

// The stage texts, for the reference compiler.
std::vector<std::pair<std::string, std::string>> meshUvProgramTexts();

// Switches the compute reduction off to exercise the fragment fallback; tests only.
void setMeshBoundsComputeDisabledForTests(bool disabled);

// Per-block surface bounds: two RGBA float texels per block side by side, the minimum (w: fewest covering
// triangles of a texel) then the maximum (w: most).
struct EngineMeshBoundsImage
{
    int32_t width = 0; // texels, two per block
    int32_t height = 0;
    int32_t strideBytes = 0;
    std::vector<float> texels;

    bool isEmpty() const { return width == 0; }
    const float* texel(int32_t x, int32_t y) const
    {
        return texels.data() + size_t(y) * size_t(strideBytes / 4) + size_t(x) * 4;
    }
};

// The mesh cache's block bounds at blocks of 16, 32 and 64 texels, built lazily in that order and dropped
// when the texture-set resolution changes.
class EngineMeshBlockBounds
{
public:
    const EngineMeshBoundsImage& level16(EngineMeshUvRaster& raster);
    const EngineMeshBoundsImage& level32(EngineMeshUvRaster& raster);
    const EngineMeshBoundsImage& level64(EngineMeshUvRaster& raster);
    // Whether a texel is covered by two or more UV triangles.
    bool hasOverlap(EngineMeshUvRaster& raster);
    void validate(const EngineMeshUvRaster& raster);

    EngineMeshBoundsImage level16_;
    EngineMeshBoundsImage level32_;
    EngineMeshBoundsImage level64_;
    bool overlapKnown = false;
    bool overlap = false;
    int32_t keyLog2Width = -1;
    int32_t keyLog2Height = -1;
};

// Halves a bounds image: each new block the minimum of the 2 x 2 minima and the maximum of their maxima.
EngineMeshBoundsImage halveMeshBounds(const EngineMeshBoundsImage& image);

} // namespace Qvx::PaintEngine
