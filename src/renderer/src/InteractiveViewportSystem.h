#pragma once

// Routes the pointer, key and focus events of the viewport's viewers to the InteractiveObjects that own the
// entities under the pointer: which entity is hovered, which one holds the pointer during a drag, which
// objects hear keys and which cursor the viewer shows. It remembers entity ids only and finds cameras and
// objects in the world at every event; an entity destroyed or stripped of its Handle<InteractiveObject>
// meanwhile is forgotten without a call. GUI thread only, like the world.

#include <QCursor>
#include <cstdint>
#include <memory>
#include <optional>

class QEvent;
class QKeyEvent;
class QMouseEvent;

namespace Qvx {
namespace ecs {
struct World;
}

class InteractiveViewportSystem
{
public:
    explicit InteractiveViewportSystem(ecs::World& world);
    ~InteractiveViewportSystem();
    InteractiveViewportSystem(const InteractiveViewportSystem&) = delete;
    InteractiveViewportSystem& operator=(const InteractiveViewportSystem&) = delete;

    // Viewer kinds: 1 the 2D viewer, 2 the 3D viewer. True when an object captured the press.
    bool mousePressEvent(int viewerKind, QMouseEvent* event);
    void mouseMoveEvent(int viewerKind, QMouseEvent* event);
    void mouseReleaseEvent(int viewerKind, QMouseEvent* event);
    void keyPressEvent(int viewerKind, QKeyEvent* event);
    void keyReleaseEvent(int viewerKind, QKeyEvent* event);
    // Acts on FocusOut only: the capture ends with a null release, then the hover ends.
    void focusEvent(int viewerKind, QEvent* event);
    // The captured entity's object's cursor, else the hovered one's, else none.
    std::optional<QCursor> cursor();

private:
    class Impl_;
    std::unique_ptr<Impl_, void (*)(Impl_*)> impl_;
};

} // namespace Qvx
