/*
 * Turns pushed thumbnails into previews in two steps. A push files the raw image as pending and
 * asks the manager for previews; a computation then takes the object's pending images, scales
 * them, merges them into the stored ones and returns the stored set. Both maps sit in a state
 * block that the engine and its computations hold through shared pointers, so a computation can
 * still finish after the engine is gone.
 */
#include "previewengines/src/DataLayer.h"

#include "data/src/Object.h"
#include "datautils/src/PreviewsUtils.h"
#include "k7widgets/src/ImageHelpers.h"
#include "previews/src/IPreviewsComputation.h"
#include "previews/src/PreviewComputationHints.h"
#include "previews/src/PreviewsManager.h"

#include <QReadWriteLock>
#include <atomic>
#include <map>

namespace Qvx::PreviewEngines {

using SlotImages = std::map<LayerPreviewSlot, QImage>;

// An image waits in pending as it was pushed and moves to stored once scaled. Both maps are keyed
// by object uid, then by slot.
struct DataLayer::State
{
    QReadWriteLock lock;
    std::map<uint64_t, SlotImages> stored;
    std::map<uint64_t, SlotImages> pending;
};

namespace {

// Does not own the engine; the destructor clears it.
std::atomic<DataLayer*> g_engine { nullptr };
// Keeps an engine made while no manager exists.
std::unique_ptr<DataLayer>& unmanaged()
{
    static std::unique_ptr<DataLayer> engine;
    return engine;
}

class DataLayerComputation : public IPreviewsComputation
{
public:
    DataLayerComputation(std::shared_ptr<DataLayer::State> state, uint64_t uid)
        : state_(std::move(state))
        , uid_(uid)
    {
    }

    QMap<QString, QImage> compute(const PreviewComputationHints& hints) override;

private:
    std::shared_ptr<DataLayer::State> state_;
    uint64_t uid_;
};

QMap<QString, QImage> DataLayerComputation::compute(const PreviewComputationHints& hints)
{
    SlotImages taken;
    {
        QWriteLocker locker(&state_->lock);
        const auto found = state_->pending.find(uid_);
        if (found != state_->pending.end()) {
            // Moved out and erased under one lock, so each pushed image is scaled once. A later
            // computation finds nothing pending and serves the stored images.
            taken = std::move(found->second);
            state_->pending.erase(found);
        }
    }
    SlotImages scaled;
    for (const auto& [slot, image] : taken) {
        // A null image is dropped, and what the slot had stored before stays.
        if (image.isNull())
            continue;
        if (slot.kind == LayerPreviewSlot::Channel) {
            scaled[slot]
                = flattenOnCheckerboard(image.scaled(hints.size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        } else if (slot.kind == LayerPreviewSlot::WholeLayer) {
            // The whole layer is stored under the Default slot, where the fallback below looks for
            // it.
            scaled[LayerPreviewSlot { LayerPreviewSlot::Default, 0 }]
                = image.scaled(hints.size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
    }
    SlotImages all;
    {
        QWriteLocker locker(&state_->lock);
        SlotImages& stored = state_->stored[uid_];
        for (auto& [slot, image] : scaled)
            stored[slot] = std::move(image);
        // Indexing creates the slot if it is missing, so an object whose whole layer never arrived
        // still gets a main preview, the plain checkerboard.
        QImage& fallback = stored[LayerPreviewSlot { LayerPreviewSlot::Default, 0 }];
        if (fallback.isNull())
            fallback = transparencyCheckerboard();
        all = stored;
    }
    QMap<QString, QImage> previews;
    for (const auto& [slot, image] : all) {
        if (slot.kind == LayerPreviewSlot::Channel)
            previews.insert(QString::number(slot.channelType), image);
        else if (slot.kind == LayerPreviewSlot::Default)
            previews.insert(kDefaultPreviewKey, image);
    }
    return previews;
}

} // namespace

DataLayer::DataLayer()
    : state_(std::make_shared<State>())
{
}

DataLayer::~DataLayer()
{
    DataLayer* self = this;
    // Clears the pointer only if it still names this engine; a different one published since is
    // left alone.
    g_engine.compare_exchange_strong(self, nullptr);
}

DataLayer* DataLayer::instance()
{
    if (DataLayer* engine = g_engine.load())
        return engine;
    auto made = std::unique_ptr<DataLayer>(new DataLayer());
    DataLayer* engine = made.get();
    g_engine.store(engine);
    if (PreviewsManager_* manager = PreviewsManager_::instance()) {
        // Ownership is given up before registering, as the same pointer goes to the manager under
        // three class names.
        made.release();
        for (const char* name : { "DataStackActions", "DataStackLayers", "DataLayerInstance" })
            manager->registerObjectEngine(QString::fromLatin1(name), engine);
    } else {
        unmanaged() = std::move(made);
    }
    return engine;
}

int DataLayer::currentChannelType() const
{
    return currentChannelType_;
}

void DataLayer::setCurrentChannelType(int channelType)
{
    if (channelType == currentChannelType_)
        return;
    currentChannelType_ = channelType;
    emit currentChannelTypeChanged();
}

void DataLayer::setPreview(const Object& object, const LayerPreviewSlot& slot, const QImage& image)
{
    if (object.isNull())
        return;
    {
        QWriteLocker locker(&state_->lock);
        // Two pushes to one slot before a computation leave only the second.
        state_->pending[object.uid()][slot] = image;
    }
    // Called after the lock is released: stateHash takes the same lock, which is not recursive, so
    // a manager asking for the hash from here would otherwise block.
    if (PreviewsManager_* manager = PreviewsManager_::instance())
        manager->previews(object);
}

// An object without images hashes to 0. Being a sum, the result does not depend on the order of
// the slots.
uint64_t DataLayer::stateHash(const Object& object)
{
    const uint64_t uid = object.uid();
    uint64_t sum = 0;
    QReadLocker locker(&state_->lock);
    for (const auto* images : { &state_->stored, &state_->pending }) {
        const auto found = images->find(uid);
        if (found == images->end())
            continue;
        for (const auto& entry : found->second)
            sum += uint64_t(entry.second.cacheKey());
    }
    return sum;
}

IPreviewsComputation* DataLayer::createComputation(const Object& object, const PreviewComputationHints&)
{
    return new DataLayerComputation(state_, object.uid());
}

} // namespace Qvx::PreviewEngines
