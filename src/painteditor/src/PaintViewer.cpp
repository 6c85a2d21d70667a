/*
 * Keeps one view on screen, the 3D view or the texture view, by turning requests from anywhere in
 * the GUI thread into paced frames. Requests collect in a pending region; requestUpdate() posts a
 * paint event or arms a timer, and the paint event draws through the frame renderer in the
 * manager's GL context, straight into the widget's colour texture. Two fences tie the steps
 * together: one orders the widget's commands before the frame's, the other tells whether the last
 * frame has run on the device. Mouse, key and tablet input goes to the core, which calls back for
 * camera moves. The core is held by a guarded pointer and may be null, and without one at
 * construction there is no renderer either.
 */
#include "painteditor/src/PaintViewer.h"

#include "engineintegration/src/DirtyRegion.h"
#include "log/src/LogManager.h"
#include "oglutils/src/ContextGuards.h"
#include "oglutils/src/GlFence.h"
#include "oglutils/src/OpenGLWidgetGl.h"
#include "oglutils/src/OpenGlManager.h"
#include "painteditor/src/EngineStatusMonitor.h"
#include "painteditor/src/ICameraDataSynchronizer.h"
#include "painteditor/src/PaintViewerCore.h"
#include "painteditor/src/PreviewsComputingLocker.h"
#include "painteditor/src/ViewerDropHandler.h"
#include "painteditor/src/ViewerFrameRenderer.h"
#include "renderer/src/CollisionSystem.h"
#include "resources/src/ResourceScene.h"

#include <QApplication>
#include <QComboBox>
#include <QDomDocument>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGLViewer/manipulatedCameraFrame.h>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QPointer>
#include <QSurfaceFormat>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace Qvx {

namespace {

// A QWidget with the arrow cursor holding one widget in a layout without spacing or margins.
QWidget* makeContainer(const QString& name, QWidget* content, QWidget* parent)
{
    auto* container = new QWidget(parent);
    container->setObjectName(name);
    container->setCursor(Qt::ArrowCursor);
    auto* layout = new QHBoxLayout(container);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the content to the layout reparents it to the container, so a widget made without a
    // parent is owned from here on and is deleted with the container.
    layout->addWidget(content);
    return container;
}

} // namespace

// The viewer's state and GL objects. It has to be destroyed with the manager's context current,
// because the fences and the renderer release GL resources; ~PaintViewer() arranges that.
class PaintViewer::Impl_ : public QObject
{
public:
    Impl_(PaintViewer* owner, PaintViewerCore* core, bool textureView)
        : viewer(owner)
        , core(core)
        , textureView(textureView)
    {
        // The renderer creates its GL objects while it is built, hence the manager's context. With
        // no core it stays null, which is why the viewer's methods test it before use.
        if (core)
            OpenGlManager::runInContext(
                [&] { renderer = std::make_unique<ViewerFrameRenderer>(core->world(), textureView); });
        // Started here so that requestUpdate() can read a valid elapsed time before the first
        // frame has restarted the timer.
        frameTimer.start();
        delayTimer.setSingleShot(true);
        drop = std::make_unique<ViewerDropHandler>(dropTarget());
    }

    ~Impl_() override
    {
        // The drop help, the synchronizer and the fence go before the renderer, all of them while
        // the context made current by ~PaintViewer() is still there.
        drop->releaseHelp();
        cameraSynchronizer.reset();
        fence.release();
        renderer.reset();
    }

    // The drop handler reaches the core through the viewer's guarded pointer.
    ViewerDropHandler::Target dropTarget()
    {
        // Each callback tests the core when it is called, not when it is installed, so a core
        // deleted during a drag leaves the handler with neutral answers: no pick, display mode 2,
        // mesh map usage 0.
        ViewerDropHandler::Target target;
        target.filters = [this]() -> const IViewerDropFilters* {
            // The handler gets a raw pointer; cachedFilters holds the shared ownership that keeps
            // it valid until the next call replaces it.
            return core ? (cachedFilters = core->dropFilters()).get() : nullptr;
        };
        target.pickMaterial
            = [this](const QPoint& at, const std::function<bool(const ViewerDropHandler::MaterialPick&)>& then) {
                  // Without a core the continuation still runs, with an empty pick, so the handler
                  // gets its answer on both paths.
                  return core ? core->pickMaterial(viewer, at, then) : then(std::nullopt);
              };
        target.pickMaterialPortion
            = [this](const QPoint& at, const std::function<bool(const ViewerDropHandler::PortionPick&)>& then) {
                  return core ? core->pickMaterialPortion(viewer, at, then) : then(std::nullopt);
              };
        target.highlightMaterial = [this](const ViewerDropHandler::MaterialPick& pick) {
            // With no core to draw a highlight, the answer falls back to whether there was a pick
            // at all.
            return core ? core->highlightMaterial(pick) : pick.has_value();
        };
        target.highlightMaterialPortion = [this](const ViewerDropHandler::PortionPick& pick) {
            return core ? core->highlightMaterialPortion(pick) : pick.has_value();
        };
        target.displayMode = [this] { return core ? core->currentDisplayMode() : 2; };
        target.setDisplayMode = [this](int mode) {
            if (core)
                core->setViewerDisplayMode(mode);
        };
        target.meshMapUsage = [this] { return core ? core->meshMapUsage() : 0; };
        target.setMeshMapUsage = [this](int usage) {
            if (core)
                core->setMeshMapUsage(usage);
        };
        target.newLayer = [this](AbstractResource* resource, const Object& material) {
            if (core)
                emit core->requestNewLayerWithResource(resource, material);
        };
        target.newLayerAndMask
            = [this](AbstractResource* resource, const Object& material, const std::array<float, 3>& colour) {
                  if (core)
                      emit core->requestNewLayerAndMaskWithResource(resource, material, colour);
              };
        target.setEnvironmentUrl = [this](const QString& url) {
            if (core)
                core->setEnvironmentUrl(url);
        };
        return target;
    }

