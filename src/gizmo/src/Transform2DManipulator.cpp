#include "gizmo/src/Transform2DManipulator.h"

#include "gizmo/src/RenderableRectangle.h"
#include "renderer/src/Camera.h"
#include "renderer/src/CameraMath.h"
#include "renderer/src/CollisionShapeRectangle.h"
#include "renderer/src/CollisionSystem.h"
#include "renderer/src/Events.h"
#include "renderer/src/Handle.h"
#include "renderer/src/InteractiveObject.h"
#include "renderer/src/Mask.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/ScopedEventConnection.h"
#include "renderer/src/Transform2D.h"
#include "renderer/src/World.h"
#include "renderer/src/WorldMatrix.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTransform>
#include <array>
#include <boost/core/noncopyable.hpp>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace Qvx {

using namespace Transform2DMatrices;

namespace {

const Eigen::Vector2f kMiddle(0.5f, 0.5f);

enum HandleKind
{
    Translate = 1,
    Center = 2,
    Rotate = 3,
    Scale = 4,
};

// World units of `pixels` window pixels along x and y of an orthographic camera.
Eigen::Vector2f pixelFactors(float pixels, const ecs::EntityRef& camera)
{
    const ecs::Camera& c = camera.world->registry.get<ecs::Camera>(camera.entity);
    const float width = float(c.viewport.max().x() - c.viewport.min().x());
    const float height = float(c.viewport.max().y() - c.viewport.min().y());
    return Eigen::Vector2f(pixels / width * c.width * 0.5f, pixels / height * c.height * 0.5f);
}

// One entity of the gizmo: drawn and picked by the 2D viewer (mask bit 8), ordered among overlapping hits by
// its depth.
class Handle : private boost::noncopyable
{
public:
    Handle(ecs::World& world, float depth)
        : entity_(world)
    {
        world.registry.emplace<ecs::Mask>(entity_.entity(), ecs::Scene2D);
        ecs::Transform2D& transform = world.registry.emplace<ecs::Transform2D>(entity_.entity());
        transform.z = depth;
    }
    virtual ~Handle() { entity_.reset(); }

    virtual void setEnabled(bool enabled) { registry().get<ecs::Mask>(entity()).enabled = enabled; }
    virtual void setHighlighted(bool highlighted) = 0;
    virtual void layout(const Transform2DParameters& parameters, const ecs::EntityRef& camera) = 0;
    virtual HandleKind kind() const = 0;

    ecs::Entity entity() const { return entity_.entity(); }

protected:
    ecs::Registry& registry() const { return entity_.world()->registry; }
    void setLocal(const Eigen::Matrix3f& local) { registry().get<ecs::Transform2D>(entity()).local = local; }
    void addShape(const Eigen::Vector2f& halfExtents)
    {
        registry().emplace<ecs::Handle<CollisionShape2D>>(
            entity(), ecs::Handle<CollisionShape2D>::owned(std::make_unique<CollisionShapeRectangle>(halfExtents)));
    }

private:
    ecs::ScopedEntity entity_;
};

// A handle that draws the outline of its frame's square [-1, 1]², light grey, blue while highlighted.
class RectangleHandle : public Handle
{
public:
    RectangleHandle(ecs::World& world, float depth, const Eigen::Vector2f& halfExtents)
        : Handle(world, depth)
        , rectangle_(std::make_unique<RenderableRectangle>())
    {
        rectangle_->setColor(Eigen::Vector4f(0.8f, 0.8f, 0.8f, 1.f));
        rectangle_->setHighlightColor(Eigen::Vector4f(0.10196079f, 0.5529412f, 1.f, 1.f));
        registry().emplace<ecs::Handle<K7Renderer::Renderable>>(
            entity(), ecs::Handle<K7Renderer::Renderable>::borrowed(rectangle_.get()));
        addShape(halfExtents);
    }
    // The rectangle goes while the entity still names it; nothing draws in between.
    ~RectangleHandle() override { rectangle_.reset(); }

