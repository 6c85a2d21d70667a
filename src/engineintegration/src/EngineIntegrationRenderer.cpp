/*
 * Passes on-demand render calls to one integration through a QPointer, which turns null when that
 * object is destroyed; each method tests it first, so a late call does nothing or returns an empty
 * answer.
 */
#include "engineintegration/src/EngineIntegrationRenderer.h"

#include "engineintegration/src/EngineIntegration.h"

namespace Qvx {

EngineIntegrationRenderer::EngineIntegrationRenderer(EngineIntegration* integration)
    : integration_(integration)
{
    // Signal to signal: a status change is re-emitted as this object's own, and Qt drops the link
    // when either object dies.
    if (integration)
        connect(integration, &EngineIntegration::engineStatusChanged, this, &IOnDemandRenderer::engineStatusChanged);
}

bool EngineIntegrationRenderer::hasEngine() const
{
    return integration_ && integration_->engine();
}

bool EngineIntegrationRenderer::isComputing() const
{
    return integration_ && integration_->isEngineBusy();
}

RenderResultPtr EngineIntegrationRenderer::registerRenderOutput(const RenderDesc& desc)
{
    return integration_ ? integration_->registerOutputForRender(desc.request(), desc.renderOptions) : RenderResultPtr();
}

void EngineIntegrationRenderer::renderOnDemand(std::function<void()> done)
{
    // Without an integration `done` is discarded uncalled.
    if (integration_)
        integration_->renderOnDemand(std::move(done));
}

void EngineIntegrationRenderer::renderTextureNow(
    TextureRecord& out, const MaterialRenderRequest& request, const OutputOptions& options)
{
    if (integration_) {
        integration_->renderTextureNow(out, request, options);
        return;
    }
    // Overwrites what the caller passed in, so an old texture can't be mistaken for this request's
    // result.
    out = TextureRecord();
    out.ownsTexture = true;
}

void EngineIntegrationRenderer::setResultsCallback(ResultsCallback callback)
{
    if (integration_)
        integration_->setResultsCallback(std::move(callback));
}

void EngineIntegrationRenderer::requestOutputs(const std::vector<RenderDesc>& descs)
{
    if (integration_)
        integration_->requestOutputs(descs);
}

} // namespace Qvx
