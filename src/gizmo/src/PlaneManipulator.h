#pragma once

// The symmetry plane's gizmo: a double-headed arrow along the plane normal that slides the plane along it,
// snapped to the grid step while Shift is held. Its editor feeds it the plane, enables it in mirror mode and
// reads the plane back on planeChanged, which only drags emit. GUI thread only.

#include "gizmo/src/Transform3D.h"

#include <Eigen/Core>
#include <QObject>
#include <memory>

namespace Qvx {

namespace ecs {
struct World;
}

class PlaneManipulator : public QObject
{
    Q_OBJECT

public:
    explicit PlaneManipulator(ecs::World& world);
    ~PlaneManipulator() override;

    // Translation: a point of the plane; the rotation's third column: its normal; the scale is kept, not drawn.
    Transform3D transform() const;
    // Moves the gizmo without notifying anyone.
    void setTransform(const Transform3D& transform);
    // (n, w), the points x with n . x + w = 0, n of unit length.
    Eigen::Vector4f plane() const;
    // The same convention, n not necessarily of unit length: the point -w n / |n|^2 with the shortest rotation
    // of +z onto n. A zero or non-finite normal is ignored. Notifies no one.
    void setPlane(const Eigen::Vector4f& plane);

    bool isEnabled() const;
    void setEnabled(bool enabled);
    float screenSize() const;
    // Clamped to [0.01, 1] (NaN gives 0.01).
    void setScreenSize(float size);
    float gridStepSize() const;
    // 0 never snaps; read at the next press or drag step.
    void setGridStepSize(float step);

signals:
    void planeChanged();
    void enabledChanged(bool enabled);
    void screenSizeChanged(float size);
    void gridStepSizeChanged(float stepSize);

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
