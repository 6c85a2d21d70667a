/*
 * Renders a single layer's channels to GL textures with a private engine and answers through a
 * signal. For each request renderLayer clones the layer into a long-lived document, insertLayer
 * rebuilds the stack around it, renderStack collects the textures and clearLayers empties the
 * stack again. Engine, document and stack are shared by all requests, so two must not overlap and
 * each has to replace what the last one left. Channels that cannot be rendered are answered with
 * transparent black.
 */
#include "previewengines/src/MaterialProcessor.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datapreview/src/DataPreviewUtils.h"
#include "datautils/src/ChannelTypeRange.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataHelpers.h"
#include "datautils/src/DocumentBuilders.h"
#include "engineintegration/src/EngineFrontEndBinding.h"
#include "engineintegration/src/SceneResources.h"
#include "log/src/LogManager.h"
#include "oglutils/src/OglTexture.h"
#include "oglutils/src/OpenGlManager.h"
#include "paintdata/src/DataDocument.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "previewengines/src/SamplerResources.h"
#include "renderer/src/ResourceCollisionMesh.h"
#include "resources/src/ResourceScene.h"

#include <QUrl>
#include <exception>

namespace Qvx {

namespace {

constexpr uint32_t kEveryChannel = 0xFFFFFFFu;
constexpr int kTransparentBlack = 3;

const LogChannel& samplerChannel()
{
    static const LogChannel name = QStringLiteral("ResourceSamplerService");
    return name;
}

// Result surfaces, source surfaces, video-memory surfaces, mesh buffers, RAM stamps, procedural on the fly.
PaintEngine::EngineBudgets processorBudgets()
{
    constexpr uint64_t kMiB = 1024u * 1024u;
    // The values follow the order given above: 64 MiB for result surfaces, 8 MiB for RAM stamps,
    // and 0 for procedurals on the fly.
    return { 64 * kMiB, 32 * kMiB, 32 * kMiB, 32 * kMiB, 8 * kMiB, 0 };
}

// The channel types of the first source of the layer's first action.
uint32_t firstSourceChannelTypes(const Object& layer)
{
    const Object actions = layer.getObject("actions");
    if (actions.arraySize("items") == 0)
        return 0;
    const Object action = actions.getObjectAt("items", 0);
    // Not every action has a "sources" member, so its presence is tested before its size. With a
    // result of 0 the stack gets no channels, and the request is answered with placeholders.
    if (!action.findMember("sources") || action.arraySize("sources") == 0)
        return 0;
    return action.getObjectAt("sources", 0).getPrimitive("channelTypes").uint32Value();
}

} // namespace

struct MaterialProcessor::Impl_
{
    PaintEngine::EngineBudgets budgets = processorBudgets();
    std::unique_ptr<IEngineFrontEnd> engine;
    Object stack;
    std::shared_ptr<DataContext> document;
    // The scene and its collision mesh are owned here; the engine is given bare pointers to them.
    Owner<ResourceScene> scene;
    Owner<ResourceCollisionMesh> collisionMesh;

    // The stack gets one channel per channel type of the layer's first source, formatted as the document's
    // channel of that type where it has one; the layer becomes its only layer; the texture set takes the size.
    void insertLayer(const Object& layer, const QSize& resolutionLog2, const Object& documentStack)
    {
        // The channels of the previous request are still here, as clearLayers removes layers only.
        stack.clearArray("channels");
        const QList<Object> documentChannels = documentStack.isValid() ? stackChannels(documentStack) : QList<Object>();
        for (const unsigned type : ChannelTypeRange(firstSourceChannelTypes(layer), kEveryChannel)) {
            Object channel = createChannel(stack, int(type));
            // A type for which no channel can be made is left out of the stack; renderLayer then
            // treats it as one the stack lacks.
            if (!channel.isValid())
                continue;
            for (const Object& documentChannel : documentChannels) {
                // The first document channel of the same type gives its format, so the render
                // matches the document. Without a match the format set by createChannel stays.
                if (uint32_t(documentChannel.as<PaintData::DataChannel>()->type) == type) {
                    channel.setPrimitive("format", documentChannel.getPrimitive("format"));
                    break;
                }
            }
            stack.appendObject("channels", channel);
        }
        Object layers = stack.getObject("stack");
        layers.clearArray("items");
        layers.appendObject("items", layer);
        // The stack's parent is the texture set. The size is stored as powers of two: 10 by 9
        // stands for 1024 by 512 pixels.
        stack.parent().setPrimitive(
            "resolutionLog2", Primitive(PaintData::Int2(resolutionLog2.width(), resolutionLog2.height())));
    }

    ResourceSamplerService_::ChannelsTextures renderStack(const QSize& resolutionLog2, uint32_t mask)
    {
        ResourceSamplerService_::ChannelsTextures textures;
        const Object root = document ? document->root() : Object();
        std::vector<PreviewChannelOutput> outputs
            = renderStackChannels(root, stack, mask & kEveryChannel, *engine, resolutionLog2);
        for (PreviewChannelOutput& output : outputs) {
            // The texture is taken out of its result, since the outputs go away when this function
            // returns.
            const OglUtils::OglTexture texture = output.result->takeTexture();
            // A result without a texture reads as the channel's absence.
            textures[int(output.channelType)] = texture.id != 0 ? OGLHelpers::SharedTexture::create(texture)
                                                                : OGLHelpers::defaultTexture(kTransparentBlack);
        }
        return textures;
    }

