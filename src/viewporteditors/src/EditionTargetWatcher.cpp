/*
 * Stores the target and undo stack from each EditionTargetChangedEvent and turns target and layer
 * changes into one signal. The event connection lasts from construction to destruction, while the
 * layer watch comes and goes: start() and a new valid target create it through watchTargetLayer(),
 * and stop() drops it.
 */
#include "viewporteditors/src/EditionTargetWatcher.h"

#include "datautils/src/EditionTargetPresenter.h"
#include "datautils/src/LayerLookup.h"
#include "datautils/src/ObjectWatcher.h"
#include "painteditor/src/EditionEvents.h"
#include "renderer/src/World.h"

namespace Qvx {

struct EditionTargetWatcher::Impl_
{
    explicit Impl_(ecs::World& w)
        : world(w)
    {
    }

    ecs::World& world;
    Object target;
    QUndoStack* undoStack = nullptr;
    std::unique_ptr<ObjectWatcher> layerWatcher;
    bool enabled = true;
};

EditionTargetWatcher::EditionTargetWatcher(ecs::World& world)
    : impl_(std::make_unique<Impl_>(world))
{
    // The sink drops an earlier connection of the same handler and instance itself.
    world.dispatcher.sink<EditionTargetChangedEvent>().connect<&EditionTargetWatcher::onEditionTargetChanged>(this);
}

EditionTargetWatcher::~EditionTargetWatcher()
{
    impl_->world.dispatcher.sink<EditionTargetChangedEvent>()
        .disconnect<&EditionTargetWatcher::onEditionTargetChanged>(this);
    impl_->layerWatcher.reset();
}

void EditionTargetWatcher::start()
{
    impl_->enabled = true;
    watchTargetLayer();
}

void EditionTargetWatcher::stop()
{
    // The flag also keeps later target changes from bringing the watch back.
    impl_->enabled = false;
    impl_->layerWatcher.reset();
}

Object EditionTargetWatcher::editionTarget() const
{
    return impl_->target;
}

QUndoStack* EditionTargetWatcher::undoStack() const
{
    return impl_->undoStack;
}

void EditionTargetWatcher::onEditionTargetChanged(const EditionTargetChangedEvent& event)
{
    Impl_& d = *impl_;
    d.target = Object();
    d.undoStack = nullptr;
    // watchTargetLayer() leaves an existing watch alone, so the old one has to go before the new
    // target can be watched.
    d.layerWatcher.reset();
    if (EditionTargetPresenter(event.target).isValid()) {
        d.target = event.target;
        d.undoStack = event.undoStack;
        watchTargetLayer();
    }
    // Sent last, so that listeners reading editionTarget() or undoStack() get the new pair.
    emit dataChanged();
}

void EditionTargetWatcher::watchTargetLayer()
{
    Impl_& d = *impl_;
    if (!d.enabled || !d.target.isValid() || d.layerWatcher)
        return;
    // The outermost layer or folder holding the target, or the target itself outside any layer.
    Object outermost = d.target;
    // Climbs one layer at a time, for example from an effect to its layer and on to the folder
    // around it, and stops where no further layer is found.
    for (;;) {
        const Object parent = outermost.parent();
        if (!parent.isValid())
            break;
        const Object layer = findLayerAncestor(parent, false);
        if (!layer.isValid())
            break;
        outermost = layer;
    }
    d.layerWatcher = std::make_unique<ObjectWatcher>(outermost, true);
    connect(d.layerWatcher.get(), &ObjectWatcher::dataChanged, this, &EditionTargetWatcher::dataChanged);
}

} // namespace Qvx
