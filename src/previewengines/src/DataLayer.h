#pragma once

// The previews of layers, effect stacks and instance layers ("DataStackActions", "DataStackLayers",
// "DataLayerInstance"). It renders nothing: the layer preview service pushes rendered thumbnails, the engine
// keeps the newest per object and slot, and its computation scales them on the "Preview Thread" (a channel's
// over the checkerboard at exactly the preview size, the whole layer's fitted with its aspect kept) and serves
// them under the channel type's decimal text and "__DEFAULT_PREVIEW__". It also carries the channel type the
// layer stack panel shows.
//
// Threads: setPreview, the hash and the channel type on the main thread; the computation on the preview thread.
// The images are guarded by one read/write lock, held only to copy them: scaling happens outside it.
#include "previewengines/src/LayerPreviewSlot.h"
#include "previews/src/ObjectPreviewsEngine.h"

#include <QImage>
#include <QObject>
#include <memory>

namespace Qvx::PreviewEngines {

class DataLayer : public QObject, public ObjectPreviewsEngine
{
    Q_OBJECT

public:
    // The engine, made and registered with the previews manager for the three classes on the first call. The
    // manager owns it from then on; without a manager it lives to the end of the process.
    static DataLayer* instance();
    ~DataLayer() override;

    int currentChannelType() const;
    // Emits currentChannelTypeChanged when the value differs.
    void setCurrentChannelType(int channelType);

    // The newest raw image of the slot for the object (replacing an older one not yet computed); asks the
    // manager for the object's previews so that a computation follows. A null object does nothing.
    void setPreview(const Object& object, const LayerPreviewSlot& slot, const QImage& image);

    // The wrapping sum of the cache keys of every image the object has, stored or pushed: each push changes it.
    uint64_t stateHash(const Object& object) override;
    // Never null.
    IPreviewsComputation* createComputation(const Object& object, const PreviewComputationHints& hints) override;

    // The images by object and slot, shared with the computations.
    struct State;

signals:
    void currentChannelTypeChanged();

private:
    DataLayer();

    std::shared_ptr<State> state_;
    int currentChannelType_ = 0;
};

} // namespace Qvx::PreviewEngines
