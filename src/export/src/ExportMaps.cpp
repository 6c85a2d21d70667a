/*
 * Builds output map descriptions in code: makeExportMap chooses which components to write and
 * makeExportChannel stores each as the source's serialized id plus the component taken.
 */
#include "export/src/ExportMaps.h"

namespace Qvx {

ExportData::DataExportChannel makeExportChannel(const MapID& mapId, ChannelSource::Value source)
{
    ExportData::DataExportChannel channel;
    channel.mapIdType = PaintData::EnumBase(mapId.type());
    const QByteArray bytes = mapId.toStoredBytes();
    // The length is passed explicitly, so a zero byte inside the stored id does not cut it short.
    channel.mapId.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    channel.channelSrc = PaintData::EnumBase(source);
    return channel;
}

ExportData::DataExportMap makeExportMap(const MapID& mapId, const QString& pattern, bool keepAlpha, const Object& stack)
{
    ExportData::DataExportMap map;
    map.path = pattern.toStdString();
    if (mapId.isSingleChannel(stack)) {
        map.channels.push_back(makeExportChannel(mapId, ChannelSource::Luminance));
    } else {
        for (ChannelSource::Value source : { ChannelSource::Red, ChannelSource::Green, ChannelSource::Blue })
            map.channels.push_back(makeExportChannel(mapId, source));
    }
    // With alpha added, a colour source gives four channels and a single-channel one two.
    if (keepAlpha && !(mapId.isChannel() && mapId.channelType() == 0))
        map.channels.push_back(makeExportChannel(mapId, ChannelSource::Alpha));
    return map;
}

} // namespace Qvx