    void pushFrameTime(float ms)
    {
        // A sliding window: the newest time goes to the back and, past kFrameSamples, the oldest
        // leaves from the front.
        frameTimes.push_back(ms);
        if (int(frameTimes.size()) > kFrameSamples)
            frameTimes.erase(frameTimes.begin());
    }

    PaintViewer* viewer;
    QPointer<PaintViewerCore> core;
    bool textureView;
    std::unique_ptr<ViewerFrameRenderer> renderer;
    // The viewer's own mode, separate from the core's currentDisplayMode(): 0 shows the view mode
    // box, 1 shows the path-traced picture unless a manipulation forces the raster one.
    int displayMode = 0;
    QPointer<QVBoxLayout> overlayLayout;
    // Starts as the identity, so the first frame with any other matrix is reported to the core as
    // a change of viewpoint.
    std::array<float, 16> lastViewProjection { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    bool viewpointChanged = false;
    bool active = true;
    QElapsedTimer frameTimer;
    QPointF lastMousePosition;
    int manipulationKind = NoManipulation;
    std::vector<float> frameTimes;
    QPointer<ErrorMessageFrame> messageFrame;
    QPointer<QWidget> viewModeBar;
    QPointer<QWidget> cameraBar;
    bool cameraResetPending = false;
    // The union of the regions asked for but not yet passed to QWidget::update().
    QRegion pendingRegion;
    QTimer delayTimer;
    bool renderingFrame = false;
    PreviewsComputingLocker previewsLocker;
    // GL name of the widget framebuffer's colour texture, read again at each drawn frame and zero
    // between a resize and the next one.
    unsigned target = 0;
    int targetWidth = 0;
    int targetHeight = 0;
    // Set in the widget's context and waited for in the manager's, so that drawing into the shared
    // texture comes after what the widget's context queued.
    OglUtils::GlFence fence;
    // Null for a texture view, before attachProjectCamera() and after the edition state has ended;
    // callers test it.
    std::unique_ptr<ICameraDataSynchronizer> cameraSynchronizer;
    QHBoxLayout* toolBarLayout = nullptr;
    bool shadowsEnabled = false;
    ShadowSettings shadowSettings;
    bool interacting = false;
    int framesRendered = 0;
    std::unique_ptr<ViewerDropHandler> drop;
    std::shared_ptr<IViewerDropFilters> cachedFilters;
    // After the commands of the last frame: the next frame waits until the device has run them.
    OglUtils::GlFence frameFence;
    // A QWidget::update() not yet answered by a paint event.
    bool updateRequested = false;
    // Counts the times a frame was put off because the device was behind, both in requestUpdate()
    // and in paintEvent().
    int framesSkipped = 0;

    // The manager's context current, restored after: requests come from anywhere in the GUI thread.
    bool lastFrameInFlight()
    {
        bool inFlight = false;
        const CurrentContextRestorer restorer;
        OpenGlManager::runInContext([&] {
            // This polls and does not wait. A fence that has signalled is released at once; one
            // that has not is kept for the next poll.
            inFlight = !frameFence.isSignalled();
            if (!inFlight)
                frameFence.release();
        });
        return inFlight;
    }

    // Whether a frame begun now would wait for the device: the last frame still in flight, or the engine
    // computing with its commands still queued. A software rasteriser runs the commands of every context in one
    // queue, so the frame and the window's composition after it would wait there, the GUI thread with them.
    bool deviceBehind()
    {
        // The poll of the existing fence comes first; the probe below, which adds a command to the
        // queue, is needed only while the engine is computing.
        if (lastFrameInFlight())
            return true;
        if (!core || !core->engineActivity().computing.isValid())
            return false;
        bool behind = false;
        const CurrentContextRestorer restorer;
        OpenGlManager::runInContext([&] {
            OglUtils::GlFence probe;
            // A fence set now goes behind everything already queued in this context. If it has not
            // signalled right away, there is work ahead of it that a new frame would have to wait
            // for.
            probe.set();
            behind = !probe.isSignalled();
        });
        return behind;
    }
};

PaintViewer::PaintViewer(PaintViewerCore* core, bool textureView, QWidget* parent)
    : QGLViewer(parent)
    , impl_(std::make_unique<Impl_>(this, core, textureView))
{
    impl_->messageFrame = new ErrorMessageFrame(this);
    impl_->overlayLayout = new QVBoxLayout(this);
    impl_->overlayLayout->addWidget(impl_->messageFrame, 0, Qt::AlignRight | Qt::AlignBottom);

    setAcceptDrops(true);
    // Partial update keeps the framebuffer's contents between paints. paintEvent() relies on it
    // when it returns without drawing and leaves the last picture on screen.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    // The widget's framebuffer receives a finished picture, so it needs no depth or stencil of its
    // own. The format must be set before the widget is first shown, since Qt ignores later
    // changes.
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    setFormat(format);

    // A resize gives the widget a new framebuffer, so the texture name kept from the last frame no
    // longer holds; the next paint reads the new one.
    connect(this, &QOpenGLWidget::resized, this, [this] { impl_->target = 0; });
    // The frame was drawn in another context than the one that composes the window. Flushing here
    // sends its commands to the device before the composition that samples the texture.
    connect(this, &QOpenGLWidget::aboutToCompose, this,
        [] { OpenGlManager::runInContext([] { ViewerFrameRenderer::flush(); }); });
    if (core)
        connect(core, &PaintViewerCore::editionStateChanged, this, &PaintViewer::onEditionStateChanged,
            Qt::UniqueConnection);
    connect(&impl_->delayTimer, &QTimer::timeout, this, &PaintViewer::updateDelayed);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("viewport_comboboxes"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setSpacing(4);
    barLayout->setContentsMargins(0, 0, 0, 0);
    impl_->toolBarLayout = new QHBoxLayout();
    barLayout->addLayout(impl_->toolBarLayout);
    if (!textureView) {
        // The scene cameras' selector: shown only while there is a scene camera besides the default one.
        auto* cameras = new QComboBox();
        impl_->cameraBar = makeContainer(QStringLiteral("camera_viewport_combobox"), cameras, bar);
        impl_->cameraBar->hide();
        barLayout->addWidget(impl_->cameraBar);
    }
    auto* viewMode = new QComboBox();
    viewMode->setEnabled(false);
    impl_->viewModeBar = makeContainer(QStringLiteral("viewermode_viewport_combobox"), viewMode, bar);
    barLayout->addWidget(impl_->viewModeBar);
    // Index 0 puts the bar above the message frame, although the frame was added to the layout
    // first.
    impl_->overlayLayout->insertWidget(0, bar, 0, Qt::AlignRight | Qt::AlignTop);

    setupDefaultCamera();
}

PaintViewer::~PaintViewer()
{
    // Sent while impl_ is still in place, so a receiver can still query the viewer; after the move
    // below, the getters would dereference a null pointer.
    emit destroyed(this);
    // GL textures and the entities' GL resources go with a current context.
    std::unique_ptr<Impl_> impl = std::move(impl_);
    // The state is destroyed inside the callable, where the context is current. The reset after it
    // does nothing then, and deletes the state if the callable was not run.
    OpenGlManager::runInContext([&impl] { impl.reset(); });
    impl.reset();
}

bool PaintViewer::isTextureView() const
{
    return impl_->textureView;
}

PaintViewerCore* PaintViewer::core() const
{
    return impl_->core;
}

int PaintViewer::viewerKind() const
{
    return impl_->textureView ? 1 : 2;
}

int PaintViewer::displayMode() const
{
    return impl_->displayMode;
}

void PaintViewer::setDisplayMode(int mode)
{
    if (mode == impl_->displayMode)
        return;
    impl_->displayMode = mode;
    if (impl_->core)
        impl_->core->updateCursors();
    // The view mode box belongs to mode 0 and is hidden in the others.
    if (impl_->viewModeBar)
        impl_->viewModeBar->setVisible(mode == 0);
    updateWholeView();
}

QComboBox* PaintViewer::viewModeComboBox() const
{
    // The box is looked up inside its container, so the answer is null once the bar has been
    // deleted.
    return impl_->viewModeBar ? impl_->viewModeBar->findChild<QComboBox*>() : nullptr;
}

int PaintViewer::manipulationKind() const
{
    return impl_->manipulationKind;
}

void PaintViewer::setManipulationKind(int kind)
{
    // A running manipulation cannot be replaced, only ended: while Painting is set, a call with
    // StencilManipulation is ignored until NoManipulation has been set.
    if (impl_->manipulationKind == NoManipulation || kind == NoManipulation)
        impl_->manipulationKind = kind;
}

bool PaintViewer::isPathTracedShown() const
{
    const int kind = impl_->manipulationKind;
    // Even in mode 1 the raster picture takes over while the stencil is moved, a stroke is painted
    // or the tool is adjusted. When the manipulation ends, the path-traced display counts as shown
    // again.
    return impl_->displayMode == 1 && kind != StencilManipulation && kind != Painting && kind != ToolAdjustment;
}

bool PaintViewer::isRasterInteractive() const
{
    return !isPathTracedShown();
}

void PaintViewer::setActive(bool active)
{
    impl_->active = active;
}

bool PaintViewer::isActive() const
{
    return impl_->active;
}

bool PaintViewer::isRenderingFrame() const
{
    return impl_->renderingFrame;
}

ViewerFrameRenderer& PaintViewer::frameRenderer() const
{
    // Precondition: the viewer was built with a core; otherwise there is no renderer to return.
    return *impl_->renderer;
}

QHBoxLayout* PaintViewer::toolBarLayout() const
{
    return impl_->toolBarLayout;
}

ErrorMessageFrame* PaintViewer::messageFrame() const
{
    return impl_->messageFrame;
}

PreviewsComputingLocker& PaintViewer::previewsLocker() const
{
    return impl_->previewsLocker;
}

// The gate that paces frames. The region is added to the pending one first, then one of three
// things happens: it joins a paint already posted, it waits for the delay timer, or it is posted
// now. In no case is a region dropped.
void PaintViewer::requestUpdate(const QRegion& region)
{
    impl_->pendingRegion += region;
    if (impl_->updateRequested) {
        // A frame is already asked for: it takes the region too.
        QWidget::update(impl_->pendingRegion);
        impl_->pendingRegion = QRegion();
        return;
    }
    // One frame per refresh at most for the edited view, ten a second for the others.
    const qint64 interval = (impl_->active || isPathTracedShown()) ? kFrameIntervalMs : kInactiveFrameIntervalMs;
    const qint64 elapsed = impl_->frameTimer.elapsed();
    // Time is counted from the start of the last frame, as renderFrame() restarts the timer. With
    // an interval of 100 ms and a frame begun 30 ms ago, wait is 70 and the timer is set to 70 ms;
    // at 100 ms or later it is zero or less and the frame may go now.
    qint64 wait = interval - elapsed;
    // The device is asked only once the interval is over, because the question switches contexts
    // and may queue a fence.
    if (wait <= 0 && impl_->deviceBehind()) {
        // The frame would wait for the device: skipped; the engine's next publish or the next refresh asks again.
        ++impl_->framesSkipped;
        wait = kFrameIntervalMs;
    }
    if (wait > 0) {
        // A running timer is left alone. Restarting it on each request would push the frame back
        // for as long as requests keep arriving.
        if (!impl_->delayTimer.isActive())
            impl_->delayTimer.start(int(wait));
        return;
    }
    const QRegion whole = impl_->pendingRegion;
    impl_->pendingRegion = QRegion();
    impl_->delayTimer.stop();
    // Raised before the update and lowered in paintEvent(). In between, further requests extend
    // the posted paint instead of being timed again.
    impl_->updateRequested = true;
    QWidget::update(whole);
}

void PaintViewer::updateDelayed()
{
    // Goes back through requestUpdate() so that the pace and the device are checked again when the
    // timer fires. The region may be empty by then, if a paint posted in the meantime took it.
    if (!impl_->pendingRegion.isEmpty()) {
        const QRegion region = impl_->pendingRegion;
        impl_->pendingRegion = QRegion();
        requestUpdate(region);
    }
}

void PaintViewer::update(const QRegion& region)
{
    // This is what sets the method apart from QWidget::update(), which posts a paint that can
    // reuse the scene already drawn. Callers whose change affects the scene need this one.
    if (impl_->renderer)
        impl_->renderer->invalidateScene();
    requestUpdate(region);
}

void PaintViewer::requestInterfaceUpdate()
{
    // Marks the interface alone, so the scene stays as clean as it was and need not be drawn again
    // for a hover or a drag.
    if (impl_->renderer)
        impl_->renderer->requestInterfaceRedraw();
    requestUpdate(rect());
}

void PaintViewer::updateWholeView()
{
    update(QRegion(rect()));
}

void PaintViewer::updateIfSceneDirty()
{
    // The counterpart of markResultsDirty(), which marks the renderer without asking for a frame:
    // several results can be marked first, then one call here requests the paint if any of them
    // mattered.
    if (impl_->renderer && !impl_->renderer->isSceneClean())
        requestUpdate(rect());
}

void PaintViewer::refreshPathTraced()
{
    // No path tracer is built yet: a throttled update of the raster frame.
    requestUpdate(rect());
}

void PaintViewer::markResultsDirty(const DirtyRegion& region)
{
    if (!impl_->renderer)
        return;
    if (impl_->textureView) {
        // The regions are texel rectangles of channels whose size the viewer does not know: any of them redraws
        // the whole view.
        if (!region.rects.isEmpty())
            impl_->renderer->invalidateScene();
        return;
    }
    // The dirty flag stands for the whole scene and outweighs the box. Without it, a non-empty box
    // is added to the renderer's dirty area, and an empty one changes nothing.
    if (region.dirty) {
        impl_->renderer->invalidateScene();
        return;
    }
    if (!region.isBoxEmpty())
        impl_->renderer->addDirtyBox(region.boxMin, region.boxMax);
}

void PaintViewer::setInteracting(bool interacting)
{
    if (impl_->textureView || !impl_->renderer)
        return;
    impl_->interacting = interacting;
    impl_->renderer->setAccumulationSuspended(interacting);
}

void PaintViewer::invalidateShadows()
{
    if (impl_->renderer)
        impl_->renderer->invalidateShadows();
}

void PaintViewer::setShadowsEnabled(bool enabled)
{
    // A texture view keeps shadows off whatever is asked, and shadowsEnabled() then answers false.
    impl_->shadowsEnabled = enabled && !impl_->textureView;
    if (impl_->renderer)
        impl_->renderer->setShadowsEnabled(impl_->shadowsEnabled);
}

bool PaintViewer::shadowsEnabled() const
{
    return impl_->shadowsEnabled;
}

void PaintViewer::setShadowSettings(const ShadowSettings& settings)
{
    impl_->shadowSettings = settings;
    if (impl_->renderer)
        impl_->renderer->setShadowParameters(uint64_t(settings.mode), settings.bias, settings.slopeBias,
            settings.jitter, settings.normalShadowed, settings.normalLit, settings.mask);
}

PaintViewer::ShadowSettings PaintViewer::shadowSettings() const
{
    return impl_->shadowSettings;
}

bool PaintViewer::needsAnimationFrame() const
{
    // More frames are wanted while the renderer is still accumulating. The texture view and the
    // path-traced display ask for none.
    if (isPathTracedShown() || impl_->textureView || !impl_->renderer)
        return false;
    return impl_->renderer->isAccumulating();
}

void PaintViewer::animationFrame()
{
    // Told to the locker before the frame is requested, since renderFrame() reports the frame to
    // it through onFrame() ahead of any drawing.
    impl_->previewsLocker.setSkipNext(true);
    if (impl_->renderer)
        impl_->renderer->continueAccumulation();
    requestUpdate(rect());
}

uint32_t PaintViewer::filterBit() const
{
    // The texture view uses 64 and the 3D view 128, except that a 3D view being painted with the
    // selected-material option on switches to 64 for the length of the stroke.
    if (impl_->textureView)
        return 64;
    if (impl_->manipulationKind == Painting && impl_->core && impl_->core->onlySelectedMaterialWhenPainting())
        return 64;
    return 128;
}

bool PaintViewer::renderableFilter(uint32_t maskBits) const
{
    // Bit 0x100 says that the filter applies; without it the renderable is drawn in both views.
    // For instance 0x140 (0x100 and 64) passes in the texture view but not in a 3D view answering
    // 128, 0x180 does the reverse, and 0x1C0 passes in both.
    if ((maskBits & 0x100u) == 0)
        return true;
    return (maskBits & filterBit()) != 0;
}

void PaintViewer::showMessage(const std::vector<ErrorMessageFrame::Item>& items)
{
    if (impl_->messageFrame)
        impl_->messageFrame->showMessage(items, kMessageTimeoutMs);
}

void PaintViewer::onEditionStateChanged(bool inEdition)
{
    if (impl_->textureView || inEdition)
        return;
    // Leaving the edition drops the link to the project's cameras; attachProjectCamera() makes a
    // new one.
    impl_->cameraSynchronizer.reset();
}

// Input goes to the core, which decides between camera moves and tools.

void PaintViewer::mousePressEvent(QMouseEvent* event)
{
    if (impl_->core)
        impl_->core->mousePressEvent(this, event);
}

void PaintViewer::mouseReleaseEvent(QMouseEvent* event)
{
    if (impl_->core)
        impl_->core->mouseReleaseEvent(this, event);
}

void PaintViewer::mouseMoveEvent(QMouseEvent* event)
{
    if (impl_->core)
        impl_->core->mouseMoveEvent(this, event);
}

void PaintViewer::wheelEvent(QWheelEvent* event)
{
    // The core sees the wheel first, and its answer of true passes the event on to QGLViewer's own
    // camera handling.
    if (impl_->core && impl_->core->wheelEvent(this, event))
        QGLViewer::wheelEvent(event);
}

void PaintViewer::keyPressEvent(QKeyEvent* event)
{
    QGLViewer::keyPressEvent(event);
    if (impl_->core)
        impl_->core->keyPressEvent(this, event);
}

void PaintViewer::keyReleaseEvent(QKeyEvent* event)
{
    QGLViewer::keyReleaseEvent(event);
    if (impl_->core)
        impl_->core->keyReleaseEvent(this, event);
}

void PaintViewer::focusInEvent(QFocusEvent* event)
{
    QGLViewer::focusInEvent(event);
    if (impl_->core)
        impl_->core->focusInEvent(this, event);
}

void PaintViewer::focusOutEvent(QFocusEvent* event)
{
    // While the path-traced picture is shown, neither QGLViewer nor the core hears of the lost
    // focus.
    if (isPathTracedShown())
        return;
    QGLViewer::focusOutEvent(event);
    if (impl_->core)
        impl_->core->focusOutEvent(this, event);
}

void PaintViewer::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    // There is an active window only when the application itself is in front, so moving the
    // pointer over the viewer does not pull the focus away from another program.
    if (QApplication::activeWindow()) {
        activateWindow();
        QWidget* focused = QApplication::focusWidget();
        // The focus stays where it is when a line edit has it, so typing is not cut off by a
        // passing pointer, and when a child of the viewer has it.
        if (!qobject_cast<QLineEdit*>(focused) && !(focused && isAncestorOf(focused))) {
            setFocus(Qt::OtherFocusReason);
            QWidget::update();
        }
    }
    if (!isPathTracedShown())
        requestInterfaceUpdate();
}

void PaintViewer::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (!isPathTracedShown())
        requestInterfaceUpdate();
}

