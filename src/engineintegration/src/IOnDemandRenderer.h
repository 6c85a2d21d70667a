#pragma once

#include "engineintegration/src/TextureRecord.h"
#include "renderservice/src/MaterialRenderRequest.h"
#include "renderservice/src/RenderDesc.h"
#include "renderservice/src/RenderResultWrapper.h"

#include <QObject>
#include <functional>
#include <vector>

namespace Qvx {

// What the render-service delegate asks of an engine integration: EngineIntegrationRenderer forwards to the
// real one. Main thread only. `engineStatusChanged` is emitted when a frame starts and when it ends; the
// `done` of `renderOnDemand` runs before the end-of-frame emission, with the main GL context current.
class IOnDemandRenderer : public QObject
{
    Q_OBJECT

public:
    using ResultsCallback = std::function<void(const std::vector<RenderDesc>&, const std::vector<RenderResultPtr>&)>;

    using QObject::QObject;
    ~IOnDemandRenderer() override = default;

    // Without an engine nothing is registered and no frame runs.
    virtual bool hasEngine() const = 0;
    virtual bool isComputing() const = 0;
    // Null when the engine registered nothing for the desc.
    virtual RenderResultPtr registerRenderOutput(const RenderDesc& desc) = 0;
    // Starts a frame; `done` is called once, at its end.
    virtual void renderOnDemand(std::function<void()> done) = 0;
    virtual void renderTextureNow(
        TextureRecord& out, const MaterialRenderRequest& request, const OutputOptions& options)
        = 0;
    virtual void setResultsCallback(ResultsCallback callback) = 0;
    virtual void requestOutputs(const std::vector<RenderDesc>& descs) = 0;

signals:
    void engineStatusChanged();
};

} // namespace Qvx
