#pragma once

// The offscreen renderer behind the material sampling service: a paint engine of its own ("MaterialProcessor")
// and a preview document with one texture set on the built-in quad, whose stack receives the one layer of each
// request. It renders the requested channels the caller does not hold yet and hands the textures over.
//
// Threads: made on the main thread, then moved to the "Material Sampling Thread"; `renderLayer` runs there, one
// request at a time in queue order, inside that thread's own GL context, and blocks on the engine, which runs
// on the engine thread given at construction. `layerComputed` is emitted from the sampling thread. Delete it on
// its own thread (or once that thread has stopped), never while a render runs.
#include "data/src/Object.h"
#include "previewengines/src/ResourceSamplerService.h"
#include "utils/src/ValueTypes.h"

#include <QObject>
#include <QSize>
#include <memory>

class QThread;

namespace Qvx {

class DataContext;

class MaterialProcessor : public QObject
{
    Q_OBJECT

public:
    explicit MaterialProcessor(QThread* engineThread);
    ~MaterialProcessor() override;

    // The preview stack, between two requests (tests read its channels and layers).
    Object stack() const;

signals:
    // `channelsTextures` is the receiver's.
    void layerComputed(QVXUInt32 channelTypes, const MaterialKey& materialKey,
        const ResourceSamplerService_::ChannelsTextures* channelsTextures);

public slots:
    // Takes `dataContext`, whose root is the layer to render.
    void renderLayer(MaterialKey materialKey, QVXUInt32 channelTypes,
        ResourceSamplerService_::ChannelsTextures computedChannels, DataContext* dataContext, QSize resolutionLog2,
        Object documentStack);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
