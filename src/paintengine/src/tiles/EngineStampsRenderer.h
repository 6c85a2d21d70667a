#pragma once

// Draws brush stamps into one target tile with the stamp programs: mesh stamps (a world-space box per stamp,
// drawn over the mesh triangles in UV space) or point stamps (UV points expanded into quads). Built from an
// EngineStampsRenderParams record by the consumer that draws, with the sources' renders per stamp where they
// vary, and the blend state of the colour mode accumulating stamps into the target.
//
// EngineStampsDrawing is the engine's stamp drawing: it makes these renderers for the stamp consumers (the
// UV and mesh drawers) and the mesh stamp list of the texture set being painted.
//
// Engine GL thread only, with the engine's context current.

#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglStates.h"
#include "paintengine/src/core/EngineSurfacePin.h"
#include "paintengine/src/core/EngineSurfaceRef.h"
#include "paintengine/src/strokes/EngineStampDrawers.h"
#include "paintengine/src/strokes/EngineStampTriangles.h"

#include <array>
#include <boost/optional.hpp>
#include <cstdint>
#include <memory>
#include <vector>

namespace Qvx::PaintEngine {

class EngineMeshCache;
class EngineRenderContext;
class EngineSourceRender;
class EngineSourceRendererBase;
class EngineSurfacePool;
class EngineStampsTriangleQueue;
class EngineTileWriteCursor;

using EngineStampMatrix = std::array<float, 16>; // column-major 4 x 4

// What the stamp renderer needs of the engine beyond its GL toolbox: the mesh being painted (mesh stamps and
// world projections), the pool its mesh maps come from, the material resolution and the normal space.
struct EngineStampsEngineContext
{
    EngineRenderContext* backEnd = nullptr;
    EngineMeshCache* meshCache = nullptr;
    EngineSurfacePool* surfacePool = nullptr;
    int32_t log2Width = 0;
    int32_t log2Height = 0;
    // 1 for tangent-space normals.
    int32_t normalSpace = 0;
};

struct EngineStampsRenderParams
{
    enum Flag : uint8_t
    {
        ProjectedColour = 1u << 0,
        HighQuality = 1u << 1,
        Culling = 1u << 2,
        DepthWarp = 1u << 3,
        FlushFullPages = 1u << 4,
        ReplacePainting = 1u << 5,
    };

    // 0 transparency only, 1 colour, 2 grey with alpha, 3 normal (partial-derivative blend), 4 normal
    // (premultiplied blend).
    uint32_t colourMode = 0;
    uint8_t flags = 0;
    EngineStampsEngineContext* engine = nullptr;
    EngineTileWriteCursor* target = nullptr;
    uint32_t stampCounterStart = 0;
    EngineSourceRendererBase* colourSource = nullptr;
    EngineSourceRendererBase* transparencySource = nullptr;
    EngineSourceRendererBase* stencilSource = nullptr;
    // 0 world, 1 UV, 2 none.
    uint32_t projectionKind = 2;
    // "projSamplingWrap": 0 none, 1 horizontal, 2 vertical, 3 both.
    uint32_t wrapMode = 0;
    const EngineStampMatrix* projections = nullptr;
    uint64_t projectionCount = 0;
    uint32_t lastProjectionIndex = 0;
    // A fraction of a half turn.
    float cullingAngle = 0.f;
};

// One source of the renderer and its current render with the render's texture pinned.
struct EngineStampsSourceSlot
{
    enum Flag : uint32_t
    {
        HasTexture = 1,
        VariesPerStamp = 2,
        Mipmapped = 4,
        UvTransform = 8,
    };
    uint32_t flags = 0;
    std::unique_ptr<EngineSourceRender> render;
    std::unique_ptr<EngineSurfacePin> pin;
    GLuint texture = 0;
    GLenum textureFormat = 0;
    std::array<float, 2> textureSize { 0.f, 0.f };

    EngineStampsSourceSlot();
    ~EngineStampsSourceSlot();
    EngineStampsSourceSlot(const EngineStampsSourceSlot&) = delete;
    EngineStampsSourceSlot& operator=(const EngineStampsSourceSlot&) = delete;
    void drop();
};

// An entry of the copy consumers' mesh stamp arrays.
struct EngineStampsMeshEntry
{
    const EngineStampItem3D* items = nullptr;
    uint32_t stampIndex = 0;
    uint64_t rangeBegin = 0;
    uint64_t rangeEnd = 0;
};

class EngineStampsRenderer
{
public:
    enum class Kind
    {
        MeshStamps,
        PointStamps,
    };
    static constexpr uint32_t kFullPage = 2048;

    // Throws std::bad_array_new_length for more than 16 projections.
    EngineStampsRenderer(const EngineStampsRenderParams& params, Kind kind);
    // Drops the slots and the draw states.
    ~EngineStampsRenderer();
    EngineStampsRenderer(const EngineStampsRenderer&) = delete;
    EngineStampsRenderer& operator=(const EngineStampsRenderer&) = delete;

