/*
 * Defines the descriptors of the document's upper levels and the channel queries on a material
 * stack. Both format queries rely on findChannel, so they judge the first matching channel only.
 */
#include "paintdata/src/DataDocument.h"

#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/TextureFormat.h"

namespace Qvx {
namespace PaintData {

QVX_PAINTDATA_DESCRIPTOR(DataDocument, DataObjectBase, QVX_DATA_DOCUMENT_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(DataUVTile, DataContentBase, QVX_DATA_UV_TILE_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(DataAdditionalMap, DataContentBase, QVX_DATA_ADDITIONAL_MAP_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(DataChannel, DataObjectBase, QVX_DATA_CHANNEL_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(DataMaterialStack, DataObjectBase, QVX_DATA_MATERIAL_STACK_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(DataMaterial, DataObjectBase, QVX_DATA_MATERIAL_FIELDS_)

const DataChannel* findChannel(const DataMaterialStack& stack, std::uint32_t channelTypes)
{
    // The stack's own order decides, not the bit order: with mask 0x400002, a Normal channel
    // listed before Height is returned. A zero mask matches nothing.
    for (const DataChannel* channel : stack.channels) {
        if (static_cast<std::uint32_t>(channel->type) & channelTypes) {
            return channel;
        }
    }
    return nullptr;
}

bool isColorChannel(const DataMaterialStack& stack, std::uint32_t channelTypes)
{
    const DataChannel* channel = findChannel(stack, channelTypes);
    // The null test must come first, as a stack may lack the channel.
    return channel && isColorTextureFormat(channel->format);
}

bool isFloatChannel(const DataMaterialStack& stack, std::uint32_t channelTypes)
{
    const DataChannel* channel = findChannel(stack, channelTypes);
    return channel && isFloatTextureFormat(channel->format);
}

} // namespace PaintData
} // namespace Qvx
