#pragma once

#include <QQuickAsyncImageProvider>

namespace Qvx {

// The image provider "resources" of every plug-in engine: image://resources/<resource URL or name> shows the
// resource's thumbnail from the previews manager, on the main thread. A resource not registered yet is
// waited for when the id is a resource URL, a preview still computing until previewsUpdated announces it;
// an id that names nothing gives the default preview icon at once.
class ResourcePreviewProvider : public QQuickAsyncImageProvider
{
public:
    ResourcePreviewProvider();
    ~ResourcePreviewProvider() override;

    // Called on the QML engine's image thread.
    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;
};

} // namespace Qvx
