/*
 * Turns viewport pixels into square or plane coordinates and back, with free functions that keep
 * no state. The pixel-to-view overloads differ only in where the viewport size and matrix come
 * from: they reduce their input to a Size and, for plane coordinates, one matrix, then share
 * squareFromPixel or planeFromPixel. The way back reads viewport, projection and placement from
 * the camera entity itself. Sizes are checked before anything is divided by them, and results pass
 * through finiteOrZero.
 */
#include "painteditor/src/ViewCoordinates.h"

#include "renderer/src/Camera.h"
#include "renderer/src/Transform.h"
#include "renderer/src/Transform2D.h"
#include "renderer/src/World.h"
#include "renderer/src/WorldMatrix.h"

#include <Eigen/LU>
#include <QGLViewer/camera.h>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Qvx {

namespace {

// Viewport size in pixels. valid() must hold before a side is used as a divisor; zero, negative,
// infinite and NaN sides all fail it.
struct Size
{
    float w;
    float h;
    bool valid() const { return w > 0.f && h > 0.f && std::isfinite(w) && std::isfinite(h); }
};

// Both coordinates drop to 0 when either is bad, so a result never pairs a real x with a replaced
// y.
ViewPoint finiteOrZero(float x, float y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return ViewPoint(0.f, 0.f);
    return ViewPoint(x, y);
}

QPointF finiteOrZero(const ViewPoint& p)
{
    const ViewPoint checked = finiteOrZero(p.x(), p.y());
    return QPointF(checked.x(), checked.y());
}

// A matrix whose inverse would hold infinities or NaN is refused.
bool invert(const Eigen::Matrix4f& m, Eigen::Matrix4f& inverse)
{
    const float determinant = m.determinant();
    if (determinant == 0.f || !std::isfinite(determinant))
        return false;
    inverse = m.inverse();
    // A tiny non-zero determinant passes the test above, yet its inverse can still overflow.
    // `inverse` has been overwritten even when this returns false.
    return inverse.allFinite();
}

ViewPoint squareFromPixel(const Size& size, const QPointF& pixel)
{
    if (!size.valid())
        return ViewPoint(0.f, 0.f);
    const float m = std::min(size.w, size.h);
    const float x = static_cast<float>(pixel.x());
    const float y = static_cast<float>(pixel.y());
    // In a 200 × 100 viewport m is 100 and the square starts at x = 50: pixel (100, 50) gives
    // (0.5, 0.5), and pixel (0, 0) gives (-0.5, 1).
    const float u = (x - (size.w - m) * 0.5f) * (1.f / m);
    const float v = (1.f / m) * ((size.h - m) * 0.5f + (m - y));
    return finiteOrZero(u, v);
}

ViewPoint planeFromPixel(const Size& size, const Eigen::Matrix4f& modelViewProjection, const QPointF& pixel)
{
    Eigen::Matrix4f inverse;
    if (!size.valid() || !invert(modelViewProjection, inverse))
        return ViewPoint(0.f, 0.f);
    const float x = static_cast<float>(pixel.x());
    const float y = static_cast<float>(pixel.y());
    // Pixel (150, 25) in a 200 × 100 viewport becomes (0.5, 0.5); y is flipped because normalised
    // coordinates grow upward.
    const Eigen::Vector4f ndc((2.f * x) / size.w - 1.f, 1.f - (2.f * y) / size.h, 0.f, 1.f);
    const Eigen::Vector4f p = inverse * ndc;
    // The divide by w is needed for perspective projections; w = 0 gives infinities or NaN, which
    // end as (0, 0).
    return finiteOrZero(p.x() / p.w(), p.y() / p.w());
}

Size sizeOf(const qglviewer::Camera& camera)
{
    return { static_cast<float>(camera.screenWidth()), static_cast<float>(camera.screenHeight()) };
}

Size sizeOf(const QSize& size)
{
    return { static_cast<float>(size.width()), static_cast<float>(size.height()) };
}

Eigen::Matrix4f modelViewProjectionOf(const qglviewer::Camera& camera)
{
    GLfloat values[16];
    camera.getModelViewProjectionMatrix(values);
    // The return type makes this a copy, so nothing refers to the local array afterwards.
    return Eigen::Map<const Eigen::Matrix4f>(values); // column-major, as OpenGL keeps it
}

} // namespace

ViewPoint squareCoordinatesFromPixel(const QSize& viewportSize, const QPointF& pixel)
{
    return squareFromPixel(sizeOf(viewportSize), pixel);
}

ViewPoint squareCoordinatesFromPixel(const qglviewer::Camera& camera, const QPointF& pixel)
{
    return squareFromPixel(sizeOf(camera), pixel);
}

ViewPoint planeCoordinatesFromPixel(
    const QSize& viewportSize, const Eigen::Matrix4f& modelViewProjection, const QPointF& pixel)
{
    return planeFromPixel(sizeOf(viewportSize), modelViewProjection, pixel);
}

ViewPoint planeCoordinatesFromPixel(const qglviewer::Camera& camera, const QPointF& pixel)
{
    return planeFromPixel(sizeOf(camera), modelViewProjectionOf(camera), pixel);
}

ViewPoint viewCoordinatesFromPixel(const qglviewer::Camera& camera, bool plane, const QPointF& pixel)
{
    return plane ? planeCoordinatesFromPixel(camera, pixel) : squareCoordinatesFromPixel(camera, pixel);
}

QPointF pixelFromViewCoordinates(const ecs::EntityRef& entity, bool plane, const float point[2])
{
    if (!entity.valid())
        return QPointF();
    ecs::Registry& registry = entity.world->registry;
    const ecs::Camera* camera = registry.try_get<ecs::Camera>(entity.entity);
    if (!camera)
        return QPointF();
    // In 64 bits: the empty box of a camera never given a viewport spans the whole int32 range.
    const std::int64_t width = std::int64_t(camera->viewport.max().x()) - camera->viewport.min().x();
    const std::int64_t height = std::int64_t(camera->viewport.max().y()) - camera->viewport.min().y();
    const Size size { static_cast<float>(width), static_cast<float>(height) };
    // An empty box has max below min, so its sides come out negative and stop here.
    if (!size.valid())
        return QPointF();
    const float w = size.w;
    const float h = size.h;
    if (!plane) {
        const float m = std::min(w, h);
        // Inverse of squareFromPixel, so a change to one must be made in both: (0.5, 0.5) in a 200
        // × 100 viewport gives pixel (100, 50).
        const float x = (w - m) * 0.5f + m * point[0];
        const float y = (m - m * point[1]) + (h - m) * 0.5f;
        return finiteOrZero(ViewPoint(x, y));
    }
    if (!registry.try_get<ecs::Transform<>>(entity.entity) && !registry.try_get<ecs::Transform2D>(entity.entity))
        return QPointF();
    Eigen::Matrix4f view;
    // The world matrix places the camera in the world; its inverse takes world points into camera
    // space.
    if (!invert(ecs::worldMatrix(entity), view))
        return QPointF();
    const Eigen::Vector4f q = camera->projection * view * Eigen::Vector4f(point[0], point[1], 0.f, 1.f);
    const float ndcX = q.x() / q.w();
    const float ndcY = q.y() / q.w();
    // Normalised (0.5, 0.5) in a 200 × 100 viewport gives pixel (150, 25), undoing the mapping in
    // planeFromPixel.
    return finiteOrZero(ViewPoint((ndcX * 0.5f + 0.5f) * w, (1.f - (ndcY * 0.5f + 0.5f)) * h));
}

} // namespace Qvx
