/*
 * Supplies the do-nothing handlers that implementations inherit, so each overrides just the input
 * it needs. An object that wants mouseMove and mouseRelease must override mousePress as well,
 * since only a true answer there starts a capture.
 */
#include "renderer/src/InteractiveObject.h"

namespace Qvx {

void InteractiveObject::hoverEnter(QMouseEvent*, const InteractiveHit&, const CollisionSystem::QueryResult&) { }

void InteractiveObject::hoverLeave() { }

void InteractiveObject::hoverMove(QMouseEvent*, const InteractiveHit&, const CollisionSystem::QueryResult&) { }

bool InteractiveObject::mousePress(QMouseEvent*, const InteractiveHit&, const CollisionSystem::QueryResult&)
{
    return false;
}

void InteractiveObject::mouseMove(QMouseEvent*) { }

void InteractiveObject::mouseRelease(QMouseEvent*) { }

void InteractiveObject::keyPress(QKeyEvent*) { }

void InteractiveObject::keyRelease(QKeyEvent*) { }

std::optional<QCursor> InteractiveObject::cursor()
{
    return std::nullopt;
}

} // namespace Qvx
