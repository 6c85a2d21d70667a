#pragma once

// The root of the engine's mirror tree: the mirror of the document root. It owns one texture-set mirror per
// texture set, hands the document-wide normal-map convention and tangent-space mode down to them, and hosts
// the engine-wide state reached through it: the render nodes with pending work and the mesh generation.
//
// Engine thread only (or the caller thread while the engine is idle); nothing here locks, except the
// process-wide generation counter, which is atomic because engines live on several threads.

#include "paintengine/src/core/EngineObjectBase.h"
#include "paintengine/src/core/EngineTreeRoot.h"
#include "paintengine/src/mirrors/EngineChildSync.h"

#include <cstdint>

namespace Qvx::PaintData {
class DataDocument;
}

namespace Qvx::PaintEngine {

class EngineMaterial;

class EngineDocument : public EngineObjectBase, public EngineTreeRoot
{
public:
    enum MemberIndices : uint32_t
    {
        Materials = 0,
        NormalMapSyscoord = 1,
        TangentSpaceMode = 2,
        UseUVTilesDefault = 3,
    };
    class Members;

    // Over the back end's copy of the document root; there is no owner.
    explicit EngineDocument(PaintData::DataDocument* copy);
    // Texture sets first (each with its subtree), then the pending render nodes are let go, then the base.
    ~EngineDocument() override;

    void onUnhandledChange(const EngineChangeSet* changeSet) override;
    // Nothing that reaches the root goes further.
    void pushChange(const MemberChange& change) override;
    const EngineObjectBase::Members* members() const override;

    // Every texture set drops its mesh cache, then the generation moves on by one.
    void releaseMeshCaches();

    const EngineChildList<EngineMaterial>& materialMirrors() const { return materialMirrors_; }
    // High word: the root's number among the roots of this process, from 1; low word: mesh-cache releases.
    uint64_t generation() const { return generation_; }
    const PaintData::DataDocument& copy() const;

    // Member callbacks.
    void syncMaterials(EngineObjectContext& context);
    void normalMapSyscoordChanged(const MemberNotification& notification);
    void tangentSpaceModeChanged();

private:
    EngineChildList<EngineMaterial> materialMirrors_;
    uint64_t generation_;
};

class EngineDocument::Members : public EngineObjectBase::MembersBase<EngineDocument, 4>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
