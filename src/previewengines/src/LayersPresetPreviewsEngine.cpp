/*
 * Builds a throwaway document around a preset and hands it to a MaterialStackComputation to be
 * rendered. The preset is instantiated first, because the channels its sources paint decide which
 * channels the stack gets; a black fill then goes below it. The renderer is made on the first
 * request and passed to each computation as a bare pointer, so the engine has to outlive the
 * computations it returns.
 */
#include "previewengines/src/LayersPresetPreviewsEngine.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datapreview/src/DataPreviewUtils.h"
#include "datapreview/src/IDataPreview.h"
#include "datapreview/src/MaterialRenderer.h"
#include "datapreview/src/MaterialStackComputation.h"
#include "datapreview/src/VersionHash.h"
#include "datautils/src/ChannelTypeRange.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DocumentBuilders.h"
#include "log/src/LogManager.h"
#include "oglutils/src/OpenGlManager.h"
#include "paintdata/src/DataLayers.h"
#include "previewengines/src/LayerSourceChannelTypes.h"
#include "previews/src/PreviewComputationHints.h"
#include "resourcelayerspreset/src/ResourceLayersPreset.h"
#include "resources/src/ResourceLockGuard.h"
#include "shaders/src/ResourceShader.h"

namespace Qvx::PreviewEngines {

namespace {

constexpr uint32_t kEveryChannel = 0xFFFFFFFu;
constexpr uint32_t kBaseColor = 0x1;
constexpr uint32_t kDiffuse = 0x1000000;

const LogChannel& channel()
{
    static const LogChannel name = QStringLiteral("LayersPreset PreviewEngine");
    return name;
}

// The channels the layer's sources paint; the base colour alone when they paint none.
uint32_t presetChannels(const Object& layer)
{
    uint32_t mask = 0;
    if (layer.isValid()) {
        // Called for its check alone: an object that is no layer throws here, before its members
        // are read.
        layer.as<PaintData::DataLayerBase>();
        layerSourceChannelTypes(layer, mask);
    }
    // An empty mask would leave the stack with no channel at all to show.
    return mask != 0 ? mask : kBaseColor;
}

} // namespace

struct LayersPresetPreviewsEngine::Impl_
{
    // Each engine sets up a renderer of its own.
    std::unique_ptr<MaterialRenderer> renderer;

    // Environment and mesh are set before the shader, so they are in place even when the service
    // has no shader or its tweaks raise a data exception. That exception is logged and the
    // renderer stays in use; the set-up is not tried again.
    void setUp(IDataPreview& preview)
    {
        renderer = std::make_unique<MaterialRenderer>();
        renderer->setEnvironmentMap(preview.environmentMap());
        renderer->setMesh(preview.meshMaps(IDataPreview::PreviewShapeEdges));
        // Smart materials are shown with the shader's ambient occlusion at full strength.
        if (!preview.shader())
            return;
        try {
            renderer->setShader(preview.shader());
            Object parameters = renderer->shaderTweaks();
            for (std::size_t i = 0; i < parameters.arraySize("tweaks"); ++i) {
                Object tweak = parameters.getObjectAt("tweaks", int32_t(i));
                if (tweak.getPrimitive("identifier").stringValue() == "ao_intensity")
                    tweak.setPrimitive("value", Primitive(1.0f));
            }
            // The edited tweaks take effect through this call, made once the loop has gone over
            // them all.
            renderer->setShaderTweaks(parameters);
        } catch (const DataException& exception) {
            logCaughtDataException(channel(), __FILE__, __LINE__, exception);
        }
    }
};

LayersPresetPreviewsEngine::LayersPresetPreviewsEngine()
    : impl_(std::make_unique<Impl_>())
{
}

LayersPresetPreviewsEngine::~LayersPresetPreviewsEngine()
{
    // Releasing the renderer needs a GL context, hence the wrapper; an engine that never made one
    // skips it.
    if (impl_->renderer)
        OpenGlManager::runInContext([this] { impl_->renderer.reset(); });
}

uint64_t LayersPresetPreviewsEngine::stateHash(AbstractResource* resource)
{
    // A null resource hashes to 0.
    return resource ? versionHash(resource->version()) : 0;
}

IPreviewsComputation* LayersPresetPreviewsEngine::createComputation(
    AbstractResource* resource, const PreviewComputationHints& hints)
{
    IDataPreview* preview = IDataPreview::instance();
    auto* preset = qobject_cast<ResourceLayersPreset*>(resource);
    // No sphere to paint on (its file is missing): no computation, the default icon stays.
    if (!preview || !preview->engine() || !preset || preview->meshMaps(IDataPreview::PreviewShapeEdges).scene.isNull())
        return nullptr;
    Impl_& d = *impl_;
    // Runs once per engine. A later change of the service's environment, shader or mesh does not
    // reach a renderer already made.
    if (!d.renderer)
        d.setUp(*preview);

    // Held until the function returns, so the preset stays read-locked while it is instantiated.
    const ResourceLockGuard lock(ResourceLockGuard::Read, preset);
    Object stack;
    std::shared_ptr<DataContext> document = createPreviewDocument(d.renderer->mesh(), hints.renderLevels(), &stack);
    if (!document)
        return nullptr;
    // The copy is created inside the preview document, which lets it be appended to that
    // document's stack below.
    const Object layer = preset->instantiate(document.get());
    const uint32_t mask = presetChannels(layer);
    // One channel per bit set: a mask of 0x5 appends the channels 0x1 and 0x4.
    for (const unsigned bit : ChannelTypeRange(mask, kEveryChannel))
        stack.appendObject("channels", createChannel(stack, int(bit)));
    setPreviewMeshMaps(stack.parent(), d.renderer->meshMaps());
    // The fill covers the same mask as the channels just created. Base colour and diffuse are set
    // to black, which is what shows where the preset paints nothing.
    const Object fill = createFillLayer(*document, mask,
        { { kBaseColor, PaintData::Float3(0.f, 0.f, 0.f) }, { kDiffuse, PaintData::Float3(0.f, 0.f, 0.f) } });
    Object layers = stack.getObject("stack");
    // Items are stacked from the bottom up, so the fill has to be appended before the preset's
    // layer.
    layers.clearArray("items");
    layers.appendObject("items", fill);
    if (layer.isValid())
        layers.appendObject("items", layer);
    return new MaterialStackComputation(document, stack, d.renderer.get(), preview->engine());
}

} // namespace Qvx::PreviewEngines
