#pragma once

#include "engineintegration/src/IOnDemandRenderer.h"

#include <QPointer>

namespace Qvx {

class EngineIntegration;

// The render-service delegate's view of one engine integration: forwards every call, and the integration's
// status signal. An integration that is gone answers as one without an engine. Main thread only.
class EngineIntegrationRenderer : public IOnDemandRenderer
{
    Q_OBJECT

public:
    explicit EngineIntegrationRenderer(EngineIntegration* integration);

    bool hasEngine() const override;
    bool isComputing() const override;
    RenderResultPtr registerRenderOutput(const RenderDesc& desc) override;
    void renderOnDemand(std::function<void()> done) override;
    void renderTextureNow(
        TextureRecord& out, const MaterialRenderRequest& request, const OutputOptions& options) override;
    void setResultsCallback(ResultsCallback callback) override;
    void requestOutputs(const std::vector<RenderDesc>& descs) override;

private:
    QPointer<EngineIntegration> integration_;
};

} // namespace Qvx
