/*
 * Answers sampling requests from a cache of weakly held textures, and renders what is missing
 * through the material processor. Both sample() overloads reduce their input to a key, a channel
 * mask and two functions, one telling the available channels and one building a fill layer, and
 * pass them to the shared request(). That either returns live textures or files the callback under
 * key and mask and queues one render. The result comes back to onLayerComputed(), which refreshes
 * the cache, runs the waiting callbacks and then drops its own references inside the GL context.
 */
#include "previewengines/src/ResourceSamplerService.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datapreview/src/DataPreviewUtils.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/ProceduralResourceRef.h"
#include "datautils/src/SourceBuilders.h"
#include "datautils/src/ToolPresenter.h"
#include "log/src/LogManager.h"
#include "oglutils/src/OpenGlManager.h"
#include "previewengines/src/MaterialProcessor.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceTavrel.h"
#include "tavrelair/src/GraphDesc.h"
#include "toolpreset/src/ResourcePreset.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QThread>
#include <QWeakPointer>
#include <mutex>

namespace Qvx {

namespace {

constexpr QVXUInt32 kAllBits = 0xFFFFFFFFu;
constexpr uint32_t kImageOutput = 5;
constexpr uint32_t kOpacity = 8;

const LogChannel& channel()
{
    static const LogChannel name = QStringLiteral("ResourceSamplerService");
    return name;
}

// Set by create() and cleared by destroy(); the other static entry points do nothing or return
// null while it is null.
ResourceSamplerService_* gInstance = nullptr;

struct CacheEntry
{
    // 0 until known.
    QVXUInt32 availableChannels = 0;
    // One weak pointer per channel bit. Entries whose texture has died stay here and are skipped
    // on lookup until a new render overwrites them.
    QHash<QVXUInt32, QWeakPointer<OGLHelpers::SharedTextureHandle>> textures;
};

using StoredCallback = std::function<void(const ResourceSamplerService_::SampleResult&)>;

void registerSamplerTypes()
{
    // Queued calls and string-based connections find argument types by their registered name, so
    // each spelling used in a signature needs its own entry, qualified or not. Without them a
    // queued render or its answer could not be delivered.
    static std::once_flag once;
    std::call_once(once, [] {
        registerValueTypes();
        qRegisterMetaType<DataContext*>("DataContext*");
        qRegisterMetaType<ResourceSamplerService_::ChannelsTextures>("ResourceSamplerService_::ChannelsTextures");
        qRegisterMetaType<ResourceSamplerService_::ChannelsTextures>("Qvx::ResourceSamplerService_::ChannelsTextures");
        qRegisterMetaType<const ResourceSamplerService_::ChannelsTextures*>(
            "const ResourceSamplerService_::ChannelsTextures*");
        qRegisterMetaType<MaterialKey>("MaterialKey");
        qRegisterMetaType<Object>("Object");
    });
}

// Runs `task` with the calling thread's GL context current, or plainly when it has none (nothing then holds
// GL objects that could be released here).
void inMainContext(const std::function<void()>& task)
{
    // Tells whether the context call really ran the task, so that the task runs once whichever way
    // is taken.
    bool ran = false;
    OpenGlManager::runInContext([&] {
        task();
        ran = true;
    });
    if (!ran)
        task();
}

// The first source of the preset's tool; null when it has none.
Object firstToolSource(const Object& tool)
{
    const ToolPresenter presenter(tool);
    const ObjectSlot::ObjectRange sources = presenter.sources();
    return sources.first != sources.second ? Object(*sources.first) : Object();
}

// A fill layer of `channelTypes` in `context` whose action paints with `sources` only.
Object fillLayerWith(DataContext& context, uint32_t channelTypes, const QList<Object>& sources)
{
    Object layer = createFillLayer(context, channelTypes, {});
    Object action = layer.getObject("actions").getObjectAt("items", 0);
    // The new action may come with sources of its own; they are removed so that only the given
    // ones paint.
    action.clearArray("sources");
    for (const Object& source : sources)
        action.appendObject("sources", source);
    return layer;
}

} // namespace

// Holds the processor, the cache and the callbacks still waiting. It is a QObject so that the
// processor's signal can be queued to its thread, which keeps the cache and the waiting lists on
// one thread.
class ResourceSamplerService_::Impl_ : public QObject
{
    Q_OBJECT

public:
    explicit Impl_(QThread* engineThread)
    {
        // Comes before the connection and the first queued call, since both rely on the registered
        // names.
        registerSamplerTypes();
        processor = new MaterialProcessor(engineThread);
        connect(processor,
            SIGNAL(layerComputed(QVXUInt32, MaterialKey, const ResourceSamplerService_::ChannelsTextures*)), this,
            SLOT(onLayerComputed(QVXUInt32, MaterialKey, const ResourceSamplerService_::ChannelsTextures*)));
    }