void PaintViewer::tabletEvent(QTabletEvent* event)
{
    // With no core the event is ignored, and Qt then follows an ignored tablet event with a mouse
    // event.
    if (impl_->core)
        impl_->core->tabletEvent(this, event);
    else
        event->ignore();
}

void PaintViewer::dragEnterEvent(QDragEnterEvent* event)
{
    impl_->drop->dragEnter(event);
    // The help for the drop is drawn as part of a frame, in renderFrame(), so a drag that enters,
    // leaves or drops needs an interface redraw to show or clear it.
    requestInterfaceUpdate();
}

void PaintViewer::dragMoveEvent(QDragMoveEvent* event)
{
    impl_->drop->dragMove(event);
}

void PaintViewer::dragLeaveEvent(QDragLeaveEvent* event)
{
    impl_->drop->dragLeave(event);
    requestInterfaceUpdate();
}

void PaintViewer::dropEvent(QDropEvent* event)
{
    impl_->drop->drop(event);
    requestInterfaceUpdate();
}

ViewerDropHandler& PaintViewer::dropHandler() const
{
    return *impl_->drop;
}

void PaintViewer::initializeGL() { }

// Empty because paintEvent() is overridden and does the drawing itself without calling the base
// class.
void PaintViewer::paintGL() { }

