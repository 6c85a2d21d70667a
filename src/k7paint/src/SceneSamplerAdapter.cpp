/*
 * Forwards sampling requests to the service, looked up afresh on each call, and unpacks its
 * variant result: alternative 0 is a single texture, alternative 1 a set of channel textures. A
 * missing service or an unsuitable resource gives an empty answer.
 */
#include "k7paint/src/SceneSamplerAdapter.h"

#include "previewengines/src/ResourceSamplerService.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceImage.h"

namespace Qvx {

OGLHelpers::SharedTexture SceneSamplerAdapter::imageTexture(ResourceImage* image)
{
    ResourceSamplerService_* service = ResourceSamplerService_::instance();
    if (!service || !image)
        return {};
    const ResourceSamplerService_::SampleResult result = service->sampleImage(image, QSize());
    return result.index() == 0 ? std::get<0>(result) : OGLHelpers::SharedTexture();
}

std::optional<IResourceSamplerService::ChannelTextures> SceneSamplerAdapter::materialTextures(
    QObject* resource, Completion completion, const QSize& sizeLog2, int channel)
{
    ResourceSamplerService_* service = ResourceSamplerService_::instance();
    auto* target = qobject_cast<AbstractResource*>(resource);
    if (!service || !target)
        return std::nullopt;
    const ResourceSamplerService_::SampleResult result = service->sample(
        target,
        [completion](const AbstractResource*, const QSize&, const ResourceSamplerService_::SampleResult& later) {
            // The completion is captured by copy because this callback can run after the call has
            // returned. Results of another kind are dropped.
            if (completion && later.index() == 1)
                completion(std::get<1>(later));
        },
        sizeLog2, QVXUInt32(channel));
    if (result.index() == 1)
        return std::get<1>(result);
    // No textures at once: they may still come later through the completion.
    return std::nullopt;
}

} // namespace Qvx
