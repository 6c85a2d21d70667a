/*
 * Turns a tool preset into a computation that paints its preview. The resource overload locks the
 * preset and forwards its root to the object overload, which sets up the shared renderers on first
 * use and then picks the sphere or the stroke by the preset's "type". Either way a small document
 * is built around the chosen renderer's mesh and handed over with a plain pointer to that
 * renderer. The engine keeps ownership of both renderers, so it has to outlive the computations it
 * made.
 */
#include "previewengines/src/ToolPresetPreviewsEngine.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datapreset/src/DataPreset.h"
#include "datapreview/src/BrushRenderer.h"
#include "datapreview/src/DataPreviewUtils.h"
#include "datapreview/src/IDataPreview.h"
#include "datapreview/src/MaterialRenderer.h"
#include "datapreview/src/MaterialStackComputation.h"
#include "datapreview/src/VersionHash.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/ToolPresenter.h"
#include "log/src/LogManager.h"
#include "oglutils/src/OpenGlManager.h"
#include "paintdata/src/DataStrokes.h"
#include "previewengines/src/DataSourceProcedural.h"
#include "previewengines/src/ResourcePresetUtils.h"
#include "previews/src/PreviewComputationHints.h"
#include "renderer/src/RendererCamera.h"
#include "resources/src/ResourceLockGuard.h"
#include "shaders/src/ResourceShader.h"
#include "toolpreset/src/ResourcePreset.h"

#include <QMutex>
#include <QMutexLocker>
#include <atomic>

namespace Qvx::PreviewEngines {

namespace {

const LogChannel& channel()
{
    static const LogChannel name = QStringLiteral("DataToolPreset PreviewEngine");
    return name;
}

} // namespace

struct ToolPresetPreviewsEngine::Impl_
{
    std::unique_ptr<MaterialRenderer> materialRenderer;
    std::unique_ptr<BrushRenderer> brushRenderer;
    QMutex mutex;
    // Read without the mutex, by ensureRenderers() as a quick exit and by the destructor to learn
    // whether there is anything to release.
    std::atomic<bool> ready { false };

    void ensureRenderers(IDataPreview& preview)
    {
        if (ready)
            return;
        const QMutexLocker locker(&mutex);
        // A thread that waited for the mutex while another did the set-up must stop here; building
        // again would replace renderers that existing computations already point to.
        if (ready)
            return;
        materialRenderer = DataSourceProcedural::createPreviewRenderer(preview, IDataPreview::PreviewShapeRounded);
        OpenGlManager::runInContext([this] {
            brushRenderer = std::make_unique<BrushRenderer>();
            brushRenderer->initializeGL();
        });
        // Set last, so whoever sees true without taking the mutex also sees both renderers
        // complete. If the set-up throws, the flag stays false and the next request tries again.
        ready = true;
    }

    // The preset's material on the rounded sphere.
    IPreviewsComputation* materialComputation(
        const Object& preset, const PreviewComputationHints& hints, IEngineFrontEnd* engine)
    {
        // The document is built around the mesh, so without one there is no preview, and null is
        // returned without a log entry.
        if (!materialRenderer->mesh())
            return nullptr;
        Object stack;
        // The call also fills `stack`, the handle through which the layer and the mesh maps are
        // added, so the document is checked before `stack` is used.
        std::shared_ptr<DataContext> document
            = createPreviewDocument(materialRenderer->mesh(), hints.renderLevels(), &stack);
        if (!document)
            return nullptr;
        addToolPresetPreviewLayer(preset, hints.renderLevels(), stack, nullptr);
        setPreviewMeshMaps(stack.parent(), materialRenderer->meshMaps());
        return new MaterialStackComputation(document, stack, materialRenderer.get(), engine);
    }

