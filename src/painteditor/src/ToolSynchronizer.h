#pragma once

// Feeds a preview's private document with the edited paint tool: one live copy (ObjectMimic) per source of the
// tool, kept in the preview action's sources as the tool's sources are added, removed or replaced; the copies'
// procedural inputs that read the edited texture set's mesh maps re-pointed at the preview mesh's maps; the
// preview texture set given the edited stack's channel types; then the private engine asked to take the changes.
//
// GUI thread only. The edits of the private document are made straight on its objects, without undo.
#include "data/src/Object.h"

#include <QObject>
#include <memory>

namespace Qvx {

class EngineIntegration;

class ToolSynchronizer : public QObject
{
    Q_OBJECT
public:
    // `tool` is a paint or projection-paint action, `previewAction` a fill action of the private document;
    // without `engineIntegration` the changes are left for its owner to push.
    ToolSynchronizer(const Object& tool, const Object& previewAction, EngineIntegration* engineIntegration);
    // The copies stay in the preview action.
    ~ToolSynchronizer() override;

    // The number of tool sources being copied (for the owner's checks).
    int mirroredCount() const;

public slots:
    void updateLayerActionSources();
    void updateEngine();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
