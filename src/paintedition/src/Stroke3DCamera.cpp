/*
 * Makes 3D strokes that carry their own view and projection, and maps pointer pixels to the
 * coordinates that go with them. The projection is corrected once, at construction, so the stored
 * matrix and toStrokePosition both refer to the centred square of the widget.
 */
#include "paintedition/src/Stroke3DCamera.h"

#include "data/src/DataContext.h"
#include "data/src/Primitive.h"
#include "paintedition/src/StrokeSeeds.h"

#include <QGLViewer/camera.h>
#include <algorithm>

namespace Qvx {

namespace {

PaintData::Matrix4 projectionOf(const qglviewer::Camera& camera)
{
    GLfloat values[16];
    camera.getProjectionMatrix(values);
    return Eigen::Map<const PaintData::Matrix4>(values);
}

PaintData::Matrix4 modelViewOf(const qglviewer::Camera& camera)
{
    GLfloat values[16];
    camera.getModelViewMatrix(values);
    return Eigen::Map<const PaintData::Matrix4>(values);
}

// x and y scale alike, as in a square view.
PaintData::Matrix4 squareAspect(QSize size, PaintData::Matrix4 projection)
{
    // For a 1600×800 view the aspect is 2, so scales of 0.5 and 1 become 1 and 1. For 400×800 it
    // is 0.5, and 2 and 1 become 2 and 2. The height must not be zero.
    const float aspect = float(size.width()) / float(size.height());
    if (aspect > 1.f)
        projection(0, 0) *= aspect;
    else
        projection(1, 1) /= aspect;
    return projection;
}

} // namespace

Stroke3DCamera::Stroke3DCamera(const qglviewer::Camera& camera)
    : Stroke3DCamera(QSize(camera.screenWidth(), camera.screenHeight()), projectionOf(camera), modelViewOf(camera))
{
}

Stroke3DCamera::Stroke3DCamera(QSize size, const PaintData::Matrix4& projection, const PaintData::Matrix4& view)
    : StrokeCamera(size)
    , projection_(squareAspect(size, projection))
    , view_(view)
{
}

Object Stroke3DCamera::createStroke(DataContext* context) const
{
    Object stroke = context->createObject("DataStroke");
    stroke.setPrimitive("randomSeed", Primitive(detail::nextStrokeSeed(detail::SeedCounter::View3D)));
    stroke.setPrimitive("viewType", Primitive(PaintData::EnumBase { 1 }));
    stroke.setPrimitive("viewMatrix", Primitive(view_));
    stroke.setPrimitive("projectionMatrix", Primitive(projection_));
    return stroke;
}

std::array<float, 2> Stroke3DCamera::toStrokePosition(QPointF position) const
{
    const float w = float(size().width());
    const float h = float(size().height());
    // The shorter side is the unit. In a 1600×800 widget, x = 800 gives 0.5 and x = 0 gives -0.5:
    // points outside the centred square leave [0, 1] and are not clamped.
    const float m = std::min(w, h);
    const float x = (float(position.x()) - (w - m) * 0.5f) / m;
    const float y = ((h - m) * 0.5f + (m - float(position.y()))) / m;
    return { x, y };
}

PaintData::Matrix4 Stroke3DCamera::projection() const
{
    return projection_;
}

PaintData::Matrix4 Stroke3DCamera::view() const
{
    return view_;
}

} // namespace Qvx
