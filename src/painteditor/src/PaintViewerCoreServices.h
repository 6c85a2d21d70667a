#pragma once

// The collaborators of the paint viewer core that other modules bring: each is a factory, empty (or answering
// null) until its module is built and installs it. A call on an absent collaborator does nothing. The paint
// editor fills the record once, before it makes the core.
//
// Threads: the GUI thread only.
#include "data/src/Object.h"

#include <QObject>
#include <QPointF>
#include <array>
#include <functional>
#include <memory>

class QKeyEvent;
class QPoint;

namespace Qvx {

class GraphicsScene;
class ICameraDataSynchronizer;
class ISceneViewerSettings;
class IViewerDropFilters;
class PaintViewer;
class IToolTextureSampler;
class ResourceShaderFetcher;
struct MeshHit;
namespace OglUtils {
class OglContextData;
}
namespace ecs {
struct World;
}

// The viewer settings the core owns: the display mode, the records of the three modes, and a signal
// settingsChanged() on the object (the core listens when the object has one).
struct ViewerSettingsHandle
{
    std::shared_ptr<ISceneViewerSettings> settings;
    QObject* notifier = nullptr;
};

// The clone source a viewer keeps for the clone tool (its click state).
class IViewerClickState
{
public:
    virtual ~IViewerClickState() = default;
    virtual bool hasSource() const = 0;
    // The source at a press position, in the viewer's widget coordinates.
    virtual void setSource(const QPointF& position) = 0;
    // The translation of a stroke pressed at `position`: recomputed from the source when it was set since the
    // last stroke or the tool is not aligned, else the previous stroke's.
    virtual std::array<float, 2> cloneTranslation(const QPointF& position, bool aligned) = 0;
    // The stroke ended: the next aligned stroke keeps its translation.
    virtual void strokeEnded() = 0;
};

// The material picker and the colour picker of the viewport.
class IViewerPickers
{
public:
    virtual ~IViewerPickers() = default;
    virtual bool isMaterialPickArmed() const = 0;
    // Picks with the tool under the position and disarms.
    virtual void pickMaterial(PaintViewer* viewer, const QPoint& position, const Object& tool) = 0;
    virtual bool isColorPickerActive() const = 0;
    virtual void markColorPickPending() = 0;
    // Escape cancels an active pick.
    virtual void colorPickerKey(const QKeyEvent* event) = 0;
    // Once per drawn frame of a viewer, its GL context current: the mesh under the cursor (widget pixels), or
    // `inside` false when the cursor is outside the viewer.
    virtual void onFrame(
        OglUtils::OglContextData& context, const MeshHit& hit, const QPoint& cursor, bool inside, GraphicsScene* scene)
        = 0;
    // The material picker is offered for a paint tool (type 1) with a document.
    virtual void setToolType(int toolType) = 0;
    virtual void setDocumentAvailable(bool available) = 0;
    // Called whenever either picker starts or ends picking: the viewers' cursors follow.
    virtual void setPickingChangedHandler(std::function<void()> handler) = 0;
};

struct PaintViewerCoreServices
{
    std::function<ViewerSettingsHandle()> createViewerSettings;
    std::function<std::unique_ptr<ResourceShaderFetcher>(ISceneViewerSettings*)> createShaderFetcher;
    std::function<std::unique_ptr<ICameraDataSynchronizer>(PaintViewer*)> createCameraSynchronizer;
    // The general setting "Show keyboard helper"; hints show when not given.
    std::function<bool()> keyboardHelperEnabled;
    // The general setting that shows the world axes in the views' corner; shown when not given.
    std::function<bool()> orientationWidgetEnabled;
    // The general setting "Only display the selected material when painting".
    std::function<bool()> onlySelectedMaterialWhenPainting;
    // The general settings' picking option: the brush footprint's pick takes the mask flag.
    std::function<bool()> pickOption;
    std::function<std::unique_ptr<IViewerClickState>(PaintViewer*)> createClickState;
    // Made on the core's world, which the material picker's preview sphere is drawn in.
    std::function<std::unique_ptr<IViewerPickers>(ecs::World&)> createPickers;
    // The general settings' camera sensitivities, signed as the frames take them: rotation, zoom, wheel.
    std::function<std::array<double, 3>()> cameraSensitivities;
    // The camera rotation mode (0 free, 1 constrained).
    std::function<int()> cameraMode;
    // What dragged resources the viewers take; the shelf's standard filters when not given.
    std::function<std::shared_ptr<IViewerDropFilters>()> createDropFilters;
    // Samples the current tool's sources for the stencil and the brush preview; without one they show their
    // fallbacks.
    std::function<std::unique_ptr<IToolTextureSampler>()> createToolTextureSampler;

    // The record the paint editor installs (empty factories until the modules exist).
    static PaintViewerCoreServices& installed();
};

} // namespace Qvx
