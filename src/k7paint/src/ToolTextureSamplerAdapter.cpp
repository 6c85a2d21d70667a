/*
 * Passes a tool texture request to ResourceSamplerService_ and translates its answer into a
 * ToolTexture. An answer can come at once as the return value, or later through the callback, and
 * both take the first texture of the sampled map. A failure ends as an empty texture, so the
 * caller can tell it from nullopt, which means that it should wait.
 */
#include "k7paint/src/ToolTextureSamplerAdapter.h"

#include "data/src/DataException.h"
#include "datautils/src/DataExceptionLog.h"
#include "log/src/LogManager.h"
#include "previewengines/src/ResourceSamplerService.h"
#include "previews/src/PreviewComputationHints.h"
#include "previews/src/PreviewsManager.h"

namespace Qvx {

namespace {

const LogChannel& channel()
{
    static const LogChannel name = QStringLiteral("ResourceSamplerService");
    return name;
}

// The first texture of the map, kept alive by the map's own reference.
ToolTexture firstTexture(const ResourceSamplerService_::ChannelsTextures& textures)
{
    if (textures.isEmpty() || !textures.first())
        return {};
    // ToolTexture gets a pointer into the shared object, so its deleter holds a reference and
    // merely drops it; the texture itself is freed with its last owner.
    ResourceSamplerService_::SharedTexture held = textures.first();
    return ToolTexture(&held->texture(), [held](const OglUtils::OglTexture*) mutable { held.reset(); });
}

} // namespace

std::optional<ToolTexture> ToolTextureSamplerAdapter::sample(
    const ToolTextureRequest& request, std::function<void(ToolTexture)> done)
{
    ResourceSamplerService_* service = ResourceSamplerService_::instance();
    // Without a service no callback could follow, hence the empty texture and not nullopt.
    if (!service)
        return ToolTexture();
    try {
        const ResourceSamplerService_::SampleResult result = service->sample(
            request.source,
            [done](const Object&, const QSize&, const ResourceSamplerService_::SampleResult& later) {
                if (done)
                    done(later.index() == 1 ? firstTexture(std::get<1>(later)) : ToolTexture());
            },
            QSize(request.log2Width, request.log2Height), request.stack, request.channelTypes);
        if (result.index() == 1)
            return firstTexture(std::get<1>(result));
        // An invalid source has nothing to render, so this answer is final; for a valid source the
        // same alternative falls through to nullopt.
        if (result.index() == 2 && !request.source.isValid())
            return ToolTexture();
        return std::nullopt;
    } catch (const DataException& exception) {
        // A source without channel types: nothing to sample, and nothing will come later.
        logCaughtDataException(channel(), __FILE__, __LINE__, exception);
        return ToolTexture();
    }
}

QSize ToolTextureSamplerAdapter::thumbnailSize() const
{
    if (PreviewsManager_* manager = PreviewsManager_::instance())
        return manager->hints().size;
    return QSize(128, 128);
}

} // namespace Qvx
