/*
 * Turns pointer pixels into points on the plane of the 2D view by undoing the
 * model-view-projection matrix. The constructors all reduce their input to a widget size and that
 * one matrix, fixed for the camera's lifetime.
 */
#include "paintedition/src/Stroke2DCamera.h"

#include "data/src/DataContext.h"
#include "data/src/Primitive.h"
#include "paintedition/src/StrokeSeeds.h"

#include <Eigen/LU>
#include <QGLViewer/camera.h>

namespace Qvx {

namespace {

PaintData::Matrix4 modelViewProjectionOf(const qglviewer::Camera& camera)
{
    GLfloat values[16];
    camera.getModelViewProjectionMatrix(values);
    return Eigen::Map<const PaintData::Matrix4>(values); // column by column, as OpenGL keeps it
}

} // namespace

Stroke2DCamera::Stroke2DCamera(const qglviewer::Camera& camera)
    : Stroke2DCamera(QSize(camera.screenWidth(), camera.screenHeight()), modelViewProjectionOf(camera))
{
}

Stroke2DCamera::Stroke2DCamera(QSize size, const PaintData::Matrix4& modelViewProjection)
    : StrokeCamera(size)
    , modelViewProjection_(modelViewProjection)
{
}

// The view matrix applies first, then the projection.
Stroke2DCamera::Stroke2DCamera(QSize size, const PaintData::Matrix4& projection, const PaintData::Matrix4& view)
    : Stroke2DCamera(size, PaintData::Matrix4(projection * view))
{
}

Object Stroke2DCamera::createStroke(DataContext* context) const
{
    Object stroke = context->createObject("DataStroke");
    stroke.setPrimitive("randomSeed", Primitive(detail::nextStrokeSeed(detail::SeedCounter::View2D)));
    // View type 0 marks a 2D stroke; no matrices are stored with it, unlike a 3D one.
    stroke.setPrimitive("viewType", Primitive(PaintData::EnumBase { 0 }));
    return stroke;
}

std::array<float, 2> Stroke2DCamera::toStrokePosition(QPointF position) const
{
    const float w = float(size().width());
    const float h = float(size().height());
    // In a 200×100 widget, pixel (50, 25) gives (-0.5, 0.5). Width and height must not be zero.
    const Eigen::Vector4f ndc(2.f * float(position.x()) / w - 1.f, 1.f - 2.f * float(position.y()) / h, 0.f, 1.f);
    // The matrix must be invertible; dividing by w below undoes its homogeneous scale.
    const Eigen::Vector4f v = modelViewProjection_.inverse() * ndc;
    return { v.x() / v.w(), v.y() / v.w() };
}

PaintData::Matrix4 Stroke2DCamera::modelViewProjection() const
{
    return modelViewProjection_;
}

} // namespace Qvx
