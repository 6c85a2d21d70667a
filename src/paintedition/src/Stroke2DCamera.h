#pragma once

#include "data/src/DataType.h"
#include "paintedition/src/StrokeCamera.h"

namespace qglviewer {
class Camera;
}

namespace Qvx {

// The camera of the 2D (texture) view: stroke points are the pointer's coordinates on the view's plane.
class Stroke2DCamera : public StrokeCamera
{
public:
    // The camera's screen size and current model-view-projection matrix.
    explicit Stroke2DCamera(const qglviewer::Camera& camera);
    Stroke2DCamera(QSize size, const PaintData::Matrix4& modelViewProjection);
    Stroke2DCamera(QSize size, const PaintData::Matrix4& projection, const PaintData::Matrix4& view);

    Object createStroke(DataContext* context) const override;
    std::array<float, 2> toStrokePosition(QPointF position) const override;

    PaintData::Matrix4 modelViewProjection() const;

private:
    PaintData::Matrix4 modelViewProjection_;
};

} // namespace Qvx