    void setHighlighted(bool highlighted) override { rectangle_->setHighlighted(highlighted); }

protected:
    RenderableRectangle& rectangle() { return *rectangle_; }

private:
    std::unique_ptr<RenderableRectangle> rectangle_;
};

// The dashed body over the edited square.
class TranslateHandle : public RectangleHandle
{
public:
    TranslateHandle(ecs::World& world, float depth)
        : RectangleHandle(world, depth, Eigen::Vector2f(1.f, 1.f))
    {
        rectangle().setDashed(true);
    }
    void layout(const Transform2DParameters& parameters, const ecs::EntityRef&) override
    {
        setLocal(parameters.matrix() * translation(kMiddle) * scaling(kMiddle));
    }
    HandleKind kind() const override { return Translate; }
};

// A 10-pixel square on the pivot, axis-aligned.
class CenterHandle : public RectangleHandle
{
public:
    CenterHandle(ecs::World& world, float depth)
        : RectangleHandle(world, depth, Eigen::Vector2f(1.f, 1.f))
    {
    }
    void layout(const Transform2DParameters& parameters, const ecs::EntityRef& camera) override
    {
        const Eigen::Vector2f p = map(parameters.matrix(), parameters.center);
        setLocal(translation(p) * scaling(pixelFactors(10.f, camera)));
    }
    HandleKind kind() const override { return Center; }
};

// A square of pixelSize pixels on a corner or an edge middle, axis-aligned, picked over 1.5 times its side.
class ScaleHandle : public RectangleHandle
{
public:
    ScaleHandle(ecs::World& world, float depth, const Eigen::Vector2f& anchor)
        : RectangleHandle(world, depth, Eigen::Vector2f(1.5f, 1.5f))
        , anchor(anchor)
    {
    }
    void layout(const Transform2DParameters& parameters, const ecs::EntityRef& camera) override
    {
        const Eigen::Vector2f p = map(parameters.matrix(), anchor);
        setLocal(translation(p) * scaling(pixelFactors(float(pixelSize), camera)));
    }
    HandleKind kind() const override { return Scale; }

    const Eigen::Vector2f anchor;
    std::uint32_t pixelSize = 20;
};

// The whole visible area, never drawn: a press that no other handle takes turns the square.
class RotateHandle : public Handle
{
public:
    RotateHandle(ecs::World& world, float depth)
        : Handle(world, depth)
    {
        addShape(Eigen::Vector2f(1.f, 1.f));
    }
    void setHighlighted(bool) override { }
    void layout(const Transform2DParameters&, const ecs::EntityRef& camera) override
    {
        const ecs::Camera& c = camera.world->registry.get<ecs::Camera>(camera.entity);
        const Eigen::Matrix4f vp = c.projection * ecs::viewMatrix(camera);
        // World (x, y, 1) to clip (x, y, w); its inverse maps the [-1, 1]² of the view onto the world.
        Eigen::Matrix3f n;
        const int rows[3] = { 0, 1, 3 };
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                n(i, j) = vp(rows[i], rows[j]);
        setLocal(n.inverse());
    }
    HandleKind kind() const override { return Rotate; }
};

// The cursor pixmaps, loaded once, on first use.
const QPixmap& cursorPixmap(HandleKind kind)
{
    static const std::array<QPixmap, 3> pixmaps = {
        QIcon(QStringLiteral("style:gizmo/cursors/translate.svg")).pixmap(QSize(32, 32)),
        QIcon(QStringLiteral("style:gizmo/cursors/rotate.svg")).pixmap(QSize(32, 32)),
        QIcon(QStringLiteral("style:gizmo/cursors/scale.svg")).pixmap(QSize(32, 32)),
    };
    return pixmaps[kind == Translate ? 0 : kind == Rotate ? 1 : 2];
}

QCursor turnedCursor(HandleKind kind, float angle)
{
    QTransform turn;
    turn.rotateRadians(qreal(angle), Qt::ZAxis);
    return QCursor(cursorPixmap(kind).transformed(turn, Qt::SmoothTransformation), -1, -1);
}

Eigen::Vector2f windowPoint(const ecs::ProjectedPoint& p)
{
    return Eigen::Vector2f(float(p.x), float(p.y));
}

} // namespace