void PaintViewer::resizeGL(int width, int height)
{
    const CurrentContextRestorer restorer;
    // These are logical pixels, as Qt passes them, whereas the frame's target size in paintEvent()
    // is in device pixels.
    camera()->setScreenWidthAndHeight(width, height);
    // The projection depends on the aspect ratio, so the synchronizer is refreshed after the
    // camera has its new size.
    if (impl_->cameraSynchronizer)
        impl_->cameraSynchronizer->refreshProjection();
    if (impl_->renderer)
        impl_->renderer->invalidateScene();
    if (impl_->core)
        impl_->core->requestSvtVisibilityReset();
    if (isPathTracedShown())
        QWidget::update();
}

void PaintViewer::paintEvent(QPaintEvent*)
{
    if (!impl_->core || !impl_->renderer)
        return;
    // The widget's own context is made current for every frame, not only the first after a resize: drawn into
    // from the manager's context alone, the widget's framebuffer went on showing the first frame after the
    // resize (a view mode, a stroke, the brush outline never reached the screen).
    impl_->updateRequested = false;
    // A paint the window system asked for while the last frame is still in flight keeps the picture shown and
    // asks again: drawing now would wait for the device.
    if (impl_->lastFrameInFlight()) {
        ++impl_->framesSkipped;
        // updateRequested is already down here, and has to be: were it still up, requestUpdate()
        // would post the next paint at once instead of arming the timer, and paints would follow
        // each other until the device caught up.
        requestUpdate(rect());
        return;
    }
    makeCurrent();
    // makeCurrent() binds the widget's framebuffer, so its colour attachment can be read here but
    // not after doneCurrent().
    impl_->target = OGLHelpers::widgetGl::boundColorAttachment();
    // Device pixels: a widget 800 wide at a ratio of 1.5 gives 1200, the width of the texture
    // drawn into.
    impl_->targetWidth = int(width() * devicePixelRatioF());
    impl_->targetHeight = int(height() * devicePixelRatioF());
    impl_->fence.set();
    doneCurrent();
    OpenGlManager::runInContext([this] {
        if (impl_->fence.isHeld()) {
            ViewerFrameRenderer::flush();
            // The wait is queued on the device, so the GUI thread goes on recording the frame
            // meanwhile.
            impl_->fence.waitGpu();
            impl_->fence.release();
        }
        renderFrame();
        // The frame is drawn in the manager's context and composed into the window from another of the same share
        // group. It is flushed, not finished: the composition's commands reach the device after it, as they do
        // for a QOpenGLWidget drawing in its own context, and the GUI thread does not wait for the device (nor
        // for the engine's commands queued before the frame). The fence tells the next frame whether it ran.
        impl_->frameFence.set();
    });
    // A fence still held goes on every way out; with the manager's context current it belongs to the share group.
    if (impl_->fence.isHeld())
        OpenGlManager::runInContext([this] { impl_->fence.release(); });
}

