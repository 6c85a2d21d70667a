#pragma once

#include "paintedition/src/IEditionDelegate.h"
#include "paintedition/src/IGizmoDrawer.h"

#include <QRect>
#include <memory>

class QUndoStack;
class QWidget;

namespace Qvx {

class DataContext;
namespace OglUtils {
class OglContextData;
}

// The decal tool's gesture: a click picks the geometry element under the pointer (a DataDecalHitPunctual), a
// drag everything inside a rectangle (a DataDecalHitRect, added at the first move, whose second corner follows
// the pointer). Each hit takes the colour and granularity of the tool's template hit and joins the stack's last
// decal action when the tool's settings are the same, else a new copy of the tool: one undo step "Add geometry
// selection", or none under a quick-mask selection node. During a drag it is the viewer's gizmo drawer for the
// rectangle. Data failures are logged on "GeometryDecalEditionDelegate". Main thread only.
class GeometryDecalEditionDelegate : public IEditionDelegate, public IGizmoDrawer
{
public:
    // `textureView`: the viewer is the 2D view. `undoStack` null under a selection node.
    GeometryDecalEditionDelegate(
        const Object& tool, DataContext* context, QUndoStack* undoStack, QWidget* viewer, bool textureView);
    ~GeometryDecalEditionDelegate() override;

    Object editedAction() const override;
    void setDuplication(uint32_t count, const PaintData::Matrix4& matrix) override;
    bool beginEdition(QPointF position, float pressure, const Object& stack, const Object& selectionNode,
        const std::shared_ptr<StrokeCamera>& camera) override;
    void continueEdition(QPointF position, float pressure) override;
    void endEdition(QPointF position) override;

    void drawGizmo(QWidget* viewer, FrameRenderContext& context) override;
    QWidget* viewer() const override;

    // The drag rectangle in device pixels, y upwards, for a viewer `screenHeight` widget pixels high at
    // `pixelRatio` (truncated); empty while no drag runs or when it is under a pixel wide or high.
    QRect gizmoViewport(int screenHeight, qreal pixelRatio) const;
    // Draws the drag rectangle into the bound framebuffer: a translucent red fill and an opaque red frame.
    void drawRectangle(OglUtils::OglContextData& gl, int screenHeight, qreal pixelRatio) const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