    // The region-of-interest consumer's queue; returns at once when it is empty.
    void drawMeshStampRanges(EngineStreamBinderSlot& binding, const EngineStampsTriangleQueue& queue);
    // The copy consumers' entries.
    void drawMeshStampArray(
        EngineStreamBinderSlot& binding, const EngineStampsMeshEntry* begin, const EngineStampsMeshEntry* end);
    // Each stamp over every mesh triangle.
    void drawMeshStampsWhole(EngineStreamBinderSlot& binding, const EngineStampItem3D* const* stamps, size_t count);
    // One page range of point stamps already in the point stream.
    void drawPointStampPage(EngineStreamBinderSlot& binding, const EngineStampRunUV& run);

    // The product of the current renders' opacities (colour, transparency, stencil).
    float stampOpacityProduct() const;
    // Makes the renders of the stamp (those that vary per stamp, or are missing).
    void prepareStampSources(uint64_t stampKey, uint32_t stampValue);

    uint32_t stampCounter() const { return stampCounter_; }
    // The fragment defines the construction chose (StampProgramText::FragmentDefine bits).
    uint32_t fragmentDefines() const { return fragmentDefines_; }
    // The derived switches, for inspection.
    bool dualOutput() const { return a5_; }
    bool projectedUniformColour() const { return b1_; }
    uint32_t effectiveProjectionKind() const { return effectiveKind_; }
    // Uniform uploads of utransmult so far.
    uint64_t transMultUploads() const { return transMultUploads_; }
    const OglUtils::OglProgram* program() const { return program_; }

    // The blend state of a colour mode.
    static OglUtils::OglStates blendStates(uint32_t colourMode, bool dualOutput);

    // The program switches a construction chooses for a target of `targetComponents` components and sources
    // of the given slot flags (EngineStampsSourceSlot::Flag), without building anything.
    struct Defines
    {
        uint32_t fragment = 0; // StampProgramText::FragmentDefine
        uint32_t vertex = 0; // StampProgramText::MeshVertexDefine; for point stamps VertexNormalTr or 0
        bool dualOutput = false;
    };
    static Defines definesFor(const EngineStampsRenderParams& params, Kind kind, uint32_t targetComponents,
        const std::array<uint32_t, 3>& slotFlags);

private:
    struct DrawState;
    // Derivation only: no GL, no sources.
    EngineStampsRenderer(const EngineStampsRenderParams& params, Kind kind, uint32_t targetComponents,
        const std::array<uint32_t, 3>& slotFlags);
    void buildCommon(const EngineStampsRenderParams& params);
    void derive();
    uint32_t vertexDefines() const;
    uint32_t buildStampFragmentStage() const;
    void buildProgram();
    void setupStampDrawState();
    void engageMesh(EngineStreamBinderSlot& binding);
    void engagePoint();
    void disengage();
    void refreshStampSource(
        EngineStampsSourceSlot& slot, EngineSourceRendererBase* source, uint64_t key, uint32_t value, bool colourSlot);
    void rebindStampSources();
    void releaseStampSources();
    void bindSlotTextures();
    void sendTransMult(float value);
    void meshStamp(EngineStreamBinderSlot& binding, const EngineStampItem3D& item);
    void beginMeshLoop(EngineStreamBinderSlot& binding);
    void endLoop();

    EngineStampsRenderParams params_;
    EngineRenderContext* backEnd_ = nullptr;
    EngineMeshCache* meshCache_ = nullptr;
    GLenum componentType_ = 0;
    uint32_t componentCount_ = 0;
    uint8_t formatFlags_ = 0;
    float width_ = 0.f;
    float height_ = 0.f;
    std::array<int32_t, 4> tile_ { 0, 0, 0, 0 };
    std::array<float, 2> tileOrigin_ { 0.f, 0.f };
    float clipX_ = 0.f;
    float clipY_ = 0.f;
    std::array<EngineStampsSourceSlot, 3> slots_;
    uint32_t stampCounter_ = 0;
    bool b0_ = false, b1_ = false, b2_ = false;
    bool a0_ = false, a1_ = false, a2_ = false, a3_ = false, a4_ = false, a5_ = false;
    uint32_t effectiveKind_ = 2;
    bool point_ = false;
    std::array<EngineStampMatrix, 16> projections_ {};
    std::array<std::array<float, 9>, 16> normalMatrices_ {};
    uint32_t normalMatrixCount_ = 0;
    std::array<std::array<float, 4>, 16> rotations_ {};
    uint32_t rotationCount_ = 0;
    bool rotation_ = false;
    uint32_t fragmentDefines_ = 0;
    OglUtils::OglProgram* program_ = nullptr;
    std::array<EngineSurfaceRef, 3> worldMaps_;
    std::unique_ptr<DrawState> state_;
    uint64_t transMultUploads_ = 0;
};

// The engine's stamp drawing: renderers for the consumers of one stamps context, over the texture set's mesh
// cache for mesh stamps.
class EngineStampsDrawing : public EngineStampDrawing
{
public:
    std::unique_ptr<EngineStampDrawerUV> createDrawerUV(EngineStampsRenderContext& context) override;
    std::unique_ptr<EngineStampDrawer3D> createDrawer3D(EngineStampsRenderContext& context) override;
    std::unique_ptr<EngineMeshStampList> createStampList3D(EngineStampsRenderContext& context) override;
};

// The renderer record of a stamps context with its sources, for the consumer's current target.
EngineStampsRenderParams stampsRenderParams(
    const EngineStampsRenderContext& context, EngineStampsEngineContext* engine);

} // namespace Qvx::PaintEngine