// Draws one frame. Preconditions: the manager's context is current, the core and the renderer
// exist and the target has been set, all of which paintEvent() sees to.
void PaintViewer::renderFrame()
{
    // The reset left by attachProjectCamera() waits for a visible view, because it fits the scene
    // to the widget's size and picks at its middle. The flag is cleared first so that it runs
    // once.
    if (impl_->cameraResetPending && isVisible()) {
        impl_->cameraResetPending = false;
        resetCamera();
    }
    impl_->renderingFrame = true;
    // Lowers the flag on every way out, the early return near the end and an exception included.
    struct FrameEnd
    {
        bool& flag;
        ~FrameEnd() { flag = false; }
    } frameEnd { impl_->renderingFrame };

    impl_->previewsLocker.onFrame();
    impl_->core->prepareFrame();
    // One call does two jobs: it gives the time since the last frame began and starts the interval
    // that requestUpdate() measures.
    const float frameMs = float(impl_->frameTimer.restart());
    if (isFrameRateDisplayEnabled())
        impl_->pushFrameTime(frameMs);

    ViewerFrameRenderer& renderer = *impl_->renderer;
    impl_->core->prepareViewerFrame(this);
    // The matrices are read after the core has prepared the viewer, so a camera change made there
    // is already part of this frame.
    updateCameraMatrices();
    if (impl_->cameraSynchronizer)
        impl_->cameraSynchronizer->applyCameraFrameSettings();
    renderer.setFullLayerActive(impl_->core->currentDisplayMode() == 2 && !impl_->textureView);
    renderer.setSubsurfaceScatteringDisabled(impl_->textureView || impl_->core->currentDisplayMode() != 2);
    const std::array<float, 16> viewProjection = renderer.viewProjection();
    // The comparison is exact, so any changed element counts, whether it comes from a camera move,
    // a zoom or a new projection.
    if (viewProjection != impl_->lastViewProjection) {
        impl_->lastViewProjection = viewProjection;
        impl_->viewpointChanged = true;
    }
    if (impl_->viewpointChanged) {
        impl_->viewpointChanged = false;
        impl_->core->onViewerViewpointChanged();
    }
    const int ratio = devicePixelRatio();
    OpenGlManager::runWithContextData([&](OglUtils::OglContextData& context) {
        // Newly uploaded textures change the picture although nothing else marked the scene. This
        // has to come before the scene's state is read below, or the upload would not show in this
        // frame.
        if (impl_->core->uploadSvtTextures(context))
            renderer.invalidateScene();
        // Read once before render() so that the generation step ahead of it and the visibility
        // push after it go by the same answer.
        const bool sceneRedrawn = !renderer.isSceneClean();
        if (sceneRedrawn)
            impl_->core->advanceSvtGeneration();
        renderer.render(context, impl_->target, impl_->targetWidth, impl_->targetHeight, ratio,
            [this](uint32_t bits) { return renderableFilter(bits); });
        if (sceneRedrawn)
            impl_->core->pushViewerSvtVisibility(this);
        // Overlays come after the scene and the drop help after them, so each is drawn on top of
        // what precedes it.
        impl_->core->drawOverlays(this, context);
        impl_->drop->drawHelp(this, context);
    });
    ++impl_->framesRendered;

    QString status;
    if (impl_->displayMode != 0)
        status = QStringLiteral("Waiting..");
    // Both parts can show together: outside mode 0, with a rate of 60, the text is "Waiting.. 60
    // FPS". With the rate off and mode 0 it stays empty.
    if (isFrameRateDisplayEnabled())
        status = (status.isEmpty() ? QString() : status + QLatin1Char(' '))
            + QStringLiteral("%1 FPS").arg(framesPerSecond(impl_->frameTimes));
    ErrorMessageFrame* frame = impl_->messageFrame;
    if (!frame)
        return;
    if (!status.isEmpty())
        frame->showMessage({ status }, 0);
    else if (!frame->key().isEmpty() && !frame->isTimerActive() && !frame->isHoverPaused())
        frame->hideMessage();
}

