/*
 * Builds the camera, transforms and axes for a stroke and its symmetry copies, one frame per call.
 * Each copy's transform is derived from the frame before it and its axes from frame 0, so frames
 * have to be built in ascending order.
 */
#include "paintengine/src/strokes/EngineStrokeDuplicate.h"

#include "log/src/LogManager.h"
#include "paintdata/src/DataStrokes.h"

#include <Eigen/LU>
#include <atomic>

namespace Qvx::PaintEngine {

uint32_t strokeDuplicateCount(const PaintData::DataStroke& stroke)
{
    if (stroke.duplicateCount <= kMaxStrokeDuplicates)
        return stroke.duplicateCount;
    static std::atomic<bool> logged { false };
    // The exchange lets a single caller log, even when several threads arrive together.
    if (!logged.exchange(true)) {
        logWarning(QStringLiteral("EngineEmitterStroke"),
            QStringLiteral("A stroke with %1 symmetry copies is painted with %2: more copies are not supported")
                .arg(stroke.duplicateCount)
                .arg(kMaxStrokeDuplicates));
    }
    return kMaxStrokeDuplicates;
}

bool duplicateMatrixMirrors(const PaintData::DataStroke& stroke)
{
    const Eigen::Matrix4f& D = stroke.duplicateMatrix;
    // Cofactor expansion along the first row; translation plays no part. A flip of x alone gives
    // -1 and mirrors, while flipping x and y gives 1 and does not.
    const float d = D(0, 0) * (D(1, 1) * D(2, 2) - D(1, 2) * D(2, 1))
        - D(0, 1) * (D(1, 0) * D(2, 2) - D(1, 2) * D(2, 0)) + D(0, 2) * (D(1, 0) * D(2, 1) - D(1, 1) * D(2, 0));
    return d < 0.0f;
}

void buildDuplicateFrame(const PaintData::DataStroke& stroke, uint32_t index, EngineStrokeDuplicate& frame,
    const EngineStrokeDuplicate* previous, const EngineStrokeDuplicate& first, bool mirrored)
{
    const bool view3D = stroke.viewType == PaintData::DataViewType_3D;
    const Eigen::Matrix4f& V = stroke.viewMatrix;
    const Eigen::Matrix4f& P = stroke.projectionMatrix;
    if (index == 0) {
        frame.isDuplicate = false;
        frame.mirrored = false;
        frame.camera.reset();
        if (view3D) {
            frame.camera.emplace(V, P);
            // The rows of the view matrix's rotation are the camera's axes in world space; the
            // second points up, so it is negated to give down.
            frame.axisX = Eigen::Vector3f(V(0, 0), V(0, 1), V(0, 2)).normalized();
            frame.axisY = -Eigen::Vector3f(V(1, 0), V(1, 1), V(1, 2)).normalized();
        }
        return;
    }
    const Eigen::Matrix4f& D = stroke.duplicateMatrix;
    frame.isDuplicate = true;
    frame.mirrored = mirrored;
    // Frame 2 is D times D, frame 3 that times D again. Frame 1 takes D directly, as frame 0 sets
    // no transform.
    frame.transform = index == 1 ? D : Eigen::Matrix4f(previous->transform * D);
    const Eigen::Matrix4f inverse = frame.transform.inverse();
    frame.normalTransform = inverse.transpose();
    frame.camera.reset();
    if (view3D) {
        // The copy's camera applies the transform before the view, so world directions for it go
        // through the inverse. The zero fourth component keeps translation out of the axes.
        frame.camera.emplace(Eigen::Matrix4f(V * frame.transform), P);
        frame.axisX = (inverse * Eigen::Vector4f(first.axisX.x(), first.axisX.y(), first.axisX.z(), 0.0f))
                          .head<3>()
                          .normalized();
        frame.axisY = (inverse * Eigen::Vector4f(first.axisY.x(), first.axisY.y(), first.axisY.z(), 0.0f))
                          .head<3>()
                          .normalized();
    }
}

} // namespace Qvx::PaintEngine