    void clearLayers()
    {
        // The test matters on the failure path, which comes here even when the stack was never
        // made.
        if (stack.isValid())
            stack.getObject("stack").clearArray("items");
    }
};

MaterialProcessor::MaterialProcessor(QThread* engineThread)
    : impl_(std::make_unique<Impl_>())
{
    // Comes before the scene is loaded, because the quad is read from a Qt resource URL.
    initSamplerResources();
    Impl_& d = *impl_;
    d.scene = ownScene(QStringLiteral("tavrel_renderer"), QUrl(QStringLiteral("qt:///quad.fbx")));
    // The collision mesh is built from the scene, so without a scene there is none.
    if (d.scene)
        d.collisionMesh = ownCollisionMesh(d.scene.get());
    d.engine = EngineFrontEndBinding::create(d.budgets, engineThread, "MaterialProcessor");
    SceneResources resources;
    resources.meshScene = d.scene.get();
    resources.collisionMesh = d.collisionMesh.get();
    if (d.engine)
        d.engine->setSceneResources(resources);
    // No size is given here; insertLayer sets the resolution anew for each request.
    d.document = createPreviewDocument(d.scene.get(), QSize(), &d.stack);
}

MaterialProcessor::~MaterialProcessor()
{
    Impl_& d = *impl_;
    d.collisionMesh = Owner<ResourceCollisionMesh>();
    d.scene = Owner<ResourceScene>();
    // The handle into the document is dropped before the document itself.
    d.stack = Object();
    d.document.reset();
    d.engine.reset();
}

Object MaterialProcessor::stack() const
{
    return impl_->stack;
}

void MaterialProcessor::renderLayer(MaterialKey materialKey, QVXUInt32 channelTypes,
    ResourceSamplerService_::ChannelsTextures computedChannels, DataContext* dataContext, QSize resolutionLog2,
    Object documentStack)
{
    Impl_& d = *impl_;
    // Takes ownership first, so the request's context is deleted on each way out, exceptions
    // included.
    std::unique_ptr<DataContext> request(dataContext);
    // Leaves out what the caller already holds: asked for 0x7 with 0x2 in hand, 0x5 remains.
    uint32_t toRender = channelTypes;
    for (auto it = computedChannels.cbegin(); it != computedChannels.cend(); ++it)
        toRender &= ~uint32_t(it.key());
    ResourceSamplerService_::ChannelsTextures textures;
    bool rendered = false;
    OpenGlManager::runInContext([&] {
        try {
            // Thrown inside the try on purpose: a missing engine or stack then takes the same path
            // as a failed render and still gets an answer.
            if (!d.engine || !d.stack.isValid())
                throw DataException("Null object access is invalid.");
            // The clone belongs to the processor's own document, which is why the request's
            // context can be freed before the render starts.
            const Object layer = request->root().clone(d.document.get());
            d.insertLayer(layer, resolutionLog2, documentStack);
            request.reset();
            // Splits the work by what the stack really has. With 0x5 to render and a stack of 0x1,
            // the engine provides 0x1 and the loop below fills 0x4 with transparent black.
            const uint32_t stackTypes = stackChannelTypes(d.stack);
            if (toRender & stackTypes)
                textures = d.renderStack(resolutionLog2, toRender);
            // Done right after the render, so the layer does not linger in the document until the
            // next request.
            d.clearLayers();
            for (const unsigned flag : ChannelTypeRange(toRender & ~stackTypes, kEveryChannel))
                textures[int(flag)] = OGLHelpers::defaultTexture(kTransparentBlack);
        } catch (const std::exception& exception) {
            // A failed render still answers, so that the callbacks waiting for it are called: what the caller
            // held, and the missing channels as transparent black.
            logError(samplerChannel(), QStringLiteral("Material render failed: %1").arg(exception.what()));
            d.clearLayers();
            // Drops what was gathered before the exception, so the missing channels are all
            // answered alike.
            textures.clear();
            for (const unsigned flag : ChannelTypeRange(toRender, kEveryChannel))
                textures[int(flag)] = OGLHelpers::defaultTexture(kTransparentBlack);
        }
        // Reached after success and after a caught failure alike; it stays false only when the
        // lambda was not run. The answer then holds just the textures the caller sent.
        rendered = true;
    });
    if (!rendered)
        logError(samplerChannel(), QStringLiteral("Material render without a GL context on the sampling thread"));
    auto result = std::make_unique<ResourceSamplerService_::ChannelsTextures>(textures);
    // The caller's textures are written last, so they win over a new one with the same key, and
    // they are returned even when their channel was not asked for.
    for (auto it = computedChannels.cbegin(); it != computedChannels.cend(); ++it)
        (*result)[it.key()] = it.value();
    // Ownership of the map leaves with the signal: nothing here deletes it afterwards.
    emit layerComputed(channelTypes, materialKey, result.release());
}

} // namespace Qvx