int PaintViewer::framesPerSecond(const std::vector<float>& frameTimesMs)
{
    // The slowest frame is left out, so one hitch does not pull the rate down. Times of 20, 20, 20
    // and 140 ms add up to 200; without the 140, three frames took 60 ms, which gives 3 * 1000 /
    // 60 = 50. With fewer than two samples nothing would remain, hence 0.
    if (frameTimesMs.size() < 2)
        return 0;
    float sum = 0.f;
    float slowest = 0.f;
    for (const float ms : frameTimesMs) {
        sum += ms;
        slowest = std::max(slowest, ms);
    }
    // All frames but the slowest took no time: no rate can be told.
    if (sum - slowest <= 0.f)
        return 0;
    const float value = float(frameTimesMs.size() - 1) * 1000.f / (sum - slowest);
    return int(std::lround(std::max(value, 0.f)));
}

std::vector<float> PaintViewer::frameTimes() const
{
    return impl_->frameTimes;
}

bool PaintViewer::isFrameRateDisplayEnabled()
{
    // Read once per run: changing the variable later has no effect, and any non-empty value turns
    // the display on, "0" included.
    static const bool enabled = !qEnvironmentVariableIsEmpty("QVX_LIMNEX_DEBUG_FPS");
    return enabled;
}

unsigned PaintViewer::targetTexture() const
{
    return impl_->target;
}

int PaintViewer::framesRendered() const
{
    return impl_->framesRendered;
}

int PaintViewer::framesSkipped() const
{
    return impl_->framesSkipped;
}

