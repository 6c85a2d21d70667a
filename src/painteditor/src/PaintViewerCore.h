#pragma once

// The controller behind every viewport of the paint editor, one per application: it creates and registers the
// viewers (the 3D view and the texture view), owns what they share (the graphics scene, the engine integration
// "MAIN" of the open project and its scene data, the synchroniser between them, the viewport helpers, the
// hang-detection timers) and fans its updates out to every registered viewer. A project enters edition with
// onProjectOpened and leaves it with onProjectAboutToClose.
//
// Collaborators that other modules bring come from PaintViewerCoreServices::installed(); an absent one is
// skipped.
//
// Threads: the GUI thread only. GL work runs there through the OpenGL manager; the engine computes on the
// application's render thread and its status reaches the core both directly and queued.
#include "data/src/Object.h"
#include "painteditor/src/ErrorMessageFrame.h"
#include "painteditor/src/PaintViewerCoreServices.h"
#include "renderer/src/MeshHit.h"
#include "renderservice/src/DirtyRegion.h"

#include <Eigen/Geometry>
#include <QFont>
#include <QList>
#include <QRect>
#include <QObject>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QAction;
class QDockWidget;
class QFocusEvent;
class QImage;
class QKeyEvent;
class QMouseEvent;
class QTabletEvent;
class QWheelEvent;

namespace Qvx {

class AbstractArchive;
class AbstractResource;
class CameraOptions;
class StencilPreview;
class CloneToolPreview;
class ToolPreview;
class SkyBoxManipulator;
class EngineIntegration;
class LayerPreviewService;
class MemorySettings;
class ViewerActions;
class GraphicsScene;
class LazyModifier;
class GraphicsSceneSynchronizer;
class ICameraDataSynchronizer;
class IViewerDropFilters;
class ManipulationState;
class ResourceScene;
class SelectionEditor;
class StrokeModifier;
class PaintViewer;
struct EngineActivity;

namespace OglUtils {
class OglContextData;
}
namespace ecs {
struct World;
}

class PaintViewerCore : public QObject
{
    Q_OBJECT

public:
    static constexpr int kEngineFlags = 15;
    static constexpr int kToolTypeNone = 14;

    PaintViewerCore(ecs::World& world, QObject* parent = nullptr);
    // Releases the engine integration first, with the GL context current.
    ~PaintViewerCore() override;

    ecs::World& world() const;
    // The frameless floating dock of the tool pop-up: hidden until the context-menu binding opens it over a
    // viewer (the pop-up is made then); the next press, the cancel key or the pop-up itself closes it.
    QDockWidget* toolPropertiesDock() const;
    // The stencil the viewer shows and places, null for a viewer the core did not make.
    StencilPreview* stencilPreview(PaintViewer* viewer) const;
    // false: the 3D viewer; true: the texture viewer. The caller places it in its widget tree.
    PaintViewer* createViewer(bool textureView);
    QList<PaintViewer*> viewers() const;

    const EngineActivity& engineActivity() const;
    // Null while no project is open.
    ResourceScene* meshScene() const;
    EngineIntegration* engineIntegration() const;
    // The layer thumbnails' service of the current engine integration, null without one.
    LayerPreviewService* layerPreviewService() const;
    GraphicsScene* graphicsScene() const;
    GraphicsSceneSynchronizer* synchronizer() const;
    bool isProjectOpen() const;
    bool isInEdition() const;
    // The viewer settings' display mode (0 channel, 1 mesh map, 2 material); 2 without viewer settings.
    int currentDisplayMode() const;
    bool onlySelectedMaterialWhenPainting() const;

    void onProjectOpened(AbstractArchive* archive, ResourceScene* meshScene, const Object& document);
    void onProjectAboutToClose();
    void onStacksChanged(const QList<Object>& stacks);
    // A texture set took another shader: the stacks it no longer uses lose their textures in the scene and
    // their outputs in the engine; nothing while no project is open.
    void onMaterialShaderChanged(const Object& material);
    void requestEngineUpdate();
    // The engine is left idle for a while (the path-traced view): it keeps only small memory budgets.
    void reduceEngineBudgets();
    // A stack's texture came back from the project's texture cache: the viewers show it, the engine recomputes
    // the stack in the background.
    void onTextureRestored(quint64 materialUid, const QString& stackLabel);

