#pragma once

// The OpenGL viewport widget of the paint editor: the 3D view or the texture view (2D, orthographic, UV space).
// It derives from QGLViewer for its camera and mouse handling, but draws in the OpenGL manager's shared context
// of the GUI thread, into the colour texture of its own framebuffer, fenced against its context. Its input goes
// to the viewer core; it owns the per-viewer rendering state (two camera entities and the compositor chain),
// the update throttling, the message frame and the camera defaults.
//
// Threads: the GUI thread only.
#include "painteditor/src/ErrorMessageFrame.h"

#include <Eigen/Geometry>
#include <QGLViewer/qglviewer.h>
#include <QRegion>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QRectF;

namespace Qvx {

class PaintViewerCore;
class PreviewsComputingLocker;
class ViewerDropHandler;
namespace SVT {
class SVTPool;
}
class ViewerFrameRenderer;
class ICameraDataSynchronizer;
struct DirtyRegion;

class PaintViewer : public QGLViewer
{
    Q_OBJECT

public:
    enum ManipulationKind
    {
        CameraManipulation = 0,
        StencilManipulation = 1,
        Painting = 2,
        ToolAdjustment = 3,
        EnvironmentRotation = 4,
        AutoFocus = 5,
        GizmoManipulation = 6,
        NoManipulation = 7,
    };
    // The parameters the shadow pass receives.
    struct ShadowSettings
    {
        int64_t mode = 1;
        float opacity = 1.f;
        float bias = 0.0025f;
        float slopeBias = 0.0005f;
        float jitter = 3.f;
        float normalShadowed = 0.f;
        float normalLit = 0.45f;
        int32_t mask = -1;
    };
    static constexpr int kMessageTimeoutMs = 3000;
    static constexpr int kFrameSamples = 60;
    // The least time between two frames of the edited view (one refresh), and of the others.
    static constexpr int kFrameIntervalMs = 16;
    static constexpr int kInactiveFrameIntervalMs = 100;

    PaintViewer(PaintViewerCore* core, bool textureView, QWidget* parent = nullptr);
    ~PaintViewer() override;

    bool isTextureView() const;
    // The controller that made the viewer.
    PaintViewerCore* core() const;
    // 1 for the texture view, 2 for the 3D view.
    int viewerKind() const;
    int displayMode() const;
    void setDisplayMode(int mode);
    // The view-mode combo box at the top right, shown in the channel display mode; the display settings bind it.
    QComboBox* viewModeComboBox() const;
    int manipulationKind() const;
    // A manipulation cannot replace another one directly: only to or from NoManipulation.
    void setManipulationKind(int kind);
    bool isRasterInteractive() const;
    void setActive(bool active);
    bool isActive() const;
    bool isRenderingFrame() const;
    ViewerFrameRenderer& frameRenderer() const;
    QHBoxLayout* toolBarLayout() const;
    ErrorMessageFrame* messageFrame() const;
    PreviewsComputingLocker& previewsLocker() const;

    // The throttled update of a region: a QWidget::update() at most once a refresh (kFrameIntervalMs) for the
    // edited view, kInactiveFrameIntervalMs for the others, and none while a frame would wait for the device
    // (the last frame still in flight, or the engine's commands queued before it); such a frame is skipped and
    // asked for again at the next refresh. Never a synchronous repaint.
    void requestUpdate(const QRegion& region);
    void requestInterfaceUpdate();
    void updateWholeView();
    void updateIfSceneDirty();
    void refreshPathTraced();
    void markResultsDirty(const DirtyRegion& region);
    void setInteracting(bool interacting);
    void invalidateShadows();
    void setShadowsEnabled(bool enabled);
    bool shadowsEnabled() const;
    void setShadowSettings(const ShadowSettings& settings);
    ShadowSettings shadowSettings() const;
    bool needsAnimationFrame() const;
    void animationFrame();
    // A renderable without bit 0x100 is always drawn; one with it only when it also has the filter bit: 64 for
    // the texture view and for a 3D frame painted with "only the selected material" on, else 128.
    bool renderableFilter(uint32_t maskBits) const;
    uint32_t filterBit() const;
    void showMessage(const std::vector<ErrorMessageFrame::Item>& items);

    // Cameras.
    void updateCameraMatrices();
    void setupDefaultCamera();
    void resetCamera();
    void fitSceneBounds(const Eigen::AlignedBox3f& box);
    void restoreCameraState(const QString& xml);
    void attachProjectCamera();
    bool switchToDefaultCamera();
    void rotateTextureView(QMouseEvent* event);
    void cameraMousePress(QMouseEvent* event);
    void cameraMouseRelease(QMouseEvent* event);
    void cameraMouseMove(QMouseEvent* event);
    void setPivotFromPick(bool hit, const qglviewer::Vec& position);
    // The camera of the 3D view's project camera document; null for the texture view and before a project.
    ICameraDataSynchronizer* cameraSynchronizer() const;
    // Projection x view of the scene camera at the last frame, column-major.
    std::array<float, 16> lastViewProjection() const;

    // (count - 1) x 1000 / (sum - max) of the frame times, the slowest left out, rounded; 0 with fewer than two
    // samples or when the others took no time.
    static int framesPerSecond(const std::vector<float>& frameTimesMs);
    // The frame times kept for the frame-rate display, oldest first.
    std::vector<float> frameTimes() const;
    static bool isFrameRateDisplayEnabled();

    // The viewer's tiles for kind index `kindIndex` of the pool. The texture view marks the UV rectangle it shows
    // of every texture, at the levels its pixel footprint samples, and answers true (final at once); the 3D
    // view's visibility comes from the pool's GPU pass, which answers later (false).
    bool computeSvtVisibility(SVT::SVTPool& pool, int kindIndex);
    // The UV extent (u, v) of one pixel of a view with this column-major view-projection over width x height
    // pixels, scaled by 2^-lodBias.
    static std::pair<float, float> uvPixelFootprint(
        const std::array<float, 16>& viewProjection, int width, int height, float lodBias);
    // The UV rectangle the texture view shows (the bounds of its four corners unprojected).
    QRectF visibleUvRect() const;
    // The tiles of a grid of width x height tiles over [0, 1]^2 that the UV rectangle touches, row by row; a
    // tile's key is y * width + x.
    static std::vector<uint64_t> uvFootprint(const QRectF& uv, uint32_t gridWidth, uint32_t gridHeight);

    ViewerDropHandler& dropHandler() const;

    // The name of the widget's colour texture (0 until the first paint and after a resize).
    unsigned targetTexture() const;
    int framesRendered() const;
    // Frames put off because they would have waited for the device.
    int framesSkipped() const;

signals:
    void destroyed(Qvx::PaintViewer* viewer);

public slots:
    void update(const QRegion& region);
    void onEditionStateChanged(bool inEdition);
    void updateDelayed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

private:
    void renderFrame();
    bool isPathTracedShown() const;

    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