std::array<float, 16> PaintViewer::lastViewProjection() const
{
    return impl_->lastViewProjection;
}

ICameraDataSynchronizer* PaintViewer::cameraSynchronizer() const
{
    return impl_->cameraSynchronizer.get();
}

// Cameras.

void PaintViewer::updateCameraMatrices()
{
    if (!impl_->renderer)
        return;
    // Copies the camera into a plain state for the renderer, which then no longer depends on
    // libQGLViewer's camera. It must run after a camera change for drawing and picking to see it.
    qglviewer::Camera* cam = camera();
    ViewerCameraState state;
    state.width = cam->screenWidth();
    state.height = cam->screenHeight();
    state.orthographic = cam->type() == qglviewer::Camera::ORTHOGRAPHIC;
    GLdouble halfWidth = 1.0;
    GLdouble halfHeight = 1.0;
    cam->getOrthoWidthHeight(halfWidth, halfHeight);
    state.halfWidth = float(halfWidth);
    state.halfHeight = float(halfHeight);
    state.fieldOfView = float(cam->fieldOfView());
    state.zNear = float(cam->zNear());
    state.zFar = float(cam->zFar());
    GLdouble modelView[16];
    cam->computeModelViewMatrix();
    cam->getModelViewMatrix(modelView);
    // libQGLViewer gives the matrix as doubles in OpenGL's column-major order; the order is kept
    // and only the precision drops.
    for (int i = 0; i < 16; ++i)
        state.modelView[size_t(i)] = float(modelView[i]);
    impl_->renderer->updateCameras(state);
}

void PaintViewer::setupDefaultCamera()
{
    qglviewer::Camera* cam = camera();
    cam->frame()->setPositionAndOrientation(qglviewer::Vec(0, 0, 1), qglviewer::Quaternion());
    // The texture view frames the unit square of UV space: centre (0.5, 0.5), radius 0.5 and no
    // perspective. The 3D view starts around the origin with a radius of 1.2.
    if (impl_->textureView) {
        cam->setSceneCenter(qglviewer::Vec(0.5, 0.5, 0));
        cam->setSceneRadius(0.5);
        cam->setType(qglviewer::Camera::ORTHOGRAPHIC);
    } else {
        cam->setSceneCenter(qglviewer::Vec(0, 0, 0));
        cam->setSceneRadius(1.2);
        cam->setUpVector(qglviewer::Vec(0, 1, 0), false);
    }
}

void PaintViewer::resetCamera()
{
    qglviewer::Camera* cam = camera();
    // These defaults match setupDefaultCamera() and stay in use when there is no mesh scene, when
    // it is not loaded or has no extent, or when its lock is taken.
    qglviewer::Vec center = impl_->textureView ? qglviewer::Vec(0.5, 0.5, 0) : qglviewer::Vec(0, 0, 0);
    double radius = impl_->textureView ? 0.5 : 1.2;
    if (!impl_->textureView && impl_->core) {
        if (ResourceScene* scene = impl_->core->meshScene()) {
            // A timeout of zero means the GUI thread does not wait for a scene being written. The
            // unlock stays inside this branch, since it may follow only a lock that was obtained.
            if (scene->tryLockForRead(0)) {
                if (scene->isLoaded() && scene->boundingRadius() > 0.f) {
                    const QVector3D c = scene->boundingBoxCenter();
                    center = qglviewer::Vec(c.x(), c.y(), c.z());
                    radius = scene->boundingRadius();
                }
                scene->unlock();
            }
        }
    }
    cam->setSceneCenter(center);
    cam->setSceneRadius(radius);
    cam->showEntireScene();
    // The pick below goes through the renderer's scene, so the renderer must have the new camera
    // first; otherwise it would pick through the old one.
    updateCameraMatrices();
    qglviewer::Vec pivot = center;
    if (impl_->renderer) {
        const auto hit
            = CollisionSystem::pick(impl_->renderer->sceneEntity().ref(), QPoint(width() / 2, height() / 2), 128);
        if (hit) {
            // The pick can answer with something other than a 3D hit. The pivot moves to the
            // surface at the middle of the view for a 3D hit alone; otherwise it stays at the
            // scene's centre.
            if (const auto* hit3 = boost::get<CollisionSystem::QueryResult3D>(&*hit)) {
                const Eigen::Vector3f p = hit3->surface.position;
                pivot = qglviewer::Vec(p.x(), p.y(), p.z());
            }
        }
    }
    cam->setPivotPoint(pivot);
    cam->computeModelViewMatrix();
    cam->computeProjectionMatrix();
}

// Adapts the camera to new scene bounds without moving the view, unlike resetCamera(): the radius,
// the centre and the near plane follow the box, while the position and the pivot stay.
void PaintViewer::fitSceneBounds(const Eigen::AlignedBox3f& box)
{
    qglviewer::Camera* cam = camera();
    const bool empty = box.isEmpty();
    // Half the diagonal: a box of 2 by 2 by 1 has a diagonal of 3 and so a radius of 1.5. An empty
    // box has no meaningful diagonal or centre, hence the separate zeros.
    const double radius = empty ? 0.0 : double(box.diagonal().norm()) * 0.5;
    const Eigen::Vector3f middle = empty ? Eigen::Vector3f(Eigen::Vector3f::Zero()) : Eigen::Vector3f(box.center());
    const qglviewer::Vec center(middle.x(), middle.y(), middle.z());
    if (cam->sceneRadius() != radius)
        cam->setSceneRadius(radius);
    // The limit is on the squared distance, so shifts of the centre below 0.00001 are left alone.
    if ((center - cam->sceneCenter()).squaredNorm() >= 1e-10) {
        // libQGLViewer moves the pivot to the centre whenever the centre is set, so the user's
        // pivot is saved and put back.
        const qglviewer::Vec pivot = cam->pivotPoint();
        cam->setSceneCenter(center);
        cam->setPivotPoint(pivot);
    }
    if (!empty && radius > 0.0) {
        // libQGLViewer multiplies this coefficient by the scene radius to get its smallest near
        // distance. Dividing by the radius keeps that distance the same for every scene size: a
        // radius of 1.5 gives 0.004, and 0.004 * 1.5 is 0.006, as 0.005 * 1.2 is.
        const double coefficient = 1.2 / radius * 0.005;
        if (cam->zNearCoefficient() != coefficient) {
            cam->setZNearCoefficient(coefficient);
            cam->computeProjectionMatrix();
        }
    }
}

