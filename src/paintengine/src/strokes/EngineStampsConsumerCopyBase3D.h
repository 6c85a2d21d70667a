#pragma once

// The copy consumer of mesh-space stamps. Each destination stamp of a symmetry instance has a source entry:
// the list node of its source stamp (the source is queued in the stamp list like any stamp, but marks the
// source region and is not drawn), or a source stamp drawn over the whole mesh when it was too large for the
// triangle query. Just before a destination node is drawn, the mesh under its source is rendered in the
// source stamp's own space into a square copy (the copy's texel (s, t) is stamp position (s, t)), which the
// stamp drawer then samples at the destination stamp's own position. Copies still needed when the list is
// about to be dropped are rendered first, so that no copy depends on a node that is gone.
//
// Engine thread only, with the engine's context current; one consumer per render of a copy stamps node.

#include "paintengine/src/core/EngineSurfaceRef.h"
#include "paintengine/src/strokes/EngineStampsConsumerCopyBase.h"
#include "paintengine/src/strokes/EngineStampsConsumerRoi3D.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

namespace Qvx::PaintEngine {

extern template class EngineStampsConsumerCopyBase<EngineStampsConsumerRoi3D, EngineStampPage3D>;

// The source of the next destination stamp of one instance.
struct EngineCopySourceEntry
{
    enum State : int32_t
    {
        None = 0,
        // `ref` is a node of the cache's stamp list.
        ListNode = 1,
        // `ref` is a stamp item drawn on its own over the whole mesh.
        WholeMesh = 2,
    };

    int32_t state = None;
    // The node's texel scale (ListNode), or the list's default scale (WholeMesh).
    float scale = 0.f;
    // The copy once rendered: shared by the entry that made it and the draw that takes it (the render itself
    // is handed over once).
    std::shared_ptr<std::unique_ptr<EngineSourceRender>> copy;
    const void* ref = nullptr;

    const EngineStampsTriangleEntry* node() const { return static_cast<const EngineStampsTriangleEntry*>(ref); }
    const EngineStampItem3D* item() const { return static_cast<const EngineStampItem3D*>(ref); }
    bool hasCopy() const { return copy && *copy; }
    void reset()
    {
        state = None;
        scale = 0.f;
        copy.reset();
        ref = nullptr;
    }
};

class EngineStampsConsumerCopyBase3D : public EngineStampsConsumerCopyBase<EngineStampsConsumerRoi3D, EngineStampPage3D>
{
public:
    using CopyBase = EngineStampsConsumerCopyBase<EngineStampsConsumerRoi3D, EngineStampPage3D>;
    // Issues the draw calls of the mesh triangles to copy, with the copy program's vertex array bound.
    using DrawTriangles = std::function<void()>;

    class Cache : public EngineStampsConsumerRoi3D::Cache
    {
    public:
        using EngineStampsConsumerRoi3D::Cache::Cache;
        void invalidate() override;

        EngineRoiBlockMask savedSourceMask;
        // One copy target per instance.
        std::array<EngineSurfaceRef, kInstances> copySurfaces;
        // One entry per node of the stamp list, in node order: the source of that node's stamp (None for a
        // node that is itself a source).
        std::deque<EngineCopySourceEntry> sourceEntries;
        // Shared by every copy render.
        EngineSurfaceRef depthSurface;
    };

    explicit EngineStampsConsumerCopyBase3D(const EngineCopyConsumerParams& params);
    ~EngineStampsConsumerCopyBase3D() override;

    uint32_t kind() const override { return HasSurface | VariesPerStamp; }

    void beginEvaluator(
        EngineStampsFlattenCache& holder, EngineEmitterEvalBase* evaluator, const Request& request) override;
    void createCache(EngineStampsFlattenCache& holder) override;
    void flush() override;
    void openOutput() override;
    void endEvaluator() override;

    // One mesh stamp: without a source it resets its instance; with one, the instance's source is queued
    // first when it has none yet, then the stamp itself as a destination that carries that source.
    void copyStamp3D(EngineStampPage3D* page, uint64_t index, uint64_t instance, uint32_t flags);
    // Draws every destination node of the list, each with its copy.
    void drawListWithCopies();
    // Makes the instance's copy the pending render: the one the entry holds, else a new one.
    void takeCopy(uint64_t instance, EngineCopySourceEntry& entry);
    // Renders the copy of every instance whose source is a list node and has none yet.
    void renderPendingCopies();
    // The copy of the instance's source as it stands now.
    std::unique_ptr<EngineSourceRender> renderCopy(uint64_t instance, const EngineCopySourceEntry& entry);
    // Renders the mesh, drawn by `draw`, in the space of the stamp matrix `stampMatrix` into a w x h target,
    // reading the source through the mesh's UV layout and weighting its texels by the UV coverage `uvMask`.
    void renderStampSpaceCopy(EngineSurfaceRef& target, int32_t w, int32_t h, const EngineSurface& uvMask,
        const float* stampMatrix, uint64_t instance, const DrawTriangles& draw);

    std::array<EngineCopySourceEntry, kInstances> instances {};
    int64_t sourceMarkedSetId = -1;

protected:
    Cache& copyCache() const { return *static_cast<Cache*>(cache); }

private:
    void makeCopyDrawer();
    // The entry cached at (size - skipCount), taken on a replay.
    void takeCachedEntry(EngineCopySourceEntry& entry);
    // Queues a stamp as a list node with its region context; the node and its scale.
    EngineMeshStampNode queueNode(EngineStampPage3D* page, uint64_t index, const EngineStampBox3D& box, bool source);
};

// The stage texts of the stamp-space copy: vertex, fragment; `normal` for the normal channel's form.
std::pair<std::string, std::string> stampSpaceCopyProgramTexts(bool normal);

} // namespace Qvx::PaintEngine
