/*
 * Keeps the thumbnails of the edited stack's layers and masks current. An update walks the stack,
 * compares the objects found with a map of entries keyed by uid, and asks the render service only
 * for those that are new, dirty or affected by a channel change. Results come back through
 * deliver, which reads the texture into an image and hands it to the thumbnail store. Updates are
 * set off by the integration's change signal, a new edited stack or a new channel type, and a
 * pause folds them into one.
 */
#include "painteditor/src/LayerPreviewService.h"

#include "data/src/Object.h"
#include "datautils/src/LayerPresenter.h"
#include "image/src/PixelConversion.h"
#include "image/src/Surface.h"
#include "k7applicationstate/src/K7AppState.h"
#include "log/src/LogManager.h"
#include "oglutils/src/ImageSurfaceGL.h"
#include "oglutils/src/OglTexture.h"
#include "painteditor/src/LayerThumbnails.h"
#include "previews/src/PreviewsManager.h"
#include "renderservice/src/LayerPreviewVisitor.h"
#include "renderservice/src/RenderResultWrapper.h"
#include "renderservice/src/RenderService.h"

#include <QMap>
#include <cstring>
#include <exception>
#include <functional>

namespace Qvx {

namespace {

const LogChannel& channel()
{
    static const LogChannel name = QStringLiteral("LayerPreviewService");
    return name;
}

LayerThumbnails*& installedThumbnails()
{
    static LayerThumbnails* thumbnails = nullptr;
    return thumbnails;
}

// Gives the exponent of the smallest power of two that holds the side: 128 gives 7, and 100 finds
// bit 6, sees that 64 is not 100 and answers 7. Setting the lowest bit lets a side of 0 pass
// through the loop too, giving 1.
int32_t exponentFor(int side)
{
    const uint32_t d = uint32_t(side) | 1u;
    int32_t e = 0;
    while ((d >> (e + 1)) != 0)
        ++e;
    return (uint32_t(1) << e) == uint32_t(side) ? e : e + 1;
}

// Receives the integration's change announcement, a signal known by its name only.
class ChangesRelay : public QObject
{
    Q_OBJECT

public:
    explicit ChangesRelay(std::function<void()> changed)
        : changed_(std::move(changed))
    {
    }

public slots:
    void onChangesAvailable_() { changed_(); }

private:
    std::function<void()> changed_;
};

// An entry without a result stands for a request still under way; once delivered, the kept result
// tells later walks through its dirty flag whether to ask again.
struct PreviewEntry
{
    bool rendered = false;
    Object object;
    ThumbnailKey key;
    RenderResultPtr result;
    // The walk that last met the object.
    uint64_t seen = 0;
};

// The read-back texture as an 8-bit image of `size`; a texture of another size (a thumbnail size that is no
// power of two) is scaled to it, so the thumbnail shows the whole layer.
QImage toImage(const Image::Surface& source, const QSize& size)
{
    const QSize textureSize(source.descriptor().width, source.descriptor().height);
    QImage image(textureSize, QImage::Format_ARGB32);
    Image::SurfaceDescriptor descriptor(textureSize, Image::BGRA8);
    // QImage pads its rows to its own stride, so the wrapped surface must use that pitch for the
    // conversion to write straight into the image's memory.
    descriptor.pitch = image.bytesPerLine();
    descriptor.flags = 1;
    Image::Surface target = Image::Surface::wrap(image.bits(), descriptor);
    if (!Image::convertPixels(source, target))
        image.fill(Qt::transparent);
    if (textureSize == size)
        return image;
    // Smooth scaling works premultiplied; the store keeps straight ARGB32.
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

LayerThumbnails::~LayerThumbnails()
{
    // Only the installed store clears the slot, so destroying another one leaves the current
    // instance in place.
    if (installedThumbnails() == this)
        installedThumbnails() = nullptr;
}

QSize LayerThumbnails::previewSize() const
{
    const PreviewsManager_* previews = PreviewsManager_::instance();
    const QSize size = previews ? previews->hints().size : QSize();
    return size.isValid() ? size : QSize(0, 0);
}

LayerThumbnails* LayerThumbnails::instance()
{
    return installedThumbnails();
}

void LayerThumbnails::setInstance(LayerThumbnails* thumbnails)
{
    installedThumbnails() = thumbnails;
}

class LayerPreviewService::Impl_ : public QObject
{
public:
    Impl_(QObject* source, LayerThumbnails* store)
        : integration(source)
        , thumbnails(store)
    {
    }

    QMap<uint64_t, PreviewEntry> previews;
    QObject* integration;
    bool channelUpToDate = true;
    LayerThumbnails* thumbnails;
    uint64_t generation = 0;
    // While a stroke is painted the thumbnails wait: each request for the engine's results would take the
    // engine from the stroke. The changes meanwhile make one update when it ends.
    bool paused = false;
    bool pending = false;
    int walks = 0;

    std::set<Object> collect(const Object& stack) const
    {
        LayerPreviewVisitor visitor;
        try {
            stack.getObject("stack").accept(visitor);
        } catch (const std::exception& exception) {
            // A failed visit is only logged; the objects met before the failure are still
            // returned, and update drops the entries of those not reached.
            logDebugError(channel()) << __FILE__ << __LINE__ << exception.what();
        }
        return visitor.collected();
    }

    void update()
    {
        if (paused) {
            pending = true;
            return;
        }
        pending = false;
        ++walks;
        const Object stack = K7AppState::instance()->editedStack();
        // Leaving here keeps the old entries and the channel flag as they are, so a pending
        // channel change still takes effect on the next full walk.
        if (stack.isNull() || !thumbnails)
            return;
        const std::set<Object> collected = collect(stack);
        const std::array<int32_t, 2> exponents = sizeExponents(thumbnails->previewSize());

        // Entries seen in this walk keep this generation; the others' objects left the stack.
        ++generation;
        const char* const instanceClass = "DataLayerInstance";
        RenderDescList requests;
        for (const Object& object : collected) {
            const uint64_t uid = object.uid();
            const auto found = previews.find(uid);
            if (found != previews.end()) {
                found->seen = generation;
                // Unless the channel changed (masks keep theirs), only a result marked dirty asks again; a
                // request still pending asks nothing.
                const bool force = !channelUpToDate && found->key.kind != 2;
                const RenderResultPtr& result = found->result;
                // Without force, an entry is asked again only if its delivered result exists and
                // is dirty; a missing result means the earlier request is still awaited.
                if (!force && (!result || !result->result() || !result->result()->isDirty()))
                    continue;
            }
            int32_t channelType = 0;
            // The defaults describe a mask: kind 2 and channel 0, independent of the current
            // channel. The branches below replace them for instances and for other content, which
            // use kind 1 with the current channel type.
            ThumbnailKey key { 2, 0 };
            int32_t output = 0;
            if (object.typeName() == instanceClass) {
                output = 2;
                channelType = thumbnails->currentChannelType();
                key = { 1, channelType };
            } else if (!isMask(object)) {
                channelType = thumbnails->currentChannelType();
                key = { 1, channelType };
            }
            RenderDesc desc;
            desc.uid = uid;
            desc.resolutionLog2 = exponents;
            desc.channel = channelType;
            desc.output = output;
            desc.renderOptions.kind = 1;
            desc.renderOptions.option0 = 0;
            desc.renderOptions.option1 = 0;
            desc.renderOptions.option2 = 0;
            requests.push_back(desc);
            // Overwrites an existing entry and so drops its old result, which marks the object as
            // pending and stops the next walk from requesting it twice. Entries are in place
            // before the request goes out, so even a result delivered during that call finds its
            // own.
            previews.insert(uid, PreviewEntry { false, object, key, {}, generation });
        }
        // Removes entries this walk did not meet; a result arriving later for such an object finds
        // no entry and is ignored.
        for (auto it = previews.begin(); it != previews.end();)
            it = it->seen == generation ? std::next(it) : previews.erase(it);
        // Cleared only after the loop, since each non-mask entry has to see the channel change to
        // be requested again.
        channelUpToDate = true;
        if (!requests.empty())
            RenderService::instance().requestRealtimeRender(requests);
    }

    // The object is the action stack of its parent layer's mask.
    static bool isMask(const Object& object)
    {
        const LayerPresenter layer(object.parent());
        if (!layer.isValid())
            return false;
        const ObjectSlot mask = layer.maskActionsSlot();
        return mask.isValid() && mask.object() == object;
    }

    void deliver(const RenderDescList& requests, const RenderResultList& results)
    {
        if (!thumbnails)
            return;
        const QSize size = thumbnails->previewSize();
        // Requests and results are paired by index, so a shorter list limits how many pairs are
        // read.
        const size_t count = std::min(requests.size(), results.size());
        for (size_t i = 0; i < count; ++i) {
            const RenderResultPtr& result = results[i];
            if (!result)
                continue;
            const auto found = previews.find(requests[i].uid);
            if (found == previews.end() || !result->isComplete())
                continue;
            const OglUtils::OglTexture texture = result->texture();
            Image::Surface surface;
            if (texture.id == 0 || !Image::surfaceFromGLTexture(texture, surface))
                continue;
            const QImage image = toImage(surface, size);
            // The result is kept only after the texture was read back, so an incomplete or
            // unreadable one leaves the entry waiting for a later delivery.
            found->result = result;
            found->rendered = true;
            thumbnails->setPreview(found->object, found->key, image);
        }
    }
};

LayerPreviewService::LayerPreviewService(QObject* integration, LayerThumbnails* thumbnails)
    : impl_(std::make_unique<Impl_>(integration, thumbnails ? thumbnails : LayerThumbnails::instance()))
{
    Impl_* d = impl_.get();
    if (d->thumbnails)
        QObject::connect(d->thumbnails, &LayerThumbnails::currentChannelTypeChanged, d, [d] {
            // Recorded before the update, so a channel change during a pause is remembered and
            // still forces new requests when the pause ends.
            d->channelUpToDate = false;
            d->update();
        });
    if (integration) {
        auto* relay = new ChangesRelay([d] { d->update(); });
        relay->setParent(d);
        // The string-based connection works on a plain QObject, without needing the type that
        // declares the signal. The relay is a child of the implementation object, so it and its
        // connection end together with it.
        QObject::connect(integration, SIGNAL(newChangesAvailable()), relay, SLOT(onChangesAvailable_()));
    }
    QObject::connect(K7AppState::instance(), &K7AppState::editedStackChanged, d, [d](const Object&) { d->update(); });
    // The callback captures a raw pointer and, unlike the signal connections, is not undone when
    // the implementation object dies; the destructor therefore has to reset it. It is installed
    // before the first update so that the first results have a receiver.
    RenderService::instance().setRealtimeCallback(
        [d](const RenderDescList& requests, const RenderResultList& results) { d->deliver(requests, results); });
    d->update();
}

LayerPreviewService::~LayerPreviewService()
{
    RenderService::instance().setRealtimeCallback(TextureRenderCallback());
}

void LayerPreviewService::updatePreviews()
{
    impl_->update();
}

void LayerPreviewService::setPaused(bool paused)
{
    if (paused == impl_->paused)
        return;
    // Changed before the update, which would otherwise see the pause and merely mark itself
    // pending again. Three changes during a pause thus lead to one walk here, and none to no walk.
    impl_->paused = paused;
    if (!paused && impl_->pending)
        impl_->update();
}

bool LayerPreviewService::isPaused() const
{
    return impl_->paused;
}

int LayerPreviewService::updateCount() const
{
    // Counts updates that were not held back by a pause, including those that ended early for want
    // of a stack or a store.
    return impl_->walks;
}

void LayerPreviewService::onRenderResults(const RenderDescList& requests, const RenderResultList& results)
{
    impl_->deliver(requests, results);
}

std::array<int32_t, 2> LayerPreviewService::sizeExponents(const QSize& size)
{
    return { { exponentFor(size.width()), exponentFor(size.height()) } };
}

int LayerPreviewService::entryCount() const
{
    return impl_->previews.size();
}

} // namespace Qvx

#include "LayerPreviewService.moc"
