#pragma once

// What a viewport gizmo offers the interactive viewport system: the pointer and key input of the viewers,
// routed to the object that owns the picked entity. An entity routes input to an object by carrying a
// Handle<InteractiveObject> (borrowed: the gizmo keeps the object alive and destroys its entities first).
// GUI thread only, like the world.

#include "renderer/src/CollisionSystem.h"

#include <QCursor>
#include <QObject>
#include <boost/core/noncopyable.hpp>
#include <optional>

class QKeyEvent;
class QMouseEvent;

namespace Qvx {

struct InteractiveHit;

// Every default ignores the call: a press is not captured and no cursor is asked for. A QObject
// implementation lists Q_INTERFACES(Qvx::InteractiveObject), so that a metacast with "InteractiveObject"
// yields this part of it.
class InteractiveObject : private boost::noncopyable
{
public:
    virtual ~InteractiveObject() = default;

    // The pointer came onto one of the object's entities (after hoverLeave of the previous one).
    virtual void hoverEnter(QMouseEvent* event, const InteractiveHit& hit, const CollisionSystem::QueryResult& result);
    // None of the object's entities is hovered any more (or the viewer lost the focus).
    virtual void hoverLeave();
    // The pointer moved over the hovered entity; not called for the position that follows a release.
    virtual void hoverMove(QMouseEvent* event, const InteractiveHit& hit, const CollisionSystem::QueryResult& result);
    // True captures the pointer for this entity until the release.
    virtual bool mousePress(QMouseEvent* event, const InteractiveHit& hit, const CollisionSystem::QueryResult& result);
    // The pointer moved during the object's capture.
    virtual void mouseMove(QMouseEvent* event);
    // The capture ends: a release, or null when the viewer lost the focus.
    virtual void mouseRelease(QMouseEvent* event);
    virtual void keyPress(QKeyEvent* event);
    virtual void keyRelease(QKeyEvent* event);
    // The cursor the viewer shows for the object; empty leaves the viewer's own.
    virtual std::optional<QCursor> cursor();
};

} // namespace Qvx

Q_DECLARE_INTERFACE(Qvx::InteractiveObject, "InteractiveObject")