    // A viewer's frame.
    void prepareFrame();
    void prepareViewerFrame(PaintViewer* viewer);
    // After a viewer's scene: the key hints and the decal gizmo in edition, the animation time, the quick-mask
    // label at the top centre.
    void drawOverlays(PaintViewer* viewer, OglUtils::OglContextData& context);
    // The quick-mask label of a selection editor state (empty for 0 and 1), its font (the application's at 1.4
    // times its size) and its box: the text's bounds grown by 40 x 20, centred at the top of the viewer.
    static QString quickMaskLabel(int state);
    static QFont quickMaskFont();
    static QRect quickMaskBox(const QString& label, int viewerWidth);
    // The label's box painted at the device pixel ratio: (40, 40, 40, 150) with the text centred in
    // (220, 220, 220).
    static void paintQuickMaskLabel(QImage& image, const QString& label, int pixelRatio);
    void updateCursors();
    std::unique_ptr<ICameraDataSynchronizer> createCameraSynchronizer(PaintViewer* viewer);

    // The 3D view's camera options (made with constrained rotation; their widget goes into the tool bar), the
    // clone source marker, the environment drag (null without a graphics scene) and the pickers (null until
    // their factory is installed).
    CameraOptions& cameraOptions() const;
    CloneToolPreview& cloneToolPreview() const;
    // The brush footprint, shown over the viewer under the cursor while a brush tool can paint there.
    ToolPreview& toolPreview() const;
    // The lazy-mouse option: enabled for the edition of an open document, its action on every viewer made
    // here; null without a graphics scene.
    LazyModifier* lazyModifier() const;
    SkyBoxManipulator* skyBoxManipulator() const;
    IViewerPickers* pickers() const;
    // The box the 3D views fit: the cube of half-size 10 about the origin grown by the world box of every
    // enabled renderable that answers one.
    static Eigen::AlignedBox3f sceneBounds(ecs::World& world);

    // Input of the viewers. A press is offered, in order, to the pickers, the clone source, the tool modifier,
    // the camera (with the environment rotation, the texture-set selection and the focus pick), the gizmos and
    // last the stroke modifier, which starts painting; the moves and the release go to the one that took it.
    void mousePressEvent(PaintViewer* viewer, QMouseEvent* event);
    void mouseMoveEvent(PaintViewer* viewer, QMouseEvent* event);
    void mouseReleaseEvent(PaintViewer* viewer, QMouseEvent* event);
    // true lets the viewer run its camera's wheel handling afterwards.
    bool wheelEvent(PaintViewer* viewer, QWheelEvent* event);
    void keyPressEvent(PaintViewer* viewer, QKeyEvent* event);
    void keyReleaseEvent(PaintViewer* viewer, QKeyEvent* event);
    void focusInEvent(PaintViewer* viewer, QFocusEvent* event);
    void focusOutEvent(PaintViewer* viewer, QFocusEvent* event);
    void tabletEvent(PaintViewer* viewer, QTabletEvent* event);

    // True for the texture view or an unlocked (or no) scene camera; else the viewers under the mouse say so.
    bool isCameraUnlocked(PaintViewer* viewer);
    // The mesh under the pixel: pick mask 64 with `maskFlag` or in the texture view, else 128; no hit without
    // an open project.
    MeshHit pickMesh(PaintViewer* viewer, const QPoint& point, bool maskFlag) const;
    // pickMesh in the 3D view; the unprojected point of the texture view's plane there.
    MeshHit pickAt(PaintViewer* viewer, const QPoint& point, bool maskFlag) const;
    void showViewerMessages(const std::vector<ErrorMessageFrame::Item>& messages, bool underMouseOnly);

    ManipulationState& manipulationState() const;
    StrokeModifier& strokeModifier() const;
    // The edited tool (an invalid handle when the edited action is no tool) and its type (14 when none).
    Object editedTool() const;
    int editedToolType() const;
    // Painting is possible in the viewer kind (1 the texture view, 2 the 3D view).
    bool isPaintable(int viewerKind) const;
    // Why painting is refused, with the offered remedy; empty when it is allowed everywhere.
    const std::vector<ErrorMessageFrame::Item>& paintabilityMessages() const;

