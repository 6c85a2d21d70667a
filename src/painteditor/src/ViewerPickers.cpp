/*
 * Passes each call of the viewer on to one of two pickers held in a private struct, and merges
 * their four enter and exit signals into one replaceable callback. In onFrame the material picker
 * gets either a hover or a leave, depending on whether the cursor is inside, and the colour picker
 * is served inside only. The signals are connected once, at construction, so a handler can be set,
 * swapped or cleared later without touching the connections.
 */
#include "painteditor/src/ViewerPickers.h"

#include "painteditor/src/ColorPicker.h"
#include "painteditor/src/MaterialPicker.h"
#include "renderer/src/MeshHit.h"

#include <QKeyEvent>

namespace Qvx {

struct ViewerPickers::Impl_
{
    explicit Impl_(ecs::World& world)
        : material(world)
    {
    }

    MaterialPicker material;
    ColorPicker color;
    std::function<void()> changed;
};

ViewerPickers::ViewerPickers(ecs::World& world)
    : impl_(std::make_unique<Impl_>(world))
{
    // The lambda captures the raw struct pointer; the pickers that emit the signals are members of
    // that same struct.
    Impl_* d = impl_.get();
    const auto notify = [d] {
        if (d->changed)
            d->changed();
    };
    QObject::connect(&d->material, &MaterialPicker::materialPickerEnter, &d->material, notify);
    QObject::connect(&d->material, &MaterialPicker::materialPickerExit, &d->material, notify);
    QObject::connect(&d->color, &ColorPicker::colorPickerEnter, &d->color, notify);
    QObject::connect(&d->color, &ColorPicker::colorPickerExit, &d->color, notify);
}

ViewerPickers::~ViewerPickers()
{
    // Drops the handler, and with it whatever it captured, before the pickers are destroyed.
    impl_->changed = nullptr;
}

bool ViewerPickers::isMaterialPickArmed() const
{
    return impl_->material.isActive();
}

void ViewerPickers::pickMaterial(PaintViewer* viewer, const QPoint& position, const Object& tool)
{
    Q_UNUSED(viewer);
    Q_UNUSED(position);
    impl_->material.applyOnPress(tool);
}

bool ViewerPickers::isColorPickerActive() const
{
    return impl_->color.isActive();
}

void ViewerPickers::markColorPickPending()
{
    impl_->color.onMousePress();
}

void ViewerPickers::colorPickerKey(const QKeyEvent* event)
{
    // A key held down counts once: auto-repeat events are dropped here, and so is a null event.
    if (event && !event->isAutoRepeat())
        impl_->color.onKeyPress(event->key());
}

void ViewerPickers::onFrame(
    OglUtils::OglContextData& context, const MeshHit& hit, const QPoint& cursor, bool inside, GraphicsScene* scene)
{
    if (!inside) {
        impl_->material.leave();
        return;
    }
    impl_->material.hover(context, hit, cursor, scene);
    impl_->color.onFrame(hit);
}

void ViewerPickers::setToolType(int toolType)
{
    impl_->material.setToolType(toolType);
}

void ViewerPickers::setDocumentAvailable(bool available)
{
    impl_->material.setDocumentAvailable(available);
}

void ViewerPickers::setPickingChangedHandler(std::function<void()> handler)
{
    impl_->changed = std::move(handler);
}

MaterialPicker& ViewerPickers::materialPicker() const
{
    return impl_->material;
}

ColorPicker& ViewerPickers::colorPicker() const
{
    return impl_->color;
}

} // namespace Qvx
