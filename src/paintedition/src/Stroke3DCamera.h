#pragma once

#include "data/src/DataType.h"
#include "paintedition/src/StrokeCamera.h"

namespace qglviewer {
class Camera;
}

namespace Qvx {

// The camera of the 3D view: the stroke keeps the view and projection matrices, the projection corrected so
// that x and y scale alike as in a square view; points map the centred square of the widget to [0, 1]², y up.
class Stroke3DCamera : public StrokeCamera
{
public:
    // The camera's screen size, current projection and model-view matrices.
    explicit Stroke3DCamera(const qglviewer::Camera& camera);
    Stroke3DCamera(QSize size, const PaintData::Matrix4& projection, const PaintData::Matrix4& view);

    Object createStroke(DataContext* context) const override;
    std::array<float, 2> toStrokePosition(QPointF position) const override;

    PaintData::Matrix4 projection() const;
    PaintData::Matrix4 view() const;

private:
    PaintData::Matrix4 projection_;
    PaintData::Matrix4 view_;
};

} // namespace Qvx
