/*
 * Connects the layer thumbnail interface to the shared DataLayer engine: previews and the current
 * channel type are passed through, and nothing is stored here. Installing registers the store and
 * a panel hook that sets the engine's channel, whose change signal the store then sends on.
 */
#include "painteditor/src/DataLayerThumbnails.h"

#include "data/src/Object.h"
#include "previewengines/src/DataLayer.h"
#include "views/src/PanelFactories.h"

#include <memory>

namespace Qvx {

using PreviewEngines::DataLayer;
using PreviewEngines::LayerPreviewSlot;

DataLayerThumbnails::DataLayerThumbnails()
{
    connect(DataLayer::instance(), &DataLayer::currentChannelTypeChanged, this,
        &LayerThumbnails::currentChannelTypeChanged);
}

DataLayerThumbnails::~DataLayerThumbnails() = default;

int32_t DataLayerThumbnails::currentChannelType() const
{
    return DataLayer::instance()->currentChannelType();
}

void DataLayerThumbnails::setPreview(const Object& object, const ThumbnailKey& key, const QImage& image)
{
    // A channel's thumbnail, or (kind 2, the masks) the whole object's.
    DataLayer::instance()->setPreview(object, LayerPreviewSlot { key.kind, uint32_t(key.channelType) }, image);
}

std::function<void()> installDataLayerThumbnails()
{
    // setInstance receives a bare pointer, and the returned function holds the owning reference.
    // It must be kept for as long as the store is installed.
    auto store = std::make_shared<DataLayerThumbnails>();
    LayerThumbnails::setInstance(store.get());
    PanelFactories::instance().layerPreviewChannelType
        = [](unsigned channelType) { DataLayer::instance()->setCurrentChannelType(int(channelType)); };
    return [store] {
        PanelFactories::instance().layerPreviewChannelType = nullptr;
        // A store installed later by someone else stays in place.
        if (LayerThumbnails::instance() == store.get())
            LayerThumbnails::setInstance(nullptr);
    };
}

} // namespace Qvx
