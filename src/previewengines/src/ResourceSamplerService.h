#pragma once

// The material sampling service: turns an image, a procedural material, a tool preset or a source object of the
// document into GPU textures, one per material channel, at a requested size. Images are answered at once; the
// others are rendered by the material processor on the sampling thread, and answered at once when every
// requested channel is still alive from an earlier render.
//
// Threads: every entry point runs on the main thread, which owns a GL context of the OpenGL manager (the last
// reference to a delivered texture is dropped inside it), so the cache and the pending callbacks need no lock.
// The processor is reached only by queued `renderLayer` calls and answers with its queued `layerComputed`
// signal. The cache holds weak references only: a texture lives as long as some caller holds it.
#include "data/src/DataContext.h"
#include "data/src/Object.h"
#include "previews/src/PreviewsKey.h"
#include "shaders/src/TextureCache.h"
#include "utils/src/NumericHelpers.h"
#include "utils/src/ValueTypes.h"

#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QSize>
#include <functional>
#include <memory>
#include <variant>

class QThread;

namespace Qvx {

class AbstractResource;
class MaterialProcessor;

// One sampled material at one size: its previews key and (log2 of the width, log2 of the height).
using MaterialKey = QPair<PreviewsKey, QSize>;

class ResourceSamplerService_ : public QObject
{
    Q_OBJECT

public:
    using SharedTexture = OGLHelpers::SharedTexture;
    // Channel type (one DataChannelType bit) to its texture.
    using ChannelsTextures = QMap<int, SharedTexture>;
    // 0: one texture, 1: channel textures, 2: nothing.
    using SampleResult = std::variant<SharedTexture, ChannelsTextures, std::monostate>;
    using ResourceCallback = std::function<void(const AbstractResource*, const QSize&, const SampleResult&)>;
    using ObjectCallback = std::function<void(const Object&, const QSize&, const SampleResult&)>;

    // The one instance; a second call does nothing. The processor's paint engine runs on `engineThread`.
    static void create(QThread* engineThread);
    // Null before creation and after destruction.
    static ResourceSamplerService_* instance();
    // Moves the processor (only it) to `thread`, which must have a GL context of the OpenGL manager.
    static void setSamplingThread(QThread* thread);
    // Waits for a render running on the sampling thread; callbacks still pending are destroyed uncalled.
    static void destroy();

    // The image's texture at full size (alternative 0); anything but an image gives nothing. Never renders.
    SampleResult sampleImage(const AbstractResource* resource, const QSize& size);
    // A procedural material or a tool preset: the live textures at once when every requested channel is alive,
    // else nothing now and one call of `callback` later, unless the resource is released before the render
    // is delivered. Other kinds give nothing and never call back.
    SampleResult sample(const AbstractResource* resource, ResourceCallback callback, const QSize& resolutionLog2,
        QVXUInt32 channelTypes);
    // A source object, rendered for `documentStack`'s channel formats. An invalid handle gives nothing and
    // never calls back; a source without "channelTypes" raises its data error.
    SampleResult sample(const Object& source, ObjectCallback callback, const QSize& resolutionLog2,
        const Object& documentStack, QVXUInt32 channelTypes);

    // The processor, for the start-up step that moves it and for tests.
    MaterialProcessor* processor() const;

private:
    explicit ResourceSamplerService_(QThread* engineThread);
    ~ResourceSamplerService_() override;

    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::DataContext*)
Q_DECLARE_METATYPE(Qvx::ResourceSamplerService_::ChannelsTextures)
Q_DECLARE_METATYPE(Qvx::MaterialKey)
