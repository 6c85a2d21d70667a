// The pool's header brings GLEW, which must come before the viewer's Qt GL headers.
#include "svt/src/SVTPool.h"

#include "painteditor/src/ViewerSvtVisibility.h"

#include "oglutils/src/OpenGlManager.h"
#include "painteditor/src/PaintViewer.h"

#include <algorithm>
#include <set>
#include <utility>

namespace Qvx {

// Starting the clock here gives resetViewersVisibility a valid elapsed time from its first call.
// The timer is single-shot, so one start leads to at most one retry.
ViewerSvtVisibility::ViewerSvtVisibility(Hooks hooks, QObject* parent)
    : QObject(parent)
    , hooks_(std::move(hooks))
{
    viewpointTimer_.start();
    throttle_.setSingleShot(true);
    connect(&throttle_, &QTimer::timeout, this, &ViewerSvtVisibility::resetViewersVisibility);
}

ViewerSvtVisibility::~ViewerSvtVisibility() = default;

// Drops the old connections before making new ones, so setting the same pool twice does not
// deliver its signals twice. Only signals are tied to this argument: the other methods ask
// hooks_.pool for the pool on each call.
void ViewerSvtVisibility::setPool(SVT::SVTPool* pool)
{
    for (const QMetaObject::Connection& connection : connections_)
        disconnect(connection);
    connections_.clear();
    connectedPool_ = pool;
    if (!pool)
        return;
    // The pool's visibility worker finishes on its own thread.
    connections_.append(connect(pool, &SVT::SVTPool::visibilityChanged, this,
        &ViewerSvtVisibility::onVisibilityComputed, Qt::QueuedConnection));
    connections_.append(connect(pool, &SVT::SVTPool::texturesUpdated, this, &ViewerSvtVisibility::onTexturesReady));
    connections_.append(connect(pool, &SVT::SVTPool::pendingHDDWriteFootprintDrops, this, [this] {
        if (hooks_.writeFootprintDropped)
            hooks_.writeFootprintDropped();
    }));
}

// The index is both the kind passed to the pool and the bit position in a tile's visibility mask,
// so viewers of the same kind share one bit.
int ViewerSvtVisibility::kindIndex(const PaintViewer* viewer)
{
    return viewer->isTextureView() ? 1 : 0;
}

void ViewerSvtVisibility::requestReset()
{
    SVT::SVTPool* pool = hooks_.pool ? hooks_.pool() : nullptr;
    if (!pool || pool->visibilityTextureCount() == 0)
        return;
    resetPending_ = true;
    // commitPendingVisibility switches this off again, once neither a reset nor a pool job is
    // pending.
    pool->setResetting(true);
    // Every request queues a call; the first performs the reset and the later ones find nothing pending.
    QMetaObject::invokeMethod(this, "resetViewersVisibility", Qt::QueuedConnection);
}

// An early return with a reset pending leaves resetPending_ set, so the reset is only postponed:
// the throttle timer, onVisibilityComputed or a new request tries it again.
void ViewerSvtVisibility::resetViewersVisibility()
{
    SVT::SVTPool* pool = hooks_.pool ? hooks_.pool() : nullptr;
    if (!pool || !resetPending_ || pool->hasPendingVisibilityJob())
        return;
    const QList<PaintViewer*> viewers = hooks_.viewers ? hooks_.viewers() : QList<PaintViewer*>();
    const bool dragging = std::any_of(viewers.begin(), viewers.end(),
        [](const PaintViewer* viewer) { return viewer->manipulationKind() == PaintViewer::CameraManipulation; });
    const qint64 elapsed = viewpointTimer_.elapsed();
    if (dragging && elapsed < kResetThrottleMs) {
        // The wait is what remains of the interval: 100 ms after the last reset the timer gets 250
        // ms. Another request at 200 ms restarts it with 150 ms, so the deadline stays at 350 ms.
        throttle_.start(int(kResetThrottleMs - elapsed));
        return;
    }
    // The path-traced display needs no tiles: the reset waits for the raster display.
    if (std::any_of(viewers.begin(), viewers.end(), [](const PaintViewer* viewer) { return viewer->displayMode() == 1; }))
        return;
    resetPending_ = false;
    std::set<int> shown;
    for (PaintViewer* viewer : viewers) {
        if (!viewer->isVisible())
            continue;
        const int kind = kindIndex(viewer);
        shown.insert(kind);
        if (viewer->computeSvtVisibility(*pool, kind))
            commitPending_ = true;
    }
    // A kind without a visible viewer must not keep its tiles requested: with only the 3D view
    // shown, kind 1 is cleared.
    for (int kind : { 0, 1 })
        if (!shown.count(kind))
            pool->clearVisibility(kind);
    viewpointTimer_.restart();
    commitPendingVisibility();
}

void ViewerSvtVisibility::commitPendingVisibility()
{
    if (!commitPending_)
        return;
    commitPending_ = false;
    SVT::SVTPool* pool = hooks_.pool ? hooks_.pool() : nullptr;
    if (!pool)
        return;
    bool changed = false;
    OpenGlManager::runWithContextData(
        [&](OglUtils::OglContextData& context) { changed = pool->commitVisibility(context); });
    if (changed && hooks_.updateViewers)
        hooks_.updateViewers();
    if (!resetPending_ && !pool->hasPendingVisibilityJob())
        pool->setResetting(false);
}

// pushViewerVisibility counts a tile as wanted while its generation equals this counter, so going
// from 7 to 8 makes tiles stamped 7 unwanted until they are stamped again.
void ViewerSvtVisibility::advanceGeneration()
{
    if (SVT::SVTPool* pool = hooks_.pool ? hooks_.pool() : nullptr)
        pool->setFrameCounter(pool->frameCounter() + 1);
}

void ViewerSvtVisibility::pushViewerVisibility(PaintViewer* viewer)
{
    SVT::SVTPool* pool = hooks_.pool ? hooks_.pool() : nullptr;
    if (!pool || !viewer)
        return;
    const bool wasPending = commitPending_;
    const uint64_t generation = pool->frameCounter();
    const int kind = kindIndex(viewer);
    // Compares each tile's wanted state with the bit the pool holds for this kind. At generation 8
    // and kind 1, a tile stamped 8 with mask 1 is wanted but not visible, since (1 >> 1) & 1 is 0,
    // so its texture is dirty; a tile stamped 7 with mask 2 makes it dirty the other way round.
    for (const SVT::SVTTextureVisibility& texture : pool->tileVisibility()) {
        std::vector<uint64_t> requested;
        bool dirty = false;
        for (const SVT::SVTTileVisibility& tile : texture.tiles) {
            const bool wanted = tile.generation == generation;
            const bool visible = ((tile.visibility >> kind) & 1u) != 0;
            if (wanted)
                requested.push_back(tile.tileKey);
            dirty = dirty || wanted != visible;
        }
        if (!dirty)
            continue;
        // The list holds all wanted tiles of the texture, not just the changed ones, and is empty
        // when none is wanted any more.
        pool->setVisibility(texture.textureId, std::move(requested), kind);
        commitPending_ = true;
    }
    // Viewers drawn in one turn of the event loop share the commit.
    if (!wasPending && commitPending_)
        QMetaObject::invokeMethod(this, "commitPendingVisibility", Qt::QueuedConnection);
}

void ViewerSvtVisibility::onVisibilityComputed()
{
    commitPending_ = true;
    const QList<PaintViewer*> viewers = hooks_.viewers ? hooks_.viewers() : QList<PaintViewer*>();
    if (std::any_of(viewers.begin(), viewers.end(), [](const PaintViewer* viewer) { return viewer->displayMode() == 1; }))
        return;
    commitPendingVisibility();
    resetViewersVisibility();
}

bool ViewerSvtVisibility::uploadTextures(OglUtils::OglContextData& context)
{
    SVT::SVTPool* pool = hooks_.pool ? hooks_.pool() : nullptr;
    if (!pool)
        return false;
    const uint64_t before = pool->pendingDiskWriteFootprint();
    const uint32_t flags = pool->uploadStreamedTextures(context);
    if (pool->pendingDiskWriteFootprint() < before && hooks_.writeFootprintDropped)
        hooks_.writeFootprintDropped();
    // Bit value 2 reports changed textures: flags 3 return true, flags 1 return false. The redraw
    // is left to the caller.
    return (flags & 2u) != 0;
}

void ViewerSvtVisibility::onTexturesReady()
{
    bool changed = false;
    OpenGlManager::runWithContextData([&](OglUtils::OglContextData& context) { changed = uploadTextures(context); });
    if (changed && hooks_.updateViewers)
        hooks_.updateViewers();
}

} // namespace Qvx