    // The project's used material under the position (pick mask 64 in the texture view, 128 in the 3D view).
    bool pickMaterial(PaintViewer* viewer, const QPoint& position,
        const std::function<bool(const std::optional<Object>&)>& callback) const;
    // The same, with the colour of the material's ID map under the hit.
    bool pickMaterialPortion(PaintViewer* viewer, const QPoint& position,
        const std::function<bool(const std::optional<std::pair<Object, std::array<float, 3>>>&)>& callback) const;
    // The texel of the ID map a hit at (u, v) reads: the coordinates wrapped into [0, 1), clamped into the map.
    static std::pair<int, int> idMapTexel(float u, float v, int width, int height);
    // The texture set (or its portion of that ID colour) a drag would fill; nothing clears it. Each asks for an
    // update and answers whether something was given.
    bool highlightMaterial(const std::optional<Object>& material);
    bool highlightMaterialPortion(const std::optional<std::pair<Object, std::array<float, 3>>>& portion);
    std::optional<Object> highlightedMaterial() const;
    std::optional<std::array<float, 3>> highlightedColour() const;
    // The viewer settings' display mode and mesh-map usage (0 the ID map) and their setters, which do nothing
    // when the value is unchanged; the environment map ("cubemapUrl"). Nothing without viewer settings data.
    void setViewerDisplayMode(int mode);
    int meshMapUsage() const;
    void setMeshMapUsage(int usage);
    void setEnvironmentUrl(const QString& url);
    // What dragged resources the viewers take.
    std::shared_ptr<IViewerDropFilters> dropFilters() const;

    // Viewer commands.
    ViewerActions& actions() const;
    QAction* action(const QString& objectName) const;
    // The quick-mask editor the quick-mask commands drive.
    SelectionEditor& selectionEditor() const;

    // Cameras. A non-finite position of a camera is logged; the default camera's is reset to the origin.
    void checkCameraPosition(const Object& camera);
    void applyCameraSettings(PaintViewer* viewer);
    void saveViewersState(MemorySettings& settings) const;
    void restoreViewersState(MemorySettings& settings);

    // The viewers' visibility in the sparse texture pool of the graphics scene.
    void requestSvtVisibilityReset();
    void advanceSvtGeneration();
    void pushViewerSvtVisibility(PaintViewer* viewer);
    bool uploadSvtTextures(OglUtils::OglContextData& context);
    bool isSvtResetPending() const;
    bool isSvtCommitPending() const;

    // The viewport's materials mask: a flags word per texture set, keyed by its scene material uid. 0x80 shows
    // the texture set in the viewport (every texture set starts shown), 0x40 marks the edited one and follows
    // the application state's edited stack. Not document data: no undo, not saved, forgotten when the project
    // closes.
    static constexpr int kMaskShown = 0x80;
    static constexpr int kMaskEdited = 0x40;
    int materialMaskFlags(quint64 materialUid) const;
    // Set (`on`) or clear the bits, then one materialsMaskUpdated() and a redraw. The edited bit is the core's
    // own: it is not taken from callers.
    void setMaterialMaskFlag(quint64 materialUid, int flag, bool on);
    void setMaterialsMaskFlag(const QList<quint64>& materialUids, int flag, bool on);

public slots:
    void displayNextChannel();
    void displayPreviousChannel();
    void displayMaterial();
    void displayNextAdditionalMap();
    void displayPreviousAdditionalMap();
    void toggleAnimation();
    void saveAllChannels();
    void onMouseShortcutChanged(const QString& binding);
    void onCameraSettingsChanged();
    void onCameraModeChanged(int mode);
    void onViewerViewpointChanged();
    void updateViewers();
    void updateGizmosViewers();
    // The 3D viewers, whose post effects or logo changed.
    void updatePostFXViewers();
    void updateSceneDirtyViewers();
    void updatePaintableState();
    // The viewer settings' notifier is any object with a settingsChanged() signal, connected by name.
    void onViewerSettingsChanged();

signals:
    void editionStateChanged(bool inEditionState);
    void computationProgress(float progress);
    void computationEnd();
    void materialsMaskUpdated();
    void userManipulationChanged(bool userActive);
    void requestTool(int toolType);
    void requestNewLayer();
    void requestNewPaintEffect();
    void requestNewLayerWithResource(Qvx::AbstractResource* resource, const Qvx::Object& material);
    void requestNewLayerAndMaskWithResource(
        Qvx::AbstractResource* resource, const Qvx::Object& material, const std::array<float, 3>& colour);

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
