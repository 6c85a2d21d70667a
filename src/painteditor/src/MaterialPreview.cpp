/*
 * Shows the current tool's material on a sphere, computed in a document and an engine of its own.
 * watchData() passes the tool to setTool(), which ties it to a fill action of that document
 * through a ToolSynchronizer; the engine's resultsUpdated signal then brings the results to the
 * renderer and asks for a frame. Tool changes, settings, resizes and mouse moves all meet in
 * needsRender, and render() draws only when it is set. A tool without a material gets a text
 * message in place of the sphere.
 */
#include "painteditor/src/MaterialPreview.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datapreview/src/DataPreviewUtils.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "engineintegration/src/EngineIntegration.h"
#include "k7applicationstate/src/K7AppState.h"
#include "oglutils/src/OpenGLWidget.h"
#include "painteditor/src/PaintEditorConstants.h"
#include "painteditor/src/PreviewEngine.h"
#include "painteditor/src/PreviewRenderer.h"
#include "painteditor/src/PreviewTargetGl.h"
#include "painteditor/src/ResultPresentationPass.h"
#include "painteditor/src/ToolSynchronizer.h"
#include "painteditor/src/ViewerSettings.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>

namespace Qvx {

namespace {

constexpr int kMaterialMode = 2;
// A drag of 200 pixels adds 1.0 to the rotation.
constexpr float kRotationPerPixel = 0.005f;

const LogChannel& channel()
{
    return PaintEditorChannel::MaterialPreview;
}

// Mirrors the material mode's environment into the renderer and turns it with horizontal drags.
class SkyBoxManager : public QObject
{
public:
    SkyBoxManager(ViewerSettings* viewerSettings, PreviewRenderer* renderer)
        : viewerSettings_(viewerSettings)
        , renderer_(renderer)
    {
        if (viewerSettings)
            connect(viewerSettings, &ViewerSettings::settingsChanged, this, &SkyBoxManager::onSettingsChanged);
        // Pulls the values already in place, which no settingsChanged signal will announce.
        onSettingsChanged();
    }

    void onSettingsChanged()
    {
        if (!viewerSettings_ || !renderer_)
            return;
        try {
            const Object settings = viewerSettings_->settingsData(kMaterialMode);
            // Without settings for the mode, the renderer keeps the exposure and environment it
            // has.
            if (settings.isValid()) {
                renderer_->setExposure(getFloatPrimitive(settings, "exposure"));
                renderer_->setEnvironmentUrl(QString::fromLatin1(settings.getByteArray("cubemapUrl").c_str()));
            }
        } catch (const DataException& exception) {
            QVX_LOG_DATA_EXCEPTION(channel(), exception);
        }
    }

    // Sets the starting point; without it the first move would be measured from the end of an
    // earlier drag.
    void mousePressed(const QMouseEvent& event) { lastMouseX_ = event.x(); }
    // Adds the distance since the last event, not since the press: moving from 100 to 120 and then
    // to 150 adds 0.1 and 0.15. The position is followed in other modes too, so a change of mode
    // does not cause a jump.
    void mouseMoved(const QMouseEvent& event)
    {
        if (viewerSettings_ && renderer_ && viewerSettings_->currentMode() == kMaterialMode)
            renderer_->addEnvironmentRotation(float(event.x() - lastMouseX_) * kRotationPerPixel);
        lastMouseX_ = event.x();
    }

private:
    // Turns null when the settings are destroyed, so it is tested before use. The renderer belongs
    // to Impl_.
    QPointer<ViewerSettings> viewerSettings_;
    PreviewRenderer* renderer_;
    int lastMouseX_ = 0;
};

} // namespace

class MaterialPreview::Impl_ : public OpenGLWidget
{
public:
    // The order matters: the document is built for the preview mesh's scene, and the engine needs
    // both. The sky box manager comes last because its constructor already writes to the renderer.
    explicit Impl_(ViewerSettings* settings)
        : viewerSettings(settings)
    {
        renderer = createPreviewRenderer(PreviewRenderer::MaterialSphere);
        ResourceScene* scene = previewMeshScene(renderer.get(), placeholderScene);
        buildDocument(scene);
        if (document) {
            engineIntegration = createPreviewEngine(scene, document.get(), "MaterialPreview", 0);
            if (engineIntegration)
                connect(engineIntegration.get(), &EngineIntegration::resultsUpdated, this, &Impl_::onResultsUpdated);
        }
        // The shader is not fetched here: updateShader() reads it from the settings in the frame
        // this asks for.
        if (settings)
            connect(settings, &ViewerSettings::settingsChanged, this, [this] { redrawRequested(); });
        skyBoxManager = std::make_unique<SkyBoxManager>(settings, renderer.get());
    }

