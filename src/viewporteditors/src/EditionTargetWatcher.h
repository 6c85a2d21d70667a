#pragma once

// Follows the paint editor's edition target and the undo stack its edits go to, and signals `dataChanged()` on
// every target change (to no target too) and, while started, on every change under the outermost layer that
// holds the target (its sibling effects and masks included), once per change batch. `stop()` drops the layer
// watch while the target keeps following; `start()` brings it back. GUI thread only.

#include "data/src/Object.h"

#include <QObject>
#include <memory>

class QUndoStack;

namespace Qvx {

struct EditionTargetChangedEvent;
namespace ecs {
struct World;
}

class EditionTargetWatcher : public QObject
{
    Q_OBJECT

public:
    explicit EditionTargetWatcher(ecs::World& world);
    ~EditionTargetWatcher() override;

    void start();
    void stop();
    // Null when there is no target or it is not a valid action or layer of a document.
    Object editionTarget() const;
    QUndoStack* undoStack() const;

signals:
    void dataChanged();

private:
    void onEditionTargetChanged(const EditionTargetChangedEvent& event);
    void watchTargetLayer();

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
