#pragma once

// The layer thumbnail store the application installs: the layer previews engine of the previews, which keeps the
// thumbnails the layer preview service renders and serves them to the layer stack panel through the previews
// manager. The channel shown is the engine's, set by the panel through its factories' hook. Main thread only.
#include "painteditor/src/LayerThumbnails.h"

#include <functional>

namespace Qvx {

class DataLayerThumbnails : public LayerThumbnails
{
    Q_OBJECT

public:
    DataLayerThumbnails();
    ~DataLayerThumbnails() override;

    int32_t currentChannelType() const override;
    void setPreview(const Object& object, const ThumbnailKey& key, const QImage& image) override;
};

// Installs one store as LayerThumbnails::instance() and the panel's channel-type hook; the returned function
// uninstalls both.
std::function<void()> installDataLayerThumbnails();

} // namespace Qvx
