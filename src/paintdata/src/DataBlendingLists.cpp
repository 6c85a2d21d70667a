/*
 * Builds per-channel blending lists. Both builders go through addChannelBlending, which inserts at
 * the front, so the order of calls is the reverse of the order in the list. Neither builder clears
 * the list first: entries already there stay behind the new ones.
 */
#include "paintdata/src/DataBlendingLists.h"

namespace Qvx {
namespace PaintData {

void addChannelBlending(DataArray<DataBlending>& list, std::uint32_t channelTypes, DataBlendingMode mode)
{
    DataBlending entry = DataBlending();
    entry.channelTypes = channelTypes;
    entry.blendingMode = mode;
    entry.opacity = 1.0f;
    list.vector().insert(list.vector().begin(), entry);
}

void standardLayerBlending(DataArray<DataBlending>& list, bool singleEntry)
{
    if (singleEntry) {
        addChannelBlending(list, 0, DataBlendingMode_Normal);
        return;
    }
    addChannelBlending(list, DataChannelType_Height, DataBlendingMode_LinearDodge);
    addChannelBlending(list, DataChannelType_Normal, DataBlendingMode_NM_Oriented);
    addChannelBlending(list, DataChannelType_AO, DataBlendingMode_Multiply);
    // These three bits (0xC00002) were added above with modes of their own. The loop skips them so
    // that no type gets a second entry, and adds the other 28 - 3 = 25.
    constexpr std::uint32_t ownModes = DataChannelType_Height | DataChannelType_Normal | DataChannelType_AO;
    for (int i = 0; i < channelTypeCount; ++i) {
        const std::uint32_t bit = 1u << i;
        if (!(bit & ownModes)) {
            addChannelBlending(list, bit, DataBlendingMode_Normal);
        }
    }
}

void oneModeLayerBlending(DataArray<DataBlending>& list, DataBlendingMode mode)
{
    for (int i = 0; i < channelTypeCount; ++i) {
        addChannelBlending(list, 1u << i, mode);
    }
}

} // namespace PaintData
} // namespace Qvx