    // The sample stroke painted with the preset's tool on the brush plane.
    IPreviewsComputation* strokeComputation(
        const Object& preset, const PreviewComputationHints& hints, IEngineFrontEnd* engine)
    {
        if (!brushRenderer->mesh())
            return nullptr;
        Object stack;
        std::shared_ptr<DataContext> document
            = createPreviewDocument(brushRenderer->mesh(), hints.renderLevels(), &stack);
        if (!document)
            return nullptr;
        const uint32_t mask = brushRenderer->channelType();
        // The tool is cloned into the preview document, so the edits below leave the user's preset
        // as it was.
        const Object tool = preset.getObject("preset").clone(document.get());
        copyStackChannels(stack, mask);
        stack.getObjectAt("channels", 0).setPrimitive("format", Primitive(PaintData::EnumBase { 1 }));
        setPreviewMeshMaps(stack.parent(), brushRenderer->meshMaps());
        Object layer = createPaintLayer(*document);
        const K7Renderer::Camera camera = brushRenderer->renderParameters().camera;
        // The stroke gets the brush renderer's own camera, so its view and projection match the
        // ones it is rendered with. The lambda captures the camera by value and does not depend on
        // this function's locals.
        const Object action = createStrokePreviewAction(
            *document, tool, mask, [camera](DataContext& context) { return makeStrokeObject(context, camera); });
        const ToolPresenter presenter(action);
        // Only a physics emitter gets this time; other emitter types keep the preset's values.
        if (presenter.emitterType() == ToolPresenter::PhysicsEmitter)
            presenter.stampsEmitter().setPrimitive("time", Primitive(10.0f));
        // The stroke action goes into the sub-stack of the paint layer's first action, which
        // createPaintLayer() has to supply, and the finished layer is then put on the document's
        // stack.
        layer.getObject("actions").getObjectAt("items", 0).getObject("subStack").appendObject("items", action);
        stack.getObject("stack").appendObject("items", layer);
        return new MaterialStackComputation(document, stack, brushRenderer.get(), engine);
    }
};

ToolPresetPreviewsEngine::ToolPresetPreviewsEngine()
    : impl_(std::make_unique<Impl_>())
{
}

ToolPresetPreviewsEngine::~ToolPresetPreviewsEngine()
{
    // An engine whose set-up never finished skips the GL task. Otherwise both renderers are reset
    // inside it, because the member destructors would only run afterwards, outside the task.
    if (impl_->ready)
        OpenGlManager::runInContext([this] {
            impl_->brushRenderer.reset();
            impl_->materialRenderer.reset();
        });
}

uint64_t ToolPresetPreviewsEngine::stateHash(const Object& object)
{
    return presetStateHash(object, QStringLiteral("preset"));
}

uint64_t ToolPresetPreviewsEngine::stateHash(AbstractResource* resource)
{
    // No lock is taken here, and a null resource hashes to 0.
    return resource ? versionHash(resource->version()) : 0;
}

IPreviewsComputation* ToolPresetPreviewsEngine::createComputation(
    const Object& object, const PreviewComputationHints& hints)
{
    IDataPreview* preview = IDataPreview::instance();
    if (!preview || !preview->engine())
        return nullptr;
    // Only DataException is caught; other exceptions reach the caller. The null root is thrown on
    // purpose, so it takes the same logging path as a missing or mistyped member.
    try {
        // A preset resource that could not be loaded arrives as a null root.
        if (object.isNull())
            throw DataException("Null object access is invalid.");
        impl_->ensureRenderers(*preview);
        // The renderers are set up before the type is looked at, so even a preset type without
        // preview triggers the set-up. That case returns null without logging.
        switch (object.getIntegerMember("type")) {
        case MaterialPreset:
            return impl_->materialComputation(object, hints, preview->engine());
        case BrushPreset:
        case ToolPreset:
            return impl_->strokeComputation(object, hints, preview->engine());
        default:
            return nullptr;
        }
    } catch (const DataException& exception) {
        QVX_LOG_DATA_EXCEPTION(channel(), exception);
    }
    return nullptr;
}

IPreviewsComputation* ToolPresetPreviewsEngine::createComputation(
    AbstractResource* resource, const PreviewComputationHints& hints)
{
    // A resource of another class casts to null and goes on as an empty Object, so it ends as a
    // logged data error, not as a silent null.
    auto* preset = qobject_cast<ResourcePreset*>(resource);
    // The preview document copies what it needs from the root; until then an unload must wait.
    const ResourceLockGuard lock(ResourceLockGuard::Read, preset);
    return createComputation(preset ? preset->data() : Object(), hints);
}

Object ToolPresetPreviewsEngine::makeStrokeObject(DataContext& context, const K7Renderer::Camera& camera)
{
    // An error halfway drops the partly filled stroke: the caller gets a null object, never one
    // with missing matrices.
    try {
        Object stroke = context.createObject("DataStroke");
        stroke.setPrimitive("viewType", Primitive(PaintData::EnumBase { 1 }));
        stroke.setPrimitive("viewMatrix", Primitive(PaintData::Matrix4(camera.view)));
        stroke.setPrimitive("projectionMatrix", Primitive(PaintData::Matrix4(camera.projection)));
        return stroke;
    } catch (const DataException& exception) {
        QVX_LOG_DATA_EXCEPTION(channel(), exception);
    }
    return Object();
}

} // namespace Qvx::PreviewEngines