void PaintViewer::restoreCameraState(const QString& xml)
{
    QDomDocument document;
    // An empty state and one that does not parse are treated alike: the view gets its default
    // camera.
    if (xml.isEmpty() || !document.setContent(xml)) {
        setupDefaultCamera();
        return;
    }
    // The saved state is the viewer's whole libQGLViewer state; its camera is one child of it.
    initFromDOMElement(document.documentElement());
    if (impl_->textureView && camera()->type() != qglviewer::Camera::ORTHOGRAPHIC) {
        logDebugError(QStringLiteral("Paint Viewer"))
            << "The texture view must be an orthographic camera, corrupted project settings?";
        setupDefaultCamera();
    }
}

void PaintViewer::attachProjectCamera()
{
    setupDefaultCamera();
    // The final framing is left to the first visible frame. The radius and centre set below serve
    // until then.
    impl_->cameraResetPending = true;
    if (impl_->textureView || !impl_->core)
        return;
    if (ResourceScene* scene = impl_->core->meshScene()) {
        if (scene->tryLockForRead(0)) {
            if (scene->isLoaded() && scene->boundingRadius() > 0.f) {
                const QVector3D c = scene->boundingBoxCenter();
                camera()->setSceneRadius(scene->boundingRadius());
                camera()->setSceneCenter(qglviewer::Vec(c.x(), c.y(), c.z()));
            }
            scene->unlock();
        }
    }
    // The assignment destroys a former synchronizer, and its connection goes with it. The core may
    // return none, hence the test that follows.
    impl_->cameraSynchronizer = impl_->core->createCameraSynchronizer(this);
    if (impl_->cameraSynchronizer)
        connect(impl_->cameraSynchronizer.get(), &ICameraDataSynchronizer::updateRequested, this,
            &PaintViewer::updateWholeView);
    updateWholeView();
}

bool PaintViewer::switchToDefaultCamera()
{
    // Returns true only when a switch took place; a texture view, a missing synchronizer or one
    // that declines to switch gives false and shows no message.
    if (impl_->textureView || !impl_->cameraSynchronizer)
        return false;
    QString previous;
    if (!impl_->cameraSynchronizer->switchToDefaultCamera(&previous))
        return false;
    // Only the button's label is shortened, to 120 pixels; the callback selects the camera by its
    // full name.
    const QString elided = QFontMetrics(font()).elidedText(previous, Qt::ElideRight, 120);
    // The message can stay up longer than the synchronizer, which goes when the edition ends. The
    // guarded pointer then makes the button do nothing.
    QPointer<ICameraDataSynchronizer> synchronizer(impl_->cameraSynchronizer.get());
    showMessage({ QStringLiteral("You have automatically switched to the Default Camera as you can't move scene "
                                 "cameras"),
        ErrorMessageFrame::Button { QStringLiteral("Back to the \"%1\" camera").arg(elided), [synchronizer, previous] {
                                       if (synchronizer)
                                           synchronizer->selectCamera(previous);
                                       return true;
                                   } } });
    return true;
}

void PaintViewer::rotateTextureView(QMouseEvent* event)
{
    qglviewer::ManipulatedCameraFrame* frame = camera()->frame();
    if (!impl_->textureView || frame->currentMouseAction() != QGLViewer::ROTATE) {
        QGLViewer::mouseMoveEvent(event);
        return;
    }
    const QPointF delta = event->localPos() - impl_->lastMousePosition;
    // The axis with the larger movement drives the turn, and keeps its sign. A move of (6, -10)
    // gives -10, which at a sensitivity of 1 is -10 / 200 * 0.5 = -0.025 radians.
    const double along = std::abs(delta.x()) >= std::abs(delta.y()) ? delta.x() : delta.y();
    const double angle = frame->rotationSensitivity() / 200.0 * along * 0.5;
    // Turning about the Z axis alone keeps the camera facing the texture plane, which QGLViewer's
    // free rotation would not.
    frame->rotateAroundPoint(qglviewer::Quaternion(qglviewer::Vec(0, 0, 1), angle), camera()->pivotPoint());
    // The angle is worked out per event, so the position must advance here; cameraMousePress()
    // sets the starting point.
    impl_->lastMousePosition = event->localPos();
    updateWholeView();
}

void PaintViewer::cameraMousePress(QMouseEvent* event)
{
    impl_->lastMousePosition = event->localPos();
    QGLViewer::mousePressEvent(event);
}

void PaintViewer::cameraMouseRelease(QMouseEvent* event)
{
    QGLViewer::mouseReleaseEvent(event);
}

void PaintViewer::cameraMouseMove(QMouseEvent* event)
{
    if (impl_->textureView)
        rotateTextureView(event);
    else
        QGLViewer::mouseMoveEvent(event);
}

void PaintViewer::setPivotFromPick(bool hit, const qglviewer::Vec& position)
{
    const int action = camera()->frame()->currentMouseAction();
    // The range relies on the order of QGLViewer's actions: ROTATE, ZOOM, TRANSLATE. For any other
    // action, or when the pick missed, the former pivot stays.
    if (hit && action >= QGLViewer::ROTATE && action <= QGLViewer::TRANSLATE)
        camera()->setPivotPoint(position);
}

} // namespace Qvx

// The viewer derives from QGLViewer, which brings Qt's GL headers: its meta code is compiled here rather than with
// the module's other meta code, which includes GLEW.
#include "moc_PaintViewer.cpp"
