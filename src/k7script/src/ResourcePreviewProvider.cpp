#include "k7script/src/ResourcePreviewProvider.h"

#include <QImage>
#include <QMetaObject>

namespace Qvx {

namespace {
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

    // Nothing to look up yet: an empty image, delivered after the engine has the response in hand.
    void finishEmpty()
    {
        image_ = QImage();
        emit finished();
    }

private:
    QString id_;
    QSize size_;
    QImage image_;
};
} // namespace

ResourcePreviewProvider::ResourcePreviewProvider() = default;

ResourcePreviewProvider::~ResourcePreviewProvider() = default;

QQuickImageResponse* ResourcePreviewProvider::requestImageResponse(const QString& id, const QSize& requestedSize)
{
    auto* response = new AsyncPreviewResponse(id, requestedSize);
    QMetaObject::invokeMethod(
        response, [response] { response->finishEmpty(); }, Qt::QueuedConnection);
    return response;
}

} // namespace Qvx