    ~Impl_() override
    {
        // The order matters. With the processor gone no new result can be emitted; the results
        // already posted are then delivered by hand with closing set, so that their maps are
        // freed; only after that are the callbacks and the cache dropped.
        releaseProcessor();
        // Renders delivered but not yet received free their maps without calling back.
        closing = true;
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        // A waiting callback may have captured the last reference to a texture, so the lists are
        // emptied with the context current.
        inMainContext([this] {
            pending.clear();
            cache.clear();
        });
    }

    // On its own thread while that thread runs, so that a render in progress ends first.
    void releaseProcessor()
    {
        // The member is cleared first, so a second call finds null and returns.
        MaterialProcessor* p = std::exchange(processor, nullptr);
        if (!p)
            return;
        const auto release = [p] {
            bool ran = false;
            OpenGlManager::runInContext([&] {
                delete p;
                ran = true;
            });
            if (!ran)
                delete p;
        };
        // A blocking call to the current thread would deadlock, and one to a stopped thread would
        // never be served, so in both cases the processor is deleted right here.
        QThread* thread = p->thread();
        if (thread && thread != QThread::currentThread() && thread->isRunning())
            QMetaObject::invokeMethod(p, release, Qt::BlockingQueuedConnection);
        else
            release();
    }

    // The request algorithm shared by resources and source objects.
    SampleResult request(const std::function<PreviewsKey()>& previewsKey, const QSize& resolutionLog2, QVXUInt32 mask,
        const std::function<QVXUInt32()>& available, const std::function<Object()>& buildLayer,
        const Object& documentStack, StoredCallback callback)
    {
        try {
            const MaterialKey key(previewsKey(), resolutionLog2);
            CacheEntry& entry = cache[key];
            // 0 doubles as "not known", so a material that reports no channels is asked again at
            // each request.
            if (entry.availableChannels == 0)
                entry.availableChannels = available();
            ChannelsTextures alive;
            QVXUInt32 live = 0;
            for (auto it = entry.textures.cbegin(); it != entry.textures.cend(); ++it) {
                const SharedTexture texture = it.value().toStrongRef();
                if (!texture)
                    continue;
                // Every living channel counts as live, but only the requested ones go into the
                // answer.
                live |= it.key();
                if (it.key() & mask)
                    alive.insert(int(it.key()), texture);
            }
            // Ready when no requested bit is missing: mask 3 with live 7 leaves 3 & ~7 = 0. A
            // request for all bits could never pass that test if the material has only channels
            // 0x83, so there it is enough that those are live. A mask of 0 is ready at once, with
            // an empty map.
            const bool ready = (mask & ~live) == 0
                || (mask == kAllBits && entry.availableChannels != 0 && (entry.availableChannels & ~live) == 0);
            if (ready)
                return alive;

            // Requests with the same key and the same mask share one render. The same key with
            // another mask gets a render of its own.
            QHash<QVXUInt32, QList<StoredCallback>>& forKey = pending[key];
            const bool queued = forKey.contains(mask);
            std::unique_ptr<DataContext> document;
            // Built before the callback is filed: if building raises a data error, no entry is
            // left waiting for a render that was never queued, and the next request tries again.
            // The clone has a context of its own, independent of the scratch one.
            if (!queued)
                document = buildLayer().cloneAsContext();
            // Registered before the render is queued: a processor still on this thread answers at once.
            forKey[mask].append(std::move(callback));
            if (!queued) {
                // Ownership goes to the processor with the call, and comes back only if the call
                // is refused.
                DataContext* context = document.release();
                // Runs directly while the processor lives on this thread and is queued once it has
                // been moved. The queued copy of the live textures holds strong references, so
                // they cannot die before the render starts.
                if (!QMetaObject::invokeMethod(processor, "renderLayer", Qt::AutoConnection, Q_ARG(MaterialKey, key),
                        Q_ARG(QVXUInt32, mask), Q_ARG(ResourceSamplerService_::ChannelsTextures, alive),
                        Q_ARG(DataContext*, context), Q_ARG(QSize, key.second), Q_ARG(Object, documentStack))) {
                    delete context;
                    logError(channel(), QStringLiteral("The material processor refused a render"));
                    // This request opened the list for the mask, so removing it drops no callback
                    // but its own.
                    forKey.remove(mask);
                    if (forKey.isEmpty())
                        pending.remove(key);
                }
            }
        } catch (const DataException& exception) {
            logCaughtDataException(channel(), __FILE__, __LINE__, exception);
        }
        // Nothing to hand out now: the callback is waiting for a render, or the failure has been
        // logged.
        return std::monostate();
    }