    // Releases the GL side first, then the helpers, then the two objects that belong to the
    // document, then the document, and last the placeholder scene.
    ~Impl_() override
    {
        releasePreviewGl(renderer, target, engineIntegration);
        skyBoxManager.reset();
        toolSynchronizer.reset();
        action = Object();
        material = Object();
        document.reset();
        placeholderScene = {};
    }

    // Adds a fill layer to the new document's stack and keeps the layer's first action as the
    // target for the tool's material. An exception can leave a document without a valid action,
    // which setTool() tests for.
    void buildDocument(ResourceScene* scene)
    {
        try {
            Object stack;
            document = createPreviewDocumentFor(scene, &stack);
            if (!document)
                return;
            material = MaterialPresenter::findMaterial(stack);
            Object layer = createFillLayer(*document, kAllChannels, {});
            action = layer.getObject("actions").getObjectAt("items", 0);
            action.setPrimitive("channelTypes", Primitive(uint32_t(0xffffffffu)));
            stack.getObject("stack").appendObject("items", layer);
            // The mesh maps come from the renderer, so the document goes without them when there
            // is none.
            if (renderer)
                setPreviewMeshMaps(material, renderer->meshMaps());
        } catch (const DataException& exception) {
            QVX_LOG_DATA_EXCEPTION(channel(), exception);
        }
    }

    // The old synchronizer ends before the new tool is looked at, so the action is not tied to two
    // tools at once. With an engine no redraw is asked for here; it follows from
    // onResultsUpdated(), and the previous image stays until then.
    void setTool(const Object& tool)
    {
        toolSynchronizer.reset();
        const ToolPresenter presenter(tool);
        const ToolPresenter::ToolType type = presenter.toolType();
        hasMaterial = type == ToolPresenter::Paint || type == ToolPresenter::Projection;
        if (hasMaterial && action.isValid()) {
            toolSynchronizer = std::make_unique<ToolSynchronizer>(tool, action, engineIntegration.get());
            // Without an engine there are no results to wait for.
            if (!engineIntegration)
                redrawRequested();
        } else {
            // update() only schedules a paint, so the flag set after it is still seen by that
            // paint.
            update();
            needsRender = true;
        }
    }

    void onResultsUpdated()
    {
        // The renderer gets the results before the redraw is requested, so the coming frame draws
        // the new ones.
        if (renderer && engineIntegration)
            renderer->setResults(engineIntegration->publishedResults());
        redrawRequested();
    }

    // Both steps are needed: update() alone would end at the early return of render(), and the
    // flag alone would wait until something else causes a paint.
    void redrawRequested()
    {
        needsRender = true;
        update();
    }

    // The edited texture set's shader instance; a "shaderId" out of the instances' range keeps the previous
    // shader rather than ending the frame.
    void updateShader()
    {
        if (!renderer || !viewerSettings)
            return;
        try {
            const Object settings = viewerSettings->settingsData(kMaterialMode);
            const Object edited = K7AppState::instance()->editedMaterial();
            // With nothing edited, the shader of the earlier frame stays.
            if (settings.isNull() || edited.isNull())
                return;
            const Object instance = shaderInstance(settings, edited);
            const QString url = QString::fromLatin1(instance.getByteArray("shaderUrl").c_str());
            renderer->setShader(findResourceByUrl(ResourceUrl::fromString(url, nullptr), 1), instance);
        } catch (const DataException& exception) {
            QVX_LOG_DATA_EXCEPTION(channel(), exception);
        }
    }

