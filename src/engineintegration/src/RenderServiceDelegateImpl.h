#pragma once

// The private part of RenderServiceDelegate, a QObject for its status slot.
#include "engineintegration/src/EngineIntegrationRenderer.h"
#include "engineintegration/src/IOnDemandRenderer.h"
#include "renderservice/src/RenderCallbacks.h"

#include <QObject>
#include <boost/variant.hpp>
#include <deque>
#include <memory>

namespace Qvx::detail {

// Alternative 0 delivers surfaces, alternative 1 engine results.
using RenderCallback = boost::variant<SurfaceRenderCallback, TextureRenderCallback>;

struct PendingRenderRequest
{
    RenderDescList descs;
    RenderCallback callback;
};

class RenderServiceDelegateImpl : public QObject
{
    Q_OBJECT

public:
    void requestRender(const RenderDescList& descs, RenderCallback callback);
    void attach(IOnDemandRenderer* renderer);
    void detach();
    void release();
    // Submits the front request when the engine is idle and nothing is in flight.
    void serveFront();
    // Hands the kept real-time callback (or none) to the attached integration.
    void installRealtimeCallback();
    bool hasPending() const { return !queue.empty() || (inFlight && !currentDescs.empty()); }

    IOnDemandRenderer* engineIntegration = nullptr;
    std::deque<PendingRenderRequest> queue;
    RenderDescList currentDescs;
    RenderCallback currentCallback;
    RenderResultList currentResults;
    // A request is in flight, also one with an empty desc list.
    bool inFlight = false;
    TextureRenderCallback realtimeCallback;
    std::unique_ptr<EngineIntegrationRenderer> ownedRenderer;
    QMetaObject::Connection statusConnection;

public slots:
    void engineStatusChanged();

private:
    void submit(const RenderDescList& descs, RenderCallback callback);
    void onRenderFinished();
};

} // namespace Qvx::detail
