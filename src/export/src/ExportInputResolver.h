#pragma once

// Turns the source named by each channel of an output map into a GPU texture the channel mixing can read: a
// channel the paint engine rendered for the job, a default texture, a mesh map, or a converted map made on the
// GPU (or by the host's 2D view). A source that cannot be produced falls back to a neutral texture, with the
// reason logged once per output map. Everything made or loaded stays cached for the resolver's life (one
// writing step), so a converted map used by several maps is made once.
//
// Threads: the OpenGL manager's worker thread, inside the writing step's GL context. The 2D view is rendered on
// the GUI thread while this thread waits: the GUI thread must not wait for the export then.

#include "export/src/ExportChannelMixing.h"
#include "export/src/ExportConstants.h"
#include "export/src/ExportGpuPasses.h"
#include "export/src/ExportMapEntry.h"
#include "export/src/ExportTextureSet.h"
#include "export/src/MapsExportJobImpl.h"
#include "export/src/RenderRequest.h"
#include "oglutils/src/OglContextData.h"
#include "renderservice/src/RenderResultWrapper.h"

#include <QMap>
#include <QString>
#include <memory>
#include <vector>

namespace Qvx {

// What the rendered inputs of a writing step are looked up in.
using RenderedInputs = QMap<RenderRequest, RenderResultPtr>;

struct ChannelResolution
{
    int outcome = 1; // 1 every source produced; 2 at least one fell back
    bool allEmpty = true; // no channel resolved, without error, to anything but a constant
    std::vector<ResolvedChannel> channels; // in map order, plus a white alpha for 3-channel maps
};

class ExportInputResolver
{
public:
    // The texture set's mesh maps come from its resources.
    ExportInputResolver(MapsExportJob::Impl_* job, const RenderedInputs& renderedInputs);
    // The same with the texture set's mesh maps and settings given.
    ExportInputResolver(MapsExportJob::Impl_* job, const RenderedInputs& renderedInputs, ExportTextureSet textureSet);
    ~ExportInputResolver();
    ExportInputResolver(const ExportInputResolver&) = delete;
    ExportInputResolver& operator=(const ExportInputResolver&) = delete;

    // Resolves the map as written in `parameters`' format (without the alpha that format cannot store).
    ChannelResolution resolveChannels(
        OglUtils::OglContextData& context, const ExportMapEntry& entry, const ExportConfig& parameters);
    ResolvedInput resolveMap(
        OglUtils::OglContextData& context, uint64_t mapUid, const MapID& mapId, const ExportConfig& parameters);
    // The render result of {map uid, map id, binding index}; null when none was rendered.
    RenderResultPtr renderResultFor(uint64_t mapUid, const MapID& mapId, int bindingIndex) const;
    // The stand-in of a document channel that was not rendered.
    ResolvedInput channelFallback(
        OglUtils::OglContextData& context, uint32_t channelType, const ExportConfig& parameters);

    // Why the last `resolveMap` fell back; empty when it did not.
    const QString& lastError() const { return lastError_; }
    const ExportTextureSet& textureSet() const { return textureSet_; }

private:
    struct Cached;
    ResolvedInput cache(const MapID& mapId, ResolvedInput input, std::shared_ptr<void> keepAlive);
    ResolvedInput keep(ResolvedInput input, std::shared_ptr<void> keepAlive);
    ResolvedInput resolveConverted(
        OglUtils::OglContextData& context, uint64_t mapUid, const MapID& mapId, const ExportConfig& parameters);
    SharedGlTexture generateView2D(const std::vector<RenderResultPtr>& results, const QList<BindingDesc>& bindings,
        const ExportConfig& parameters);

    MapsExportJob::Impl_* job_;
    const RenderedInputs& renderedInputs_;
    ExportTextureSet textureSet_;
    QMap<MapID, std::shared_ptr<Cached>> cache_;
    // Fallbacks and other uncached textures handed out, kept alive until the resolver goes.
    std::vector<std::shared_ptr<void>> handedOut_;
    QString lastError_;
};

} // namespace Qvx