    // A plain pointer: the settings have to live as long as frames with a material are drawn.
    ViewerSettings* viewerSettings = nullptr;
    Owner<ResourceScene> placeholderScene;
    std::unique_ptr<PreviewRenderer> renderer;
    std::shared_ptr<DataContext> document;
    Object material;
    Object action;
    std::unique_ptr<EngineIntegration> engineIntegration;
    std::unique_ptr<ToolSynchronizer> toolSynchronizer;
    std::unique_ptr<SkyBoxManager> skyBoxManager;
    PreviewTargetGl target;
    // Follows the tool type alone, even when the document or its action is missing.
    bool hasMaterial = false;
    // Set from the start, so the first paint draws.
    bool needsRender = true;
    int framesRendered = 0;

    static constexpr unsigned kAllChannels = 0xfffffffu;

protected:
    void initializeResources(OglUtils::OglContextData& data) override
    {
        if (renderer)
            renderer->initializeResources(data);
    }

    void render(
        OglUtils::OglContextData& data, const OglUtils::OglTexture& color, const OglUtils::OglTexture& depth) override
    {
        // A paint without a request leaves color and depth untouched.
        if (!needsRender)
            return;
        // Cleared before drawing, so a request that arrives during the frame is kept for the next
        // one.
        needsRender = false;
        ++framesRendered;
        PreviewTargetGl::Frame frame;
        frame.width = width();
        frame.height = height();
        frame.pixelRatio = devicePixelRatio();
        frame.pixelRatioF = devicePixelRatioF();
        frame.font = font();
        if (hasMaterial) {
            updateShader();
            frame.offscreen = true;
            frame.renderer = renderer.get();
            const PresentationServices& services = PresentationServices::installed();
            // An empty callback counts as the colour profile being off.
            frame.colorProfile = services.colorProfileEnabled && services.colorProfileEnabled();
        } else {
            frame.message = QCoreApplication::translate("Qvx::MaterialPreview::Impl_", "No material");
        }
        target.render(data, color, depth, frame);
    }

    // A new size needs a new image even when the material is unchanged.
    void sizeChanged(int, int) override { needsRender = true; }

    void mousePressEvent(QMouseEvent* event) override { skyBoxManager->mousePressed(*event); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        skyBoxManager->mouseMoved(*event);
        // Asks for a frame on each move, also in a mode where the rotation stays as it was.
        redrawRequested();
    }
};

MaterialPreview::MaterialPreview(ViewerSettings* viewerSettings)
    : impl_(new Impl_(viewerSettings))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Adding it to the layout makes the GL widget a child of this widget.
    layout->addWidget(impl_, 1);
}

MaterialPreview::~MaterialPreview()
{
    // Runs ahead of the child cleanup in QWidget's destructor. A deleted child leaves its parent's
    // list, so it is not deleted twice.
    delete impl_;
}

DataContext* MaterialPreview::previewDocument() const
{
    return impl_->document.get();
}

Object MaterialPreview::previewAction() const
{
    return impl_->action;
}

// Null when the document or the engine could not be created.
EngineIntegration* MaterialPreview::engineIntegration() const
{
    return impl_->engineIntegration.get();
}

bool MaterialPreview::hasMaterial() const
{
    return impl_->hasMaterial;
}

// Counts the frames drawn, those with the message included, but not the paints that returned
// early.
int MaterialPreview::framesRendered() const
{
    return impl_->framesRendered;
}

QWidget* MaterialPreview::glWidget() const
{
    return impl_;
}

Object MaterialPreview::shaderInstance(const Object& materialSettings, const Object& editedMaterial)
{
    // Kept in 64 bits until the range is checked: with 3 instances, 2 passes and 3 throws.
    // 4294967295 throws too, where a cast to int32_t before the check would have made it -1.
    const uint64_t id = editedMaterial.getPrimitive("shaderId").uint64Value();
    // An index past the instances would read another element (a negative one counts from the end).
    if (id >= materialSettings.arraySize("shaders"))
        throw DataException("Shader instance index out of range");
    return materialSettings.getObjectAt("shaders", int32_t(id));
}

// The tool arrives through watchData() alone, so this and clearData() leave the current preview as
// it is.
void MaterialPreview::updateFromData(const Object&) { }

void MaterialPreview::clearData() { }

int MaterialPreview::watchMode() const
{
    return 2;
}

void MaterialPreview::watchData(const Object& object)
{
    impl_->setTool(object);
}

} // namespace Qvx
