/*
 * Works out, before any rendering, which channels the output maps of one stack need and which of
 * them the stack lacks. Each map first gets its parameters, then is trimmed to what its format
 * stores, and only then are its channels walked and handled by the kind of their source. Direct
 * channels give one request, converted maps one per present binding, and mesh maps are only looked
 * up in the material.
 */
#include "export/src/RequiredExportInputs.h"

#include "data/src/DataContext.h"
#include "datautils/src/ChannelPresenter.h"
#include "datautils/src/DocumentPresenter.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "datautils/src/MeshMapUsage.h"
#include "export/src/ExportChannelMixing.h"
#include "export/src/ExportConstants.h"
#include "resources/src/SurfaceExporter.h"

#include <QCoreApplication>

namespace Qvx {

namespace {

constexpr uint32_t kNormal = 0x400000;

// All channels read one input, there are 2 or 4, and the last takes its alpha: that input keeps its alpha.
bool keepsInputAlpha(const ExportData::DataExportMap& map)
{
    const std::size_t n = map.channels.size();
    // The size test also guards the indexing below: an empty map returns here, so channels[0] and
    // channels[n - 1] exist.
    if (n != 2 && n != 4)
        return false;
    for (const ExportData::DataExportChannel& c : map.channels) {
        if (c.mapId != map.channels[0].mapId)
            return false;
    }
    return map.channels[n - 1].channelSrc.value == ChannelSource::Alpha;
}

} // namespace

QString exportTr(const char* text)
{
    return QCoreApplication::translate("Qvx::MapsExportJob::Impl_", text);
}

ExportData::DataExportMap mapForFormat(const ExportData::DataExportMap& map, const ExportConfig& parameters)
{
    ExportData::DataExportMap copy = map;
    const std::size_t n = copy.channels.size();
    // For a format without alpha, 4 channels become 3 and 2 become 1, while 1 or 3 stay as they
    // are. The caller's map is untouched.
    if ((n == 2 || n == 4) && !SurfaceExporter::formatSupportsAlpha(parameters.extension()))
        copy.channels.popBack();
    return copy;
}

RequiredExportInputs collectRequiredInputs(
    const ExportMapsDesc& maps, const ExportConfig& jobParameters, const Object& stack)
{
    RequiredExportInputs out;
    const MaterialStackPresenter stackPresenter(stack);
    // Channel types are bits, so one mask answers whether the stack has a channel.
    const uint32_t stackChannels = uint32_t(stackPresenter.channelTypes());
    const QString stackName = stackPresenter.displayName(QStringLiteral("_"));
    const Object material = MaterialPresenter::findMaterial(stack);
    const MaterialPresenter materialPresenter(material);
    const int normalSyscoord = stack.context() ? DocumentPresenter(stack.context()->root()).normalMapSyscoord() : 0;

    for (const ExportMapEntry& entry : maps) {
        const ExportConfig& parameters = effectiveParameters(entry, jobParameters);
        const ExportData::DataExportMap map = mapForFormat(entry.map, parameters);
        const PaddingParameters padding = PaddingParameters::fromConfig(parameters);
        // Judged on the trimmed map: 4 channels of one source cut to 3 no longer count as keeping
        // alpha, so their requests get option 2.
        const bool keepAlpha = keepsInputAlpha(map);
        for (const ExportData::DataExportChannel& channel : map.channels) {
            const MapID mapId = mapIdOf(channel);
            switch (mapId.type()) {
            case MapIdType::DocumentChannel:
            case MapIdType::ObjectChannel: {
                const uint32_t type = uint32_t(mapId.channelType());
                RenderRequest request;
                request.channelType = type;
                request.padding = padding;
                request.normalCoordinateFlag = type == kNormal && normalSyscoord == 1 ? 1 : 0;
                request.padding.option = keepAlpha ? 0 : 2;
                // Type 0 has no bit to test in the mask, so it is requested whatever the stack
                // holds.
                if (type == 0 || (stackChannels & type)) {
                    out.hasInputs = true;
                    // Channels of one map that read the same source share this key, so R, G and B
                    // from one input give a single request.
                    out.requests.insert({ map.uid, mapId, 0 }, request);
                } else {
                    out.warnings.insert(exportTr("The channel %1 is not available in the %2 stack.")
                                            .arg(ChannelPresenter::createForType(int(type)).label(), stackName));
                }
                break;
            }
            case MapIdType::VirtualMap: {
                const ConvertedMapDesc* desc = findConvertedMap(mapId.toString());
                if (!desc)
                    break;
                const QList<BindingDesc> bindings = desc->inputs(stack);
                // The key holds the position in the full list, so skipped bindings leave gaps:
                // with the second of three absent, the keys are 0 and 2.
                for (int i = 0; i < bindings.size(); ++i) {
                    const BindingDesc& binding = bindings[i];
                    if (binding.channel == 0)
                        continue;
                    const bool present = (stackChannels & binding.channel) != 0;
                    if (binding.mandatory && !present) {
                        out.warnings.insert(
                            exportTr("The channel %1 mandatory by %2 is not available in the %3 stack.")
                                .arg(ChannelPresenter::createForType(int(binding.channel), stack).label(),
                                    mapId.label(stack), stackName));
                    }
                    if (!present)
                        continue;
                    // An optional binding is still requested when present, but on its own it does
                    // not count as an input.
                    out.hasInputs = out.hasInputs || binding.mandatory;
                    RenderRequest request;
                    request.channelType = binding.channel;
                    request.padding = padding;
                    // Otherwise the option from the map's parameters stays; the 0 or 2 chosen for
                    // direct channels is not applied here.
                    if (binding.hasOption)
                        request.padding.option = binding.option;
                    request.renderFlag = binding.renderFlag;
                    out.requests.insert({ map.uid, mapId, i }, request);
                }
                break;
            }
            // Produces no request: the resource only has to exist in the material.
            case MapIdType::MeshMap:
                if (materialPresenter.meshMapResource(MeshMapUsage(mapId.toUInt())))
                    out.hasInputs = true;
                else
                    out.warnings.insert(exportTr("The mesh map %1 is not available in the %2 material")
                                            .arg(mapId.label(stack), materialPresenter.sceneMaterialName()));
                break;
            default:
                break;
            }
        }
    }
    return out;
}

} // namespace Qvx