    MaterialProcessor* processor = nullptr;
    // Workspace in which layers are assembled; request() clones each finished layer into its own
    // document.
    DataContext scratchContext;
    QHash<MaterialKey, CacheEntry> cache;
    // Callbacks by material, then by the exact mask requested. A mask being present means that its
    // render is on the way.
    QHash<MaterialKey, QHash<QVXUInt32, QList<StoredCallback>>> pending;
    bool closing = false;

public slots:
    void onLayerComputed(QVXUInt32 channelTypes, const MaterialKey& materialKey,
        const ResourceSamplerService_::ChannelsTextures* channelsTextures)
    {
        // The signal carries a bare pointer whose ownership ends here, so it is wrapped before any
        // return.
        std::unique_ptr<const ChannelsTextures> delivered(channelsTextures);
        if (closing || !delivered) {
            inMainContext([&] { delivered.reset(); });
            return;
        }
        // The cache is refreshed before the callbacks run, so one that samples again can already
        // find these textures.
        CacheEntry& entry = cache[materialKey];
        for (auto it = delivered->cbegin(); it != delivered->cend(); ++it)
            entry.textures[QVXUInt32(it.key())] = it.value().toWeakRef();
        // Copied out of the table, because a callback may start another request and change the
        // table during the loop.
        const QList<StoredCallback> callbacks = pending.value(materialKey).value(channelTypes);
        for (const StoredCallback& callback : callbacks)
            callback(SampleResult(*delivered));
        // If no callback kept a texture, its last reference goes here, and destroying the stored
        // callbacks may release more, so both happen with the context current.
        inMainContext([&] {
            delivered.reset();
            auto forKey = pending.find(materialKey);
            if (forKey == pending.end())
                return;
            forKey->remove(channelTypes);
            if (forKey->isEmpty())
                pending.erase(forKey);
        });
    }
};

void ResourceSamplerService_::create(QThread* engineThread)
{
    if (!gInstance)
        gInstance = new ResourceSamplerService_(engineThread);
}

ResourceSamplerService_* ResourceSamplerService_::instance()
{
    return gInstance;
}

void ResourceSamplerService_::setSamplingThread(QThread* thread)
{
    // Qt lets an object be pushed to another thread only from the thread it lives on, so this
    // works while the processor is still on the caller's thread.
    if (gInstance && gInstance->impl_->processor && thread)
        gInstance->impl_->processor->moveToThread(thread);
}

void ResourceSamplerService_::destroy()
{
    // The pointer is cleared before the deletion starts, so instance() gives null while the
    // destructor runs.
    delete std::exchange(gInstance, nullptr);
}

ResourceSamplerService_::ResourceSamplerService_(QThread* engineThread)
    : impl_(std::make_unique<Impl_>(engineThread))
{
}

// Defined here because destroying the unique_ptr needs the complete Impl_.
ResourceSamplerService_::~ResourceSamplerService_() = default;

MaterialProcessor* ResourceSamplerService_::processor() const
{
    return impl_->processor;
}

ResourceSamplerService_::SampleResult ResourceSamplerService_::sampleImage(
    const AbstractResource* resource, const QSize& /*size*/)
{
    auto* image = qobject_cast<ResourceImage*>(const_cast<AbstractResource*>(resource));
    if (!image)
        return std::monostate();
    return OGLHelpers::resourceTexture(image, int(kAllBits), int(kAllBits));
}

ResourceSamplerService_::SampleResult ResourceSamplerService_::sample(
    const AbstractResource* resource, ResourceCallback callback, const QSize& resolutionLog2, QVXUInt32 channelTypes)
{
    auto* target = const_cast<AbstractResource*>(resource);
    auto* procedural = qobject_cast<ResourceTavrel*>(target);
    auto* preset = procedural ? nullptr : qobject_cast<ResourcePreset*>(target);
    if (!procedural && !preset)
        return std::monostate();
    Impl_& d = *impl_;
    // A resource released before its render is delivered is not called back for.
    const bool tracked = target->hasSelfReference();
    const WeakRef<AbstractResource> weak = tracked ? target->selfReference() : WeakRef<AbstractResource>();
    // Wraps the caller's callback with the arguments it was requested with, so request() can store
    // callbacks for resources and for objects in one list.
    StoredCallback stored = [callback, resource, resolutionLog2, weak, tracked](const SampleResult& result) {
        if (tracked && weak.isReleased())
            return;
        if (callback)
            callback(resource, resolutionLog2, result);
    };
    std::function<QVXUInt32()> available;
    std::function<Object()> buildLayer;
    if (procedural) {
        // This function and buildLayer run inside request(), before sample() returns, so capturing
        // the bare pointer and the local reference is enough. Each takes the read lock for itself.
        available = [procedural] {
            const ResourceLockGuard lock(ResourceLockGuard::Read, procedural);
            QVXUInt32 channels = 0;
            for (const TavrelAir::OutputDesc& output : procedural->graphDesc().outputs)
                if (uint32_t(output.type) == kImageOutput)
                    channels |= outputChannelType(output, Object());
            return channels;
        };
        buildLayer = [procedural, &d] {
            const ResourceLockGuard lock(ResourceLockGuard::Read, procedural);
            const std::unique_ptr<ProceduralResourceRef> ref = ProceduralResourceRef::create(procedural, Object());
            const Object source = createProceduralSource(d.scratchContext, *ref, 1);
            return fillLayerWith(d.scratchContext, kAllBits, { source });
        };
    } else {
        available = [preset] {
            const ResourceLockGuard lock(ResourceLockGuard::Read, preset);
            const Object source = firstToolSource(preset->data().getObject("preset"));
            // A tool without sources gives 0, so the channels stay unknown in the cache.
            return source.isValid() ? source.getPrimitive("channelTypes").uint32Value() : 0u;
        };
        buildLayer = [preset, &d] {
            const ResourceLockGuard lock(ResourceLockGuard::Read, preset);
            const Object tool = preset->data().getObject("preset").clone(&d.scratchContext);
            const ToolPresenter presenter(tool);
            QList<Object> sources;
            const ObjectSlot::ObjectRange range = presenter.sources();
            for (auto it = range.first; it != range.second; ++it)
                sources.append(Object(*it).clone(&d.scratchContext));
            return fillLayerWith(d.scratchContext, kAllBits, sources);
        };
    }
    // Resources have no document of their own, so a null stack is passed.
    return d.request([target] { return PreviewsKey::forResource(target); }, resolutionLog2, channelTypes, available,
        buildLayer, Object(), std::move(stored));
}

ResourceSamplerService_::SampleResult ResourceSamplerService_::sample(const Object& source, ObjectCallback callback,
    const QSize& resolutionLog2, const Object& documentStack, QVXUInt32 channelTypes)
{
    if (!source.isValid())
        return std::monostate();
    Impl_& d = *impl_;
    // Each request samples a copy of its own: the source may change before the render runs.
    const Object copy = source.clone();
    // When the copy can be restricted to opacity, that channel replaces whatever was requested.
    // The mask is then cut to the channels the source has: a request for all bits on a source with
    // 0x83 becomes 0x83, which the plain test in request() can satisfy.
    QVXUInt32 mask = restrictSourceChannelTypes(copy, kOpacity) ? kOpacity : channelTypes;
    mask &= source.getPrimitive("channelTypes").uint32Value();
    StoredCallback stored = [callback, source, resolutionLog2](const SampleResult& result) {
        if (callback)
            callback(source, resolutionLog2, result);
    };
    // Key, channels and layer are taken from the copy, while the callback gets the caller's own
    // source back.
    const auto available = [copy] { return QVXUInt32(copy.getPrimitive("channelTypes").uint32Value()); };
    const auto buildLayer = [copy, &d] {
        const uint32_t types = copy.getPrimitive("channelTypes").uint32Value();
        return fillLayerWith(d.scratchContext, types, { copy.clone(&d.scratchContext) });
    };
    return d.request([copy] { return PreviewsKey::forObject(copy); }, resolutionLog2, mask, available, buildLayer,
        documentStack, std::move(stored));
}

} // namespace Qvx

#include "ResourceSamplerService.moc"
