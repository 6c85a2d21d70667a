#pragma once

// The one service that says what a resource or a document object looks like. A request is answered at once
// from what is known (the previews, a loading icon while they are computed, the default icon when no engine
// previews that class); the engine registered for the target's class makes a computation on the main
// thread, the processor runs it on the "Preview Thread", and the manager announces the icons with
// previewsUpdated. Resource previews also live in the resources' meta data and in a local disk cache.
//
// Threads: everything on the main thread, except that the engine registry is guarded by a read/write lock
// (engines may register from anywhere) and the pending count is atomic. The processor reaches the manager
// only through queued calls of the three private slots.

#include "previews/src/IComputationCache.h"
#include "previews/src/PreviewComputationHints.h"
#include "previews/src/PreviewsKey.h"

#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <memory>
#include <string>

class QThread;

namespace Qvx {

class AbstractResource;
class IObjectPreviewsEngine;
class IResourcePreviewsEngine;
class Object;

class PreviewsManager_ : public QObject
{
    Q_OBJECT

public:
    PreviewsManager_();
    ~PreviewsManager_() override;
    PreviewsManager_(const PreviewsManager_&) = delete;
    PreviewsManager_& operator=(const PreviewsManager_&) = delete;

    // The manager of the process; null outside its life.
    static PreviewsManager_* instance();

    Previews previews(AbstractResource* resource);
    Previews previews(const Object& object);
    // The "__DEFAULT_PREVIEW__" of the answer, else defaultPreviewIcon.
    QIcon icon(AbstractResource* resource);
    QIcon icon(const Object& object);

    QIcon defaultIcon() const;
    QIcon loadingIcon() const;
    // Scaled to the hints size; also becomes defaultPreviewIcon.
    void setDefaultIcon(const QPixmap& pixmap);
    void setLoadingIcon(const QIcon& icon);
    PreviewComputationHints hints() const;
    void setHints(const PreviewComputationHints& hints);

    // The manager owns the engines; one engine may serve several names and both kinds (deleted once).
    void registerObjectEngine(const QString& className, IObjectPreviewsEngine* engine);
    void registerObjectEngine(const std::string& className, IObjectPreviewsEngine* engine);
    void registerResourceEngine(const QMetaObject& resourceClass, IResourcePreviewsEngine* engine);

    bool hasCustomPreview(AbstractResource* resource);
    // A null icon removes the custom preview. Either way the previews are requested again.
    void setCustomPreview(AbstractResource* resource, const QIcon& icon);
    void resetCustomPreview(AbstractResource* resource);

    // Creates the local disk cache, or moves and re-budgets the existing one.
    void setLocalCache(const QString& folder, int megabytes);
    bool hasLocalCache() const;

    // While a stroke is painted the previews yield: a request is answered from what is known and computes
    // nothing; when the stroke ends each preview asked for meanwhile is requested once.
    void setStrokeInProgress(bool painting);
    bool isStrokeInProgress() const;
    // Computations queued since the manager was made, and requests put off by strokes.
    int computationsStarted() const;
    int deferredRequests() const;

    void moveProcessorToThread(QThread* thread);
    // Processes the main thread's events until no computation is pending.
    void waitUntilIdle();
    int pendingCount() const;

    static constexpr int kMemoryCacheCost = 104857600;

signals:
    void thumbnailShelfGeneration();
    void thumbnailShelfGenerated();
    void previewsUpdated(const Qvx::PreviewsKey& key, const Qvx::Previews& previews);

private slots:
    void thumbnailShelfComputation();
    void previewsComputed(Qvx::PreviewsKey key, Qvx::IComputationCache* cache);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// Registers "PreviewComputationHints", "PreviewsKey", "Previews" and "IComputationCache*" (once per process).
void registerPreviewsMetaTypes();

} // namespace Qvx
