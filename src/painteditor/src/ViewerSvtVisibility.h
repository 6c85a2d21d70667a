#pragma once

// The viewers' side of the sparse texture pool: which tiles each viewer needs. A viewer whose point of view
// changed asks for a reset (throttled to one per 350 ms while a camera is dragged), after each redrawn frame it
// pushes the tiles it drew, and the recorded changes reach the pool in one commit per turn of the event loop.
// The pool is the graphics scene's; without one every request stops at its first step.
//
// Threads: the GUI thread only; the pool's visibilityChanged arrives queued.
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace Qvx {

class PaintViewer;
namespace SVT {
class SVTPool;
}
namespace OglUtils {
class OglContextData;
}

class ViewerSvtVisibility : public QObject
{
    Q_OBJECT

public:
    static constexpr int kResetThrottleMs = 350;

    struct Hooks
    {
        std::function<SVT::SVTPool*()> pool;
        std::function<QList<PaintViewer*>()> viewers;
        // Every registered viewer redrawn over its whole rectangle.
        std::function<void()> updateViewers;
        // The pool's pending disk writes dropped (the engine integration reacts).
        std::function<void()> writeFootprintDropped;
    };

    explicit ViewerSvtVisibility(Hooks hooks, QObject* parent = nullptr);
    ~ViewerSvtVisibility() override;

    // Follows the pool's signals; a null pool is forgotten.
    void setPool(SVT::SVTPool* pool);

    void requestReset();
    void advanceGeneration();
    void pushViewerVisibility(PaintViewer* viewer);
    // Steps 1-3 of a textures-ready notification, in the caller's context; true when the textures changed.
    bool uploadTextures(OglUtils::OglContextData& context);

    bool isResetPending() const { return resetPending_; }
    bool isCommitPending() const { return commitPending_; }

public slots:
    void resetViewersVisibility();
    void commitPendingVisibility();
    void onVisibilityComputed();
    void onTexturesReady();

private:
    static int kindIndex(const PaintViewer* viewer);

    Hooks hooks_;
    bool resetPending_ = false;
    bool commitPending_ = false;
    QElapsedTimer viewpointTimer_;
    QTimer throttle_;
    QPointer<SVT::SVTPool> connectedPool_;
    QList<QMetaObject::Connection> connections_;
};

} // namespace Qvx
