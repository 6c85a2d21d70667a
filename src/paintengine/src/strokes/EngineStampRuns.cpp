/*
 * Groups consecutive strokes that can share one set of transforms and fills the render context
 * with those transforms. A run grows by comparing later strokes with its first one.
 * setRunInstances then reads only that first stroke, so every stroke field it uses must also be
 * compared in sameStrokeRun.
 */
#include "paintengine/src/strokes/EngineStampRuns.h"

#include "log/src/LogManager.h"
#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/strokes/EngineEmitterEvalBase.h"
#include "paintengine/src/strokes/EngineStampsRenderContext.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace Qvx::PaintEngine {

namespace {

const QString kStampsChannel = QStringLiteral("EngineStamps");

void storeMatrix(EngineStampsRenderContext::Matrix& slot, const Eigen::Matrix4f& m)
{
    std::memcpy(slot.data(), m.data(), sizeof(float) * 16); // Eigen's default storage is column-major
}

} // namespace

bool sameStrokeRun(const PaintData::DataStroke& a, const PaintData::DataStroke& b)
{
    // With no copies the duplicate matrix is not applied, so a difference there does not split the
    // run.
    return a.viewType == b.viewType && a.viewMatrix == b.viewMatrix && a.projectionMatrix == b.projectionMatrix
        && a.duplicateCount == b.duplicateCount && (a.duplicateCount == 0 || a.duplicateMatrix == b.duplicateMatrix);
}

uint64_t strokeRunEnd(const PaintData::DataStroke* const* strokes, uint64_t count, uint64_t f, bool grouping,
    const EngineEmitterEvalBase* evaluator)
{
    if (!grouping)
        return count;
    uint64_t u = f + 1;
    // Strokes the evaluator already covers join without comparison. With f = 2 and strokeLast() =
    // 5, comparing starts at stroke 5.
    if (evaluator && evaluator->strokeLast() != evaluator->strokeFirst())
        u = std::max(evaluator->strokeLast(), f + 1);
    while (u < count && sameStrokeRun(*strokes[f], *strokes[u]))
        ++u;
    return std::min(u, count);
}

Eigen::Matrix4f projectionInstance(const PaintData::Matrix3& projMatrix)
{
    static constexpr int kPlaces[8] = { 0, 1, 3, 4, 5, 7, 12, 13 };
    Eigen::Matrix4f m = Eigen::Matrix4f::Zero();
    for (int i = 0; i < 8; ++i)
        m.data()[kPlaces[i]] = projMatrix.data()[i];
    // Depth passes through the third row and column unchanged; the ninth input value is not read,
    // a one takes its place.
    m(2, 2) = 1.f;
    m(3, 3) = 1.f;
    return m;
}

void setRunInstances(EngineStampsRenderContext& context, const PaintData::Matrix3& projMatrix, bool projDuplicates,
    const PaintData::DataStroke& stroke)
{
    uint64_t count = uint64_t(stroke.duplicateCount) + 1;
    if (count > EngineStampsRenderContext::kMaxInstances) {
        static std::atomic<bool> logged { false };
        if (!logged.exchange(true))
            logWarning(kStampsChannel,
                QStringLiteral("A stroke asks for %1 copies; only the first %2 are drawn")
                    .arg(count)
                    .arg(EngineStampsRenderContext::kMaxInstances));
        count = EngineStampsRenderContext::kMaxInstances;
    }
    context.instanceCount = count;
    // Stays 0 on the early returns below, which write only instance 0.
    context.duplicates = 0;
    Eigen::Matrix4f instance = projectionInstance(projMatrix);
    if (stroke.viewType != PaintData::DataViewType_3D) {
        context.strokeSpace = 1;
        storeMatrix(context.instances[0], instance);
        return;
    }
    instance = instance * (stroke.projectionMatrix * stroke.viewMatrix);
    context.strokeSpace = 0;
    storeMatrix(context.instances[0], instance);
    if (stroke.duplicateCount == 0 || !projDuplicates)
        return;
    for (uint64_t i = 1; i < count; ++i) {
        // Multiplying on the right makes copy i apply the duplicate matrix i times before view and
        // projection. Three duplicates fill instances 0 to 3 and set duplicates to 3.
        instance = instance * stroke.duplicateMatrix;
        storeMatrix(context.instances[i], instance);
    }
    context.duplicates = int32_t(count - 1);
}

} // namespace Qvx::PaintEngine