class Transform2DManipulator::Impl_ : public InteractiveObject
{
public:
    Impl_(Transform2DManipulator* facade, std::int32_t kind, ecs::World& world)
        : owner(facade)
        , viewerKind(kind)
        , world(world)
        , rotateHandle(std::make_unique<RotateHandle>(world, 0.1f))
        , translateHandle(std::make_unique<TranslateHandle>(world, 0.2f))
    {
        handleByEntity[rotateHandle->entity()] = rotateHandle.get();
        handleByEntity[translateHandle->entity()] = translateHandle.get();
        const Eigen::Vector2f anchors[8] = { { 0.f, 0.f }, { 0.5f, 0.f }, { 1.f, 0.f }, { 1.f, 0.5f }, { 1.f, 1.f },
            { 0.5f, 1.f }, { 0.f, 1.f }, { 0.f, 0.5f } };
        for (const Eigen::Vector2f& anchor : anchors)
            scaleHandles.push_back(std::make_unique<ScaleHandle>(world, 0.3f, anchor));
        for (const auto& handle : scaleHandles)
            handleByEntity[handle->entity()] = handle.get();
        centerHandle = std::make_unique<CenterHandle>(world, 0.3f);
        handleByEntity[centerHandle->entity()] = centerHandle.get();
        for (const auto& entry : handleByEntity)
            world.registry.emplace_or_replace<ecs::Handle<InteractiveObject>>(
                entry.first, ecs::Handle<InteractiveObject>::borrowed(this));
        connection.reset();
        connection = ecs::ScopedEventConnection::connect<ViewerAboutToDrawEvent, &Impl_::onViewerAboutToDraw>(
            world.dispatcher, this);
    }

    ~Impl_() override
    {
        hoverCursor.reset();
        handleByEntity.clear();
        activeHandle = nullptr;
        scaleHandles.clear();
        centerHandle.reset();
        rotateHandle.reset();
        translateHandle.reset();
        axisLock.reset();
        followedCamera.reset();
    }

    const ecs::EntityRef* camera() const
    {
        return followedCamera && followedCamera->valid() ? &*followedCamera : nullptr;
    }

    void onViewerAboutToDraw(const ViewerAboutToDrawEvent& event)
    {
        if (event.viewerKind == ecs::ViewerKind3D || (event.cameraLayers() & ecs::Scene2D) == 0)
            return;
        followedCamera = event.camera;
        updateHandles();
    }

    void updateHandles()
    {
        const ecs::EntityRef* followed = camera();
        if (!followed)
            return;
        for (const auto& entry : handleByEntity) {
            entry.second->setEnabled(enabled);
            entry.second->layout(current, *followed);
        }
        requestRedraw();
    }

    void requestRedraw() { world.dispatcher.trigger<RedrawEvent>(viewerKind); }

    void applyTransform(const Transform2DParameters& parameters)
    {
        if (parameters == current)
            return;
        current = parameters;
        updateHandles();
        emit owner->transformUpdated();
    }

    Handle* handleOf(const CollisionSystem::QueryResult& result) const
    {
        const auto found = handleByEntity.find(CollisionSystem::entityOf(result).entity);
        return found == handleByEntity.end() ? nullptr : found->second;
    }

    Eigen::Vector2f unprojectPoint(const QPoint& point) const
    {
        const Eigen::Vector4f p = ecs::unproject(point, 0.f, *followedCamera);
        return Eigen::Vector2f(p.x() / p.w(), p.y() / p.w());
    }

    Eigen::Vector2f dragDelta(const QMouseEvent* event)
    {
        const Eigen::Vector2f d = unprojectPoint(event->pos()) - pressPoint;
        if (!(event->modifiers() & Qt::ShiftModifier)) {
            axisLock.reset();
            return d;
        }
        const Eigen::Vector2f axis = axisLock ? *axisLock : nearestAxis(d);
        if (d.squaredNorm() > 0.001f && !axisLock)
            axisLock = axis;
        return axis.dot(d) * axis;
    }

