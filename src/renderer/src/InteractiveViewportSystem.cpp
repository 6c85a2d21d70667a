#include "renderer/src/InteractiveViewportSystem.h"

#include "renderer/src/CollisionSystem.h"
#include "renderer/src/Handle.h"
#include "renderer/src/InteractiveHit.h"
#include "renderer/src/InteractiveObject.h"
#include "renderer/src/Mask.h"
#include "renderer/src/World.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <utility>
#include <vector>

namespace Qvx {

namespace detail {

using InteractiveHandle = ecs::Handle<InteractiveObject>;

InteractiveObject* interactiveObjectOf(ecs::World& world, ecs::Entity entity)
{
    if (!world.registry.valid(entity))
        return nullptr;
    const InteractiveHandle* handle = world.registry.try_get<InteractiveHandle>(entity);
    return handle ? handle->get() : nullptr;
}

// The hits of one pointer event, handed out lazily: cameras by descending order (the overlay first), and
// within a camera nearest first; a camera is searched only once the hits of the one before ran out. Hits of entities
// without an interactive object are dropped before anything else, so scene geometry never hides a gizmo.
class InteractiveHitWalk
{
public:
    InteractiveHitWalk(ecs::World& world, QMouseEvent* event, int viewerKind)
        : world_(&world)
        , event_(event)
        , filterBits_(ecs::interactiveFilter(viewerKind))
    {
        if (filterBits_ == 0)
            return; // nothing could be kept: no camera is searched
        pendingCameras_ = CollisionSystem::camerasAt(world, event->pos(), std::uint32_t(viewerKind));
        std::reverse(pendingCameras_.begin(), pendingCameras_.end()); // the first camera on top
    }

    bool hasHit()
    {
        for (;;) {
            // Within a camera, nearest first, skipping the hits of entities without an interactive object.
            while (nextHit_ < pendingHits_.size()
                && !interactiveObjectOf(*world_, CollisionSystem::entityOf(pendingHits_[nextHit_]).entity))
                ++nextHit_;
            if (nextHit_ < pendingHits_.size())
                return true;
            if (pendingCameras_.empty())
                return false;
            currentCamera_ = pendingCameras_.back();
            pendingCameras_.pop_back();
            pendingHits_ = CollisionSystem::pickAll(currentCamera_, event_->pos(), filterBits_);
            nextHit_ = 0;
        }
    }

    // Only after hasHit() returned true.
    InteractiveHit next()
    {
        CollisionSystem::QueryResult& result = pendingHits_[nextHit_++];
        const ecs::Entity entity = CollisionSystem::entityOf(result).entity;
        return InteractiveHit { currentCamera_, entity, std::move(result) };
    }

private:
    ecs::World* world_;
    QMouseEvent* event_;
    std::vector<ecs::EntityRef> pendingCameras_;
    ecs::EntityRef currentCamera_;
    std::vector<CollisionSystem::QueryResult> pendingHits_;
    std::size_t nextHit_ = 0;
    std::uint32_t filterBits_;
};

} // namespace detail

class InteractiveViewportSystem::Impl_
{
public:
    explicit Impl_(ecs::World& w)
        : world(w)
    {
    }

    // The object of a remembered entity; an entity that is gone or lost its handle is forgotten.
    InteractiveObject* objectOf(std::optional<ecs::Entity>& remembered)
    {
        if (!remembered)
            return nullptr;
        InteractiveObject* object = detail::interactiveObjectOf(world, *remembered);
        if (!object)
            remembered.reset();
        return object;
    }

    void leaveHover()
    {
        if (InteractiveObject* object = objectOf(hoveredEntity))
            object->hoverLeave();
        hoveredEntity.reset();
    }

    void updateHover(int viewerKind, QMouseEvent* event, bool afterRelease)
    {
        detail::InteractiveHitWalk walk(world, event, viewerKind);
        if (!walk.hasHit()) {
            leaveHover();
            return;
        }
        const InteractiveHit hit = walk.next();
        if (objectOf(hoveredEntity) && *hoveredEntity == hit.entity) {
            if (!afterRelease)
                detail::interactiveObjectOf(world, hit.entity)->hoverMove(event, hit, hit.result);
            return;
        }
        leaveHover();
        // hoverLeave may have changed the world; the hit's entity is looked up again.
        if (InteractiveObject* object = detail::interactiveObjectOf(world, hit.entity)) {
            object->hoverEnter(event, hit, hit.result);
            hoveredEntity = hit.entity;
        }
    }

