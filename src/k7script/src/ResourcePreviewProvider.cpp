#include "k7script/src/ResourcePreviewProvider.h"

#include "datautils/src/PreviewsUtils.h"
#include "previews/src/PreviewsManager.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"

#include <QCoreApplication>
#include <QImage>
#include <QMetaObject>
#include <QThread>
#include <utility>

namespace Qvx {

namespace {

// Lives on the main thread from its creation on, so that its waits and its deletion by the QML engine are
// ordered there.
class AsyncPreviewResponse : public QQuickImageResponse
{
public:
    AsyncPreviewResponse(const QString& id, const QSize& size)
        : id_(id)
        , size_(size)
    {
    }

    QQuickTextureFactory* textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(image_);
    }

    // Main thread.
    void computePreview()
    {
        if (AbstractResource* resource = find()) {
            deliver(resource);
            return;
        }
        ResourcesManager_* resources = ResourcesManager_::instance();
        const ResourceUrl url = ResourceUrl::fromString(id_, nullptr);
        if (!resources || !url.isValid()) {
            finish(defaultPreviewIcon());
            return;
        }
        waits_ << connect(
            resources, &ResourcesManager_::resourceRegistered, this, [this](const WeakResourcePtr& registered) {
                LockedRef<AbstractResource> resource = registered.lock();
                if (resource && resource->resourceUrl().absolute().toString() == id_)
                    deliver(resource.get());
            });
    }

private:
    AbstractResource* find() const
    {
        const ResourcesManager_* resources = ResourcesManager_::instance();
        if (!resources)
            return nullptr;
        const ResourceUrl url = ResourceUrl::fromString(id_, nullptr);
        if (url.isValid())
            if (AbstractResource* found = resources->findResourceByUrl(url))
                return found;
        for (AbstractResource* resource : resources->resources())
            if (resource->name() == id_ || resource->label() == id_)
                return resource;
        return nullptr;
    }

    void deliver(AbstractResource* resource)
    {
        PreviewsManager_* previews = PreviewsManager_::instance();
        if (!previews) {
            finish(QIcon());
            return;
        }
        const QIcon icon = previews->icon(resource);
        if (icon.cacheKey() != previews->loadingIcon().cacheKey()) {
            finish(icon);
            return;
        }
        const PreviewsKey key = PreviewsKey::forResource(resource);
        endWaits();
        waits_ << connect(previews, &PreviewsManager_::previewsUpdated, this,
            [this, key](const PreviewsKey& updated, const Previews& icons) {
                if (updated == key)
                    finish(icons.value(kDefaultPreviewKey));
            });
    }

    void finish(const QIcon& icon)
    {
        if (finished_)
            return;
        finished_ = true;
        endWaits();
        const QSize target(size_.width() < 1 ? 64 : size_.width(), size_.height() < 1 ? 64 : size_.height());
        const QSize actual = icon.actualSize(target, QIcon::Normal, QIcon::Off);
        image_ = icon.isNull() ? QImage() : icon.pixmap(actual, QIcon::Normal, QIcon::Off).toImage();
        emit finished();
    }

    void endWaits()
    {
        for (const QMetaObject::Connection& wait : std::exchange(waits_, {}))
            disconnect(wait);
    }

    QString id_;
    QSize size_;
    QImage image_;
    bool finished_ = false;
    QList<QMetaObject::Connection> waits_;
};

} // namespace

ResourcePreviewProvider::ResourcePreviewProvider() = default;

ResourcePreviewProvider::~ResourcePreviewProvider() = default;

QQuickImageResponse* ResourcePreviewProvider::requestImageResponse(const QString& id, const QSize& requestedSize)
{
    auto* response = new AsyncPreviewResponse(id, requestedSize);
    response->moveToThread(QCoreApplication::instance()->thread());
    QMetaObject::invokeMethod(
        response, [response] { response->computePreview(); }, Qt::QueuedConnection);
    return response;
}

} // namespace Qvx