    void updateCursor(const QPoint& point, const Handle* handle)
    {
        const ecs::EntityRef* followed = camera();
        if (!handle || !followed) {
            hoverCursor.reset();
            return;
        }
        const Eigen::Matrix3f m = current.matrix();
        switch (handle->kind()) {
        case Translate:
            hoverCursor = QCursor(cursorPixmap(Translate), -1, -1);
            break;
        case Center:
            hoverCursor.reset();
            break;
        case Rotate: {
            const Eigen::Vector2f p = map(m, current.center);
            const Eigen::Vector2f s = windowPoint(ecs::project(Eigen::Vector4f(p.x(), p.y(), 0.f, 1.f), *followed));
            const float angle = angleBetween(
                Eigen::Vector2f(1.f, 0.f), Eigen::Vector2f(float(point.x()) - s.x(), float(point.y()) - s.y()));
            hoverCursor = turnedCursor(Rotate, angle);
            break;
        }
        case Scale: {
            const Eigen::Vector2f& anchor = static_cast<const ScaleHandle*>(handle)->anchor;
            const Eigen::Vector2f k = windowPoint(ecs::project(
                Eigen::Vector4f(current.translation.x() + 0.5f, current.translation.y() + 0.5f, 0.f, 1.f), *followed));
            const Eigen::Vector3f h = m * Eigen::Vector3f(anchor.x(), anchor.y(), 1.f);
            const Eigen::Vector2f w = windowPoint(ecs::project(Eigen::Vector4f(h.x(), h.y(), h.z(), 1.f), *followed));
            hoverCursor = turnedCursor(Scale, angleBetween(Eigen::Vector2f(1.f, 0.f), w - k));
            break;
        }
        }
    }

    void hoverLeave() override
    {
        for (const auto& entry : handleByEntity)
            entry.second->setHighlighted(false);
        requestRedraw();
        hoverCursor.reset();
    }

    void hoverMove(QMouseEvent* event, const InteractiveHit&, const CollisionSystem::QueryResult& result) override
    {
        for (const auto& entry : handleByEntity)
            entry.second->setHighlighted(false);
        Handle* handle = handleOf(result);
        if (handle)
            handle->setHighlighted(true);
        updateCursor(event->pos(), handle);
        requestRedraw();
    }

    bool mousePress(QMouseEvent* event, const InteractiveHit&, const CollisionSystem::QueryResult& result) override
    {
        // Only a 2D view that has drawn can be pressed; without its camera there is nothing to unproject.
        if (!camera())
            return false;
        activeHandle = handleOf(result);
        updateCursor(event->pos(), activeHandle);
        pressTransform = current;
        pressPoint = unprojectPoint(event->pos());
        requestRedraw();
        emit owner->manipulationStarted();
        return true;
    }

    void mouseMove(QMouseEvent* event) override
    {
        if (!activeHandle || !camera())
            return;
        const Eigen::Matrix3f m = pressTransform.matrix();
        Transform2DParameters next = pressTransform;
        switch (activeHandle->kind()) {
        case Translate:
            next.translation += dragDelta(event);
            break;
        case Center: {
            const Eigen::Vector2f d = dragDelta(event);
            next.center += (m.inverse() * Eigen::Vector3f(d.x(), d.y(), 0.f)).head<2>();
            break;
        }
        case Rotate: {
            const Eigen::Vector2f p = map(m, pressTransform.center);
            float delta = angleBetween(pressPoint - p, unprojectPoint(event->pos()) - p);
            const float o = screenAxisAngle(*followedCamera);
            if (event->modifiers() & Qt::ShiftModifier)
                delta = snapAngle45(delta + pressTransform.rotation + o) - pressTransform.rotation - o;
            next.rotation = wrapAngle(pressTransform.rotation + delta);
            next.translation = (p - kMiddle) + rotateVector(delta, pressTransform.translation - (p - kMiddle));
            break;
        }
        case Scale:
            if (!scaleStep(event, m, next))
                return;
            break;
        }
        applyTransform(next);
        if (activeHandle->kind() == Rotate)
            updateCursor(event->pos(), activeHandle);
    }

