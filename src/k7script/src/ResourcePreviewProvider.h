#pragma once

#include <QQuickAsyncImageProvider>

namespace Qvx {

// The image provider "resources" of every plug-in engine: image://resources/<resource URL or name> shows the
// resource's thumbnail. The previews arrive with the previews manager; until then every request finishes at
// once with an empty image, so that no QML image waits for ever.
class ResourcePreviewProvider : public QQuickAsyncImageProvider
{
public:
    ResourcePreviewProvider();
    ~ResourcePreviewProvider() override;

    // Called on the QML engine's image thread.
    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;
};

} // namespace Qvx
