/*
 * Supplies the neutral behaviour a handle falls back on: it takes no press, returns the start
 * transform from a drag and ignores highlight and release. It also holds the user interface labels
 * and the set-up of a handle's entity.
 */
#include "gizmo/src/Handle3D.h"

#include "renderer/src/Mask.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/World.h"

namespace Qvx {

const char* manipulationSpaceLabel(ManipulationSpace space)
{
    switch (space) {
    case ObjectSpace:
        return "Object space";
    case WorldSpace:
        return "World space";
    }
    // Reached by a value outside the enumeration, such as the 4 that the base action returns; the
    // label is then empty, not null.
    return "";
}

const char* handleActionLabel(HandleAction action)
{
    switch (action) {
    case Translate:
        return "Translate tool";
    case Rotate:
        return "Rotate tool";
    case Scale:
        return "Scale tool";
    case Surface:
        return "Surface tool";
    }
    return "";
}

Handle3D::~Handle3D() = default;

void Handle3D::setHighlight(int) { }

HandleAction Handle3D::action() const
{
    return HandleAction(4);
}

bool Handle3D::press(const QPoint&, const ecs::EntityRef&, const Transform3D&, const DragContext&)
{
    return false;
}

Transform3D Handle3D::drag(const QPoint&, const ecs::EntityRef&, const Transform3D& start, const DragContext&)
{
    return start;
}

void Handle3D::release(const ecs::EntityRef&, const Transform3D&, const DragContext&) { }

ecs::Transform<>& initHandleEntity(ecs::ScopedEntity& entity)
{
    ecs::Registry& registry = entity.world()->registry;
    // emplace requires that the entity has no such component yet, so call this once per entity.
    registry.emplace<ecs::Mask>(entity.entity(), ecs::Scene3D);
    return registry.emplace<ecs::Transform<>>(entity.entity());
}

} // namespace Qvx