    // False for a step whose factor is 0: a zero column has no direction, and it would make the rotation NaN.
    bool scaleStep(const QMouseEvent* event, const Eigen::Matrix3f& m, Transform2DParameters& next) const
    {
        const Eigen::Vector2f& h = static_cast<const ScaleHandle*>(activeHandle)->anchor;
        const Eigen::Vector2f e(std::abs(h.x() - (1.f - h.x())), std::abs(h.y() - (1.f - h.y())));
        const Eigen::Vector2f a = (event->modifiers() & Qt::ControlModifier)
            ? pressTransform.center
            : Eigen::Vector2f(1.f - h.x(), 1.f - h.y());
        const Eigen::Matrix3f inverse = m.inverse();
        const Eigen::Vector2f s = map(inverse, pressPoint);
        const Eigen::Vector2f q = map(inverse, unprojectPoint(event->pos()));
        auto factor = [&](int i) {
            return e[i] > 1e-5f && std::abs(s[i] - a[i]) > 1e-5f ? (q[i] - a[i]) / (s[i] - a[i]) : 1.f;
        };
        float fx = factor(0);
        float fy = factor(1);
        if (event->modifiers() & Qt::ShiftModifier) {
            if ((fx > fy && e.x() > 1e-5f) || e.y() <= 1e-5f)
                fy = fx;
            else
                fx = fy;
        }
        if (fx == 0.f || fy == 0.f)
            return false;
        const Eigen::Matrix3f l = translation(a) * scaling(Eigen::Vector2f(fx, fy)) * translation(-a);
        next.setFromMatrix(m * l);
        if (pressTransform.center != kMiddle)
            next.center = map(l.inverse(), pressTransform.center);
        return true;
    }

    void mouseRelease(QMouseEvent*) override
    {
        axisLock.reset();
        activeHandle = nullptr;
    }

    std::optional<QCursor> cursor() override { return hoverCursor; }

    Transform2DManipulator* owner;
    std::int32_t viewerKind;
    ecs::World& world;
    ecs::ScopedEventConnection connection;
    Transform2DParameters current;
    bool enabled = true;
    std::optional<ecs::EntityRef> followedCamera;
    Handle* activeHandle = nullptr;
    Transform2DParameters pressTransform;
    Eigen::Vector2f pressPoint = Eigen::Vector2f::Zero();
    std::optional<Eigen::Vector2f> axisLock;
    std::unique_ptr<RotateHandle> rotateHandle;
    std::unique_ptr<TranslateHandle> translateHandle;
    std::unique_ptr<CenterHandle> centerHandle;
    std::vector<std::unique_ptr<ScaleHandle>> scaleHandles;
    std::map<ecs::Entity, Handle*> handleByEntity;
    std::optional<QCursor> hoverCursor;
};

Transform2DManipulator::Transform2DManipulator(std::int32_t viewerKind, ecs::World& world)
    : impl_(std::make_unique<Impl_>(this, viewerKind, world))
{
}

Transform2DManipulator::~Transform2DManipulator() = default;

const Transform2DParameters& Transform2DManipulator::transform() const
{
    return impl_->current;
}

void Transform2DManipulator::setTransform(const Transform2DParameters& parameters)
{
    const QSignalBlocker blocker(this);
    impl_->applyTransform(parameters);
}

bool Transform2DManipulator::isEnabled() const
{
    return impl_->enabled;
}

void Transform2DManipulator::setEnabled(bool enabled)
{
    if (enabled == impl_->enabled)
        return;
    impl_->enabled = enabled;
    impl_->updateHandles();
}

void Transform2DManipulator::setHandleSize(std::uint32_t pixels)
{
    for (const auto& handle : impl_->scaleHandles)
        handle->pixelSize = pixels;
    impl_->requestRedraw();
}

} // namespace Qvx
