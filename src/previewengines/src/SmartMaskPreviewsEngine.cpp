/*
 * Shows a smart mask as white over black: a black fill fills the stack and a white fill with the
 * mask applied lies on top, so the mask is what makes the difference visible. The document is
 * built anew for each request, while the renderer, with its mesh, shader and environment, is
 * prepared once and shared by the computations of this engine.
 */
#include "previewengines/src/SmartMaskPreviewsEngine.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datapreview/src/DataPreviewUtils.h"
#include "datapreview/src/IDataPreview.h"
#include "datapreview/src/MaterialRenderer.h"
#include "datapreview/src/MaterialStackComputation.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/MaterialPresenter.h"
#include "log/src/LogManager.h"
#include "oglutils/src/OpenGlManager.h"
#include "previewengines/src/ResourceVersionHash.h"
#include "previews/src/PreviewComputationHints.h"
#include "resources/src/ResourceLockGuard.h"
#include "shaders/src/ResourceShader.h"
#include "smartmask/src/SmartMask.h"

namespace Qvx::PreviewEngines {

namespace {

const LogChannel& channel()
{
    static const LogChannel name = QStringLiteral("Smart Mask Previews Engine");
    return name;
}

constexpr uint32_t kBaseColor = 1;
constexpr uint32_t kHeight = 2;
constexpr uint32_t kRoughness = 128;
constexpr uint32_t kMetallic = 0x2000;

} // namespace

struct SmartMaskPreviewsEngine::Impl_
{
    // Null until the first request that finds the preview service and its engine; computations get
    // a bare pointer to it.
    std::unique_ptr<MaterialRenderer> renderer;
    // Per engine: a second engine gets a renderer of its own.
    bool prepared = false;

    void prepare(IDataPreview& service)
    {
        if (prepared)
            return;
        // Set before the work, so an error in the tweaks below is logged once and not met again at
        // each request.
        prepared = true;
        renderer = std::make_unique<MaterialRenderer>();
        renderer->setEnvironmentMap(service.maskEnvironmentMap());
        renderer->setShader(service.defaultShader());
        renderer->setMesh(service.meshMaps(IDataPreview::PreviewShapeEdges));
        try {
            // The tweaks are edited as an object and take effect only when the whole set is handed
            // back after the loop.
            Object tweaks = renderer->shaderTweaks();
            const int32_t count = int32_t(tweaks.arraySize("tweaks"));
            for (int32_t i = 0; i < count; ++i) {
                Object tweak = tweaks.getObjectAt("tweaks", i);
                if (tweak.getByteArray("identifier") == "ao_intensity")
                    tweak.setPrimitive("value", Primitive(1.f));
            }
            renderer->setShaderTweaks(tweaks);
        } catch (const DataException& exception) {
            // The renderer stays prepared with the tweaks as they were.
            QVX_LOG_DATA_EXCEPTION(channel(), exception);
        }
    }
};

SmartMaskPreviewsEngine::SmartMaskPreviewsEngine()
    : impl_(std::make_unique<Impl_>())
{
}

SmartMaskPreviewsEngine::~SmartMaskPreviewsEngine()
{
    // The renderer is released with a GL context current where one is available. The plain reset
    // after it acts only if the context call did not run, and otherwise finds null.
    if (impl_->renderer)
        OpenGlManager::runInContext([this] { impl_->renderer.reset(); });
    impl_->renderer.reset();
}

MaterialRenderer* SmartMaskPreviewsEngine::renderer() const
{
    return impl_->renderer.get();
}

uint64_t SmartMaskPreviewsEngine::stateHash(AbstractResource* resource)
{
    return resourceVersionHash(resource);
}

IPreviewsComputation* SmartMaskPreviewsEngine::createComputation(
    AbstractResource* resource, const PreviewComputationHints& hints)
{
    auto* mask = qobject_cast<SmartMask*>(resource);
    IDataPreview* service = IDataPreview::instance();
    if (!mask || !service || !service->engine())
        return nullptr;
    impl_->prepare(*service);
    MaterialRenderer& renderer = *impl_->renderer;

    std::shared_ptr<DataContext> document;
    Object stack;
    // An error at any step is logged and the computation is still made, with the document and
    // stack as far as they got.
    try {
        document = createPreviewDocument(renderer.mesh(), hints.renderLevels(), &stack);
        if (!document)
            throw DataException("Null object access is invalid.");
        ChannelColors colours { { kHeight, PaintData::Float3(0.f, 0.f, 0.f) },
            { kRoughness, PaintData::Float3(1.f, 1.f, 1.f) }, { kMetallic, PaintData::Float3(1.f, 1.f, 1.f) } };
        copyStackChannels(stack, kPreviewChannels, Object());
        const Object material = MaterialPresenter::findMaterial(stack);
        // The mask is applied against this material, so it needs the mesh maps of the preview mesh
        // before that.
        setPreviewMeshMaps(material, renderer.meshMaps());
        Object layers = stack.getObject("stack");
        // The same colour table serves both fills. Only the base colour changes, from 0 to 1, so
        // height, roughness and metallic are equal in both layers.
        colours[kBaseColor] = PaintData::Float3(0.f, 0.f, 0.f);
        layers.appendObject("items", createFillLayer(*document, kPreviewChannels, colours));
        colours[kBaseColor] = PaintData::Float3(1.f, 1.f, 1.f);
        const Object masked = createFillLayer(*document, kPreviewChannels, colours);
        {
            // The lock covers only the reading of the mask; the rest works on the new document
            // alone.
            const ResourceLockGuard lock(ResourceLockGuard::Read, mask);
            DataModifier modifier;
            mask->apply(masked, &modifier, SmartMask::REPLACE, material);
        }
        // Appended after the black fill, and so above it.
        layers.appendObject("items", masked);
    } catch (const DataException& exception) {
        QVX_LOG_DATA_EXCEPTION(channel(), exception);
    }
    // The document is shared with the computation, but the renderer still belongs to this engine,
    // which must outlive any use of it.
    return new MaterialStackComputation(document, stack, &renderer, service->engine());
}

} // namespace Qvx::PreviewEngines