    template <typename Call> void routeKey(int viewerKind, Call call)
    {
        if (InteractiveObject* captured = objectOf(capturedEntity)) {
            call(captured);
            return;
        }
        const std::uint32_t filter = ecs::interactiveFilter(viewerKind);
        if (filter == 0)
            return;
        // Gathered first, so that a handler changing the world does not change the walk under it; each
        // object is called once, in walk order.
        keyTargets.clear();
        world.registry.view<ecs::Mask, detail::InteractiveHandle>().each(
            [&](ecs::Entity entity, const ecs::Mask& mask, const detail::InteractiveHandle& handle) {
                if (mask.enabled && (mask.bits & filter) != 0 && handle.get())
                    keyTargets.push_back({ handle.get(), entity, false });
            });
        markFirstOfEachObject();
        for (const KeyTarget& target : keyTargets) {
            // A handler may have destroyed an entity or object met later in the walk.
            if (target.first && detail::interactiveObjectOf(world, target.entity) == target.object)
                call(target.object);
        }
    }

    struct KeyTarget
    {
        InteractiveObject* object;
        ecs::Entity entity;
        bool first; // the first target of its object in the walk
    };

    // An open-addressing set of the objects met so far: linear in the number of targets.
    void markFirstOfEachObject()
    {
        std::size_t capacity = 16;
        while (capacity < 2 * keyTargets.size())
            capacity *= 2;
        seenObjects.assign(capacity, nullptr);
        for (KeyTarget& target : keyTargets) {
            std::size_t slot
                = (reinterpret_cast<std::uintptr_t>(target.object) >> 4) * 0x9E3779B97F4A7C15ull >> 7 & (capacity - 1);
            while (seenObjects[slot] && seenObjects[slot] != target.object)
                slot = (slot + 1) & (capacity - 1);
            target.first = !seenObjects[slot];
            seenObjects[slot] = target.object;
        }
    }

    ecs::World& world;
    std::optional<ecs::Entity> hoveredEntity;
    std::optional<ecs::Entity> capturedEntity;
    // Scratch of the key walk, kept so that a key event allocates nothing once warmed up.
    std::vector<KeyTarget> keyTargets;
    std::vector<InteractiveObject*> seenObjects;
};

InteractiveViewportSystem::InteractiveViewportSystem(ecs::World& world)
    : impl_(new Impl_(world), [](Impl_* impl) { delete impl; })
{
}

InteractiveViewportSystem::~InteractiveViewportSystem() = default;

bool InteractiveViewportSystem::mousePressEvent(int viewerKind, QMouseEvent* event)
{
    Impl_& d = *impl_;
    if (d.objectOf(d.capturedEntity))
        return false;
    detail::InteractiveHitWalk walk(d.world, event, viewerKind);
    while (walk.hasHit()) {
        const InteractiveHit hit = walk.next();
        // An earlier object's refusal may have changed the world.
        InteractiveObject* object = detail::interactiveObjectOf(d.world, hit.entity);
        if (object && object->mousePress(event, hit, hit.result)) {
            d.capturedEntity = hit.entity;
            return true;
        }
    }
    return false;
}

void InteractiveViewportSystem::mouseMoveEvent(int viewerKind, QMouseEvent* event)
{
    Impl_& d = *impl_;
    if (InteractiveObject* captured = d.objectOf(d.capturedEntity)) {
        captured->mouseMove(event);
        return;
    }
    d.updateHover(viewerKind, event, false);
}

void InteractiveViewportSystem::mouseReleaseEvent(int viewerKind, QMouseEvent* event)
{
    Impl_& d = *impl_;
    if (InteractiveObject* captured = d.objectOf(d.capturedEntity)) {
        d.capturedEntity.reset();
        captured->mouseRelease(event);
    }
    d.updateHover(viewerKind, event, true);
}

void InteractiveViewportSystem::keyPressEvent(int viewerKind, QKeyEvent* event)
{
    impl_->routeKey(viewerKind, [event](InteractiveObject* object) { object->keyPress(event); });
}

void InteractiveViewportSystem::keyReleaseEvent(int viewerKind, QKeyEvent* event)
{
    impl_->routeKey(viewerKind, [event](InteractiveObject* object) { object->keyRelease(event); });
}

void InteractiveViewportSystem::focusEvent(int, QEvent* event)
{
    if (!event || event->type() != QEvent::FocusOut)
        return;
    Impl_& d = *impl_;
    if (InteractiveObject* captured = d.objectOf(d.capturedEntity)) {
        d.capturedEntity.reset();
        captured->mouseRelease(nullptr);
    }
    d.leaveHover();
}

std::optional<QCursor> InteractiveViewportSystem::cursor()
{
    Impl_& d = *impl_;
    if (InteractiveObject* captured = d.objectOf(d.capturedEntity))
        return captured->cursor();
    if (InteractiveObject* hovered = d.objectOf(d.hoveredEntity))
        return hovered->cursor();
    return std::nullopt;
}

} // namespace Qvx
