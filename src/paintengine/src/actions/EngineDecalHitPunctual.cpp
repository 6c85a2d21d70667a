/*
 * Turns one click into picks, handed to the consumer one triangle per call. In a 3-D view the ray
 * itself is carried through the duplicate matrix and cast anew for each copy. The UV view has no
 * ray to carry, so its copies start from the surface point of each triangle found and go through
 * emitDuplicateHits.
 */
#include "paintengine/src/actions/EngineDecalHitPunctual.h"

#include "paintdata/src/DataBrushActions.h"
#include "paintengine/src/mirrors/EngineTextureSetContext.h"
#include "paintengine/src/tiles/EngineDecalRenderer.h"

namespace Qvx::PaintEngine {

namespace {

// The point of normalised window position p at depth d (0 near, 1 far) through the inverse matrix m.
Eigen::Vector3f unproject(const Eigen::Matrix4f& m, const Eigen::Vector2f& p, float d)
{
    // Window coordinates 0..1 become device coordinates -1..1: p = (0.5, 0.5) at d = 0 gives (0,
    // 0, -1, 1). Dividing by w then undoes the perspective.
    const Eigen::Vector4f h = m * Eigen::Vector4f(2.f * p.x() - 1.f, 2.f * p.y() - 1.f, 2.f * d - 1.f, 1.f);
    return h.head<3>() / h.w();
}

} // namespace

EngineDecalHitPunctual::EngineDecalHitPunctual(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineDecalHitBase(owner, copy)
{
}

const PaintData::DataDecalHitPunctual& EngineDecalHitPunctual::punctual() const
{
    return static_cast<const PaintData::DataDecalHitPunctual&>(*snapshot());
}

void EngineDecalHitPunctual::emitHit(EngineDecalConsumerBase& consumer)
{
    EngineTextureSetContext* context = consumer.renderContext();
    if (!context)
        return;
    const PaintData::DataDecalHitPunctual& hit = punctual();
    const uint32_t n = hitCount();
    if (hit.viewType != PaintData::DataViewType_2D) {
        Eigen::Vector3f origin = unproject(hit.projViewInvMatrix, hit.position, 0.f);
        Eigen::Vector3f direction = (unproject(hit.projViewInvMatrix, hit.position, 1.f) - origin).normalized();
        for (uint32_t i = 0; i < n; ++i) {
            if (i > 0) {
                // The step acts on the previous ray, so pass i uses the click's ray moved i times.
                origin = transformPoint(hit.duplicateMatrix, origin);
                direction = transformDirection(hit.duplicateMatrix, direction);
            }
            if (const std::optional<FaceHit> h = context->castRay(origin, direction)) {
                const uint32_t picked = h->faceIndex;
                consumer.consume(&picked, 1);
            }
        }
        return;
    }
    const MeshUvPointQuery::Records records = context->trianglesAtUv(hit.position);
    for (std::size_t r = 0; r < records.size(); ++r) {
        // Where UV triangles overlap, one point can give several records, and each starts its own
        // chain of duplicates.
        const FaceHit h = MeshUvPointQuery::toFaceHit(records[r]);
        consumer.consume(&h.faceIndex, 1);
        if (n >= 2)
            emitDuplicateHits(*context, h.faceIndex, { h.w0, h.w1, h.w2 }, n, hit.duplicateMatrix, consumer);
    }
}

} // namespace Qvx::PaintEngine
