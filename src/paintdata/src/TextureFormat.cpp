/*
 * Answers questions about a channel's texture format from its plain integer value, using a switch,
 * two bit tricks and the enumerator's name.
 */
#include "paintdata/src/TextureFormat.h"

#include "paintdata/src/DataEnums.h"

namespace Qvx {
namespace PaintData {

std::uint32_t textureFormatBitDepth(std::int32_t format)
{
    switch (format) {
    case DataChannelFormat_sRGB8:
    case DataChannelFormat_L8:
    case DataChannelFormat_RGB8:
        return 8;
    case DataChannelFormat_L16:
    case DataChannelFormat_RGB16:
    case DataChannelFormat_L16F:
    case DataChannelFormat_RGB16F:
        return 16;
    case DataChannelFormat_L32F:
    case DataChannelFormat_RGB32F:
        return 32;
    default:
        return 0;
    }
}

bool isColorTextureFormat(std::int32_t format)
{
    return (static_cast<std::uint32_t>(format) & 1u) == 0;
}

bool isFloatTextureFormat(std::int32_t format)
{
    // Subtracting as unsigned turns the range test into one comparison: values below L16F wrap
    // round to large numbers and fail.
    return static_cast<std::uint32_t>(format) - static_cast<std::uint32_t>(DataChannelFormat_L16F) <= 3u;
}

const char* textureFormatName(std::int32_t format)
{
    // The enumerator names are "DataChannelFormat_" followed by the format's name.
    const char* name = enumeratorName(static_cast<DataChannelFormat>(format));
    // sizeof counts the closing zero, hence the -1. An empty name is returned unmoved, since
    // skipping the prefix would leave its bounds.
    return *name ? name + sizeof("DataChannelFormat_") - 1 : name;
}

} // namespace PaintData
} // namespace Qvx
