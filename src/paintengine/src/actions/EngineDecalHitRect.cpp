/*
 * Turns a dragged rectangle into lists of triangles for the consumer. The corners are first put in
 * order, so the drag direction does not matter. A 3-D view builds four planes for each symmetry
 * copy and queries the mesh with them, while the UV view queries once and then follows the
 * duplicates of each triangle found by ray casting.
 */
#include "paintengine/src/actions/EngineDecalHitRect.h"

#include "paintdata/src/DataBrushActions.h"
#include "paintengine/src/mirrors/EngineTextureSetContext.h"
#include "paintengine/src/tiles/EngineDecalRenderer.h"

#include <Eigen/LU>
#include <boost/container/small_vector.hpp>

namespace Qvx::PaintEngine {

EngineDecalHitRect::EngineDecalHitRect(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineDecalHitBase(owner, copy)
{
}

const PaintData::DataDecalHitRect& EngineDecalHitRect::rect() const
{
    return static_cast<const PaintData::DataDecalHitRect&>(*snapshot());
}

Eigen::Matrix4f EngineDecalHitRect::pickMatrix(const Eigen::Vector2f& lo, const Eigen::Vector2f& hi)
{
    const float width = hi.x() - lo.x(), height = hi.y() - lo.y();
    Eigen::Matrix4f p = Eigen::Matrix4f::Identity();
    p(0, 0) = 1.f / width;
    p(1, 1) = 1.f / height;
    // With lo.x = 0.5 and hi.x = 1 the scale is 2 and the offset -1, so device x = 0 goes to -1
    // and device x = 1 stays at 1.
    p(0, 3) = (1.f - 2.f * lo.x()) / width - 1.f;
    p(1, 3) = (1.f - 2.f * lo.y()) / height - 1.f;
    return p;
}

std::array<Eigen::Vector4f, 4> EngineDecalHitRect::sidePlanes(const Eigen::Matrix4f& q)
{
    const Eigen::Vector4f x = q.row(0).transpose(), y = q.row(1).transpose(), w = q.row(3).transpose();
    // x <= w, -x <= w, y <= w, -y <= w, each written as (row) . (p, 1) <= 0.
    return { { x - w, -x - w, y - w, -y - w } };
}

void EngineDecalHitRect::emitHit(EngineDecalConsumerBase& consumer)
{
    EngineTextureSetContext* context = consumer.renderContext();
    if (!context)
        return;
    const PaintData::DataDecalHitRect& hit = rect();
    const Eigen::Vector2f lo = hit.position0.cwiseMin(hit.position1);
    const Eigen::Vector2f hi = hit.position0.cwiseMax(hit.position1);
    // This has to come before pickMatrix, which divides by the width and the height.
    if (hi.x() - lo.x() == 0.f || hi.y() - lo.y() == 0.f)
        return;
    const uint32_t n = hitCount();
    if (hit.viewType != PaintData::DataViewType_2D) {
        Eigen::Matrix4f q = pickMatrix(lo, hi) * hit.projViewInvMatrix.inverse();
        for (uint32_t i = 0; i < n; ++i) {
            // The duplicate matrix acts on the mesh point before the projection, so pass i selects
            // the triangles that i applications of the matrix carry into the rectangle's frustum.
            if (i > 0)
                q = q * hit.duplicateMatrix;
            const std::array<Eigen::Vector4f, 4> planes = sidePlanes(q);
            const TriangleRange picked = context->trianglesInPlanes(planes.data(), uint32_t(planes.size()));
            if (!picked.empty())
                consumer.consume(picked.begin(), uint32_t(picked.size()));
        }
        return;
    }
    const TriangleRange range = context->trianglesInUvRect((lo + hi) * 0.5f, (hi - lo) * 0.5f);
    if (range.empty())
        return;
    // Kept apart from the query's own storage, which the duplicate search's ray casts do not touch but a
    // consumer might.
    const boost::container::small_vector<uint32_t, 64> picked(range.begin(), range.end());
    consumer.consume(picked.data(), uint32_t(picked.size()));
    if (n < 2)
        return;
    // Equal weights start each chain of duplicates at the triangle's centroid.
    const float third = 0.33333334f;
    for (uint32_t t : picked)
        emitDuplicateHits(*context, t, { third, third, third }, n, hit.duplicateMatrix, consumer);
}

} // namespace Qvx::PaintEngine
