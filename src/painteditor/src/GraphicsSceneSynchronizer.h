#pragma once

// Keeps the viewport's graphics scene in step with the open project: listens (in listener set 1) for the members
// that change the mesh maps or the shader assignment, applies the viewer's display settings before every frame,
// and copies the paint engine's results into the texture sets' groups. The viewer makes one per opened project,
// after the project's mesh set, and drives it from its frame and from the engine integration's signals.
//
// Threads: the main thread, with the viewer's GL context current for the synchronize operations. The listener
// hears the thread that edits the document, the main thread.
#include "archive/src/AbstractArchive.h"
#include "data/src/BaseListener.h"
#include "data/src/Object.h"
#include "engineintegration/src/EngineIntegration.h"
#include "renderer/src/TexturesGroup.h"

#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>

namespace Qvx {

class GraphicsScene;
class ViewportMeshSet;

// What the synchroniser reads of the viewer's display settings: the current mode (0 solo channel, 1 mesh map,
// 2 material), the settings record of a mode (null when it cannot be read) and the channel the solo display shows.
class ISceneViewerSettings
{
public:
    virtual ~ISceneViewerSettings() = default;
    virtual int currentMode() const = 0;
    virtual Object settingsData(int mode) const = 0;
    virtual uint32_t soloChannelType() const = 0;
};

// The viewport selection editor's state: 2 while a selection is edited, 3 while one is shown, 1 when none exists.
class ISceneSelectionState
{
public:
    virtual ~ISceneSelectionState() = default;
    virtual int selectionState() const = 0;
};

class GraphicsSceneSynchronizer : public QObject, public BaseListener
{
    Q_OBJECT

public:
    // Hands the mesh set (may be null) to the scene and files every texture set of its container in the scene's
    // sparse pool, when there is one, under svtTextureSetKey of its uid.
    GraphicsSceneSynchronizer(const Object& document, ViewportMeshSet* meshes, ISceneViewerSettings* viewerSettings,
        ISceneSelectionState* selectionState, GraphicsScene* scene);
    // Detaches the scene from the mesh set first.
    ~GraphicsSceneSynchronizer() override;
    GraphicsSceneSynchronizer(const GraphicsSceneSynchronizer&) = delete;
    GraphicsSceneSynchronizer& operator=(const GraphicsSceneSynchronizer&) = delete;

    // The scene's sparse-texture key of a texture set (its only UV tile, (0, 0)).
    static uint64_t svtTextureSetKey(quint64 materialUid);
    // 2 for selection state 2, 1 for 3, else 0.
    static int selectionDisplayMode(int selectionState);

    void onNotification(uint32_t flags, const Object& object, const DataMemberType* member) override;

    // Before every frame: the normal-map convention, then the current mode's material set-up. A failing read of
    // the document or the settings is logged and ends this frame's pass.
    void synchronizeDisplaySettings();

    // Every published result into the groups: each stack's channels, the user channel names, and the layer mask
    // (additional 8) and selection (additional 7) in their owner's group only. Lets data failures through.
    void synchronizeResults(const EngineIntegration& integration);
    void synchronizeResults(const RenderResults& results, const RenderResultPtr& mask, quint64 maskUid,
        const RenderResultPtr& selection, quint64 selectionUid);
    // Only the channels of the changed stacks, merged by uid with the document's texture sets. No signal.
    // Raises "Null object access is invalid." or "Bad typed access : invalid type" when the document is not one.
    void synchronizeResultsSubset(const RenderResults& results);

    // Before every frame, after the display settings: while the mesh maps are dirty, each used texture set's maps
    // into its group (the normal map uploaded now, the others when a draw first needs them); the resource image
    // of the mesh-map display into the edited texture set's group; the selection map dropped while there is no
    // selection. One invalidateSVTVisibility when a sparse texture set was made again at a new size.
    void synchronizeMeshMaps();
    // What a mesh map's layer holds: the image's version bytes (signed), then the layer's width and height.
    static uint64_t meshMapStamp(const QByteArray& version, uint32_t width, uint32_t height);
    // The additional texture of mesh-map usages 0 to 6; none for any other.
    static std::optional<TexturesGroup::AdditionalKeys> meshMapAdditionalKey(int usage);

    // The mesh maps must be uploaded again.
    bool meshMapsDirty() const;
    void setMeshMapsDirty(bool dirty);

signals:
    void redrawRequested();
    void invalidateSVTVisibility();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
