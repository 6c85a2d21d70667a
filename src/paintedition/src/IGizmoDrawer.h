#pragma once

class QWidget;

namespace Qvx {

class FrameRenderContext;

// Implemented by delegates that draw their own gizmo over the viewport. The viewer holds the drawer weakly and
// calls drawGizmo only for the widget that `viewer` names. Main thread only.
class IGizmoDrawer
{
public:
    virtual ~IGizmoDrawer() = default;

    virtual void drawGizmo(QWidget* viewer, FrameRenderContext& context) = 0;
    virtual QWidget* viewer() const = 0;
};

} // namespace Qvx
