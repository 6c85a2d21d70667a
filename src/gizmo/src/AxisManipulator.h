#pragma once

// The radial symmetry's gizmo: a base point on a world axis, moved in the plane perpendicular to that axis by
// two arrows (along the other two world axes) and a corner handle (freely in the plane). It never snaps. Its
// editor sets the axis and the base from the document, enables it in radial mode and stores the base again on
// baseChanged. GUI thread only.

#include "data/src/DataType.h"

#include <QObject>
#include <cstdint>
#include <memory>

namespace Qvx {

// Three floats, as the document stores points.
using PaintData::Float3;

namespace ecs {
struct World;
}

class AxisManipulator : public QObject
{
    Q_OBJECT

public:
    explicit AxisManipulator(ecs::World& world);
    ~AxisManipulator() override;

    // 0 X, 1 Y, 2 Z.
    std::uint32_t axis() const;
    // Re-aims the handles; an index above 2 is ignored.
    void setAxis(std::uint32_t axis);
    // (0, 0, 0) until set.
    const Float3& base() const;
    void setBase(const Float3& base);
    bool isEnabled() const;
    void setEnabled(bool enabled);
    float screenSize() const;
    // Clamped to [0.01, 1] (NaN gives 0.01).
    void setScreenSize(float size);

signals:
    void axisChanged(std::uint32_t axis);
    void baseChanged(Float3 base);
    void enabledChanged(bool enabled);
    void screenSizeChanged(float size);

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
