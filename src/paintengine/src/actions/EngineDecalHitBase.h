#pragma once

// The engine side of one decal hit (a click or a dragged rectangle of the geometry fill). A hit keeps no state
// of its own: every emit reads the engine's copy of its document hit and turns it into lists of mesh
// triangles, through the picking queries of the texture set being drawn, handed to a decal consumer once for
// the hit and once for each symmetry duplicate. Any change of a hit's fields is a full change of its action.
//
// Engine thread only, inside the owning action's tile drawing.

#include "paintengine/src/core/EngineObjectBase.h"

#include <Eigen/Core>
#include <cstdint>

namespace Qvx::PaintData {
class DataDecalHitBase;
}

namespace Qvx::PaintEngine {

class EngineDecalConsumerBase;
class EngineTextureSetContext;

class EngineDecalHitBase : public EngineObjectBase
{
public:
    EngineDecalHitBase(EngineObjectBase* owner, PaintData::DataObjectBase* copy);

    // Pushes {keep 0, every channel}: whatever changed, the action draws all its hits again.
    void onUnhandledChange(const EngineChangeSet* changeSet) override;

    // Hands the triangles the hit picks to `consumer`, zero or more calls, using the queries of the consumer's
    // render context (none: nothing is emitted). Not called `emit`: Qt defines that word away as a macro.
    virtual void emitHit(EngineDecalConsumerBase& consumer) = 0;

    const PaintData::DataDecalHitBase& copy() const;
    // duplicateCount + 1 in 32-bit unsigned arithmetic: 1 or less means no duplicates.
    uint32_t hitCount() const;

    // From triangle `triangle` at barycentric weights `weights`: n - 1 times, moves the surface point and its
    // normal on by `duplicate` and casts a ray back along the normal from √area above the point, handing
    // every triangle met to `consumer`.
    static void emitDuplicateHits(EngineTextureSetContext& context, uint32_t triangle, const Eigen::Vector3f& weights,
        uint32_t n, const Eigen::Matrix4f& duplicate, EngineDecalConsumerBase& consumer);

    // D (x, y, z, 1) divided by its fourth component.
    static Eigen::Vector3f transformPoint(const Eigen::Matrix4f& m, const Eigen::Vector3f& p);
    // The upper 3 x 3 part of D times the direction, normalised.
    static Eigen::Vector3f transformDirection(const Eigen::Matrix4f& m, const Eigen::Vector3f& d);
};

} // namespace Qvx::PaintEngine
