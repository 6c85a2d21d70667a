/*
 * Paints a copy of the edited brush tool into a private document and shows the engine's result in
 * an embedded GL widget. Construction runs in order: renderer, document, stroke camera, collision
 * mesh, engine, because each step uses what came before. A shown tool or a mouse press edits the
 * tool's copy inside the paint layer, then pushChanges hands the edits to the engine, whose
 * resultsUpdated signal schedules the repaint. Animation is driven by the engine's status signal
 * and by changes in the project's document, both of which can stop it.
 */
#include "painteditor/src/StrokePreview.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/Struct.h"
#include "datapreview/src/DataPreviewUtils.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/ObjectWatcher.h"
#include "datautils/src/ToolPresenter.h"
#include "engineintegration/src/EngineIntegration.h"
#include "k7applicationstate/src/K7AppState.h"
#include "oglutils/src/OpenGLWidget.h"
#include "paintedition/src/Stroke3DCamera.h"
#include "painteditor/src/PaintEditorConstants.h"
#include "painteditor/src/PreviewEngine.h"
#include "painteditor/src/PreviewRenderer.h"
#include "painteditor/src/PreviewTargetGl.h"
#include "renderer/src/ResourceCollisionMesh.h"
#include "resources/src/ResourceScene.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QMouseEvent>

namespace Qvx {

namespace {

// Used in two ways: the animation time past which the timer is stopped, and the emitter time
// written when the project changes.
constexpr float kAnimationEnd = 3.f;
// Size given to both stroke cameras, the lasting one and the one built per press, whatever the
// widget's real size.
const QSize kCameraSize(100, 100);

const LogChannel& channel()
{
    return PaintEditorChannel::StrokePreview;
}

} // namespace

// The GL widget behind the view, which owns the private document, engine and renderer. Being a
// Q_OBJECT class defined in a source file, it needs the StrokePreview.moc include at the end.
class StrokePreview::Impl_ : public OpenGLWidget
{
    Q_OBJECT
public:
    Impl_()
    {
        renderer = createPreviewRenderer(PreviewRenderer::BrushPlane);
        const PaintData::Matrix4 projection
            = renderer ? renderer->projection() : PaintData::Matrix4(PaintData::Matrix4::Identity());
        const PaintData::Matrix4 view
            = renderer ? renderer->view() : PaintData::Matrix4(PaintData::Matrix4::Identity());
        // Must be settled before buildDocument, which creates the channel and the fill layer from
        // it.
        channelType = renderer ? renderer->channelType() : 0x4000u;
        ResourceScene* scene = previewMeshScene(renderer.get(), placeholderScene);
        buildDocument(scene);
        camera = std::make_unique<Stroke3DCamera>(kCameraSize, projection, view);
        connect(K7AppState::instance(), &K7AppState::documentChanged, this, &Impl_::onDocumentChanged);
        if (document) {
            // The sample stroke and the user's test strokes are placed on the plane through its collision mesh.
            if (scene)
                collisionMesh = ownCollisionMesh(scene);
            engine = createPreviewEngine(scene, document.get(), "StrokePreview", 1, collisionMesh.get());
            if (engine) {
                connect(engine.get(), &EngineIntegration::engineStatusChanged, this, &Impl_::onEngineStatusChanged);
                connect(engine.get(), &EngineIntegration::resultsUpdated, this, [this] { update(); });
            }
        }
        // Called once by hand so that a project already open is watched too; the signal only tells
        // of later changes.
        onDocumentChanged();
    }

    ~Impl_() override
    {
        // The engine was created with raw pointers to the document and the collision mesh, so this
        // comes before either is dropped. The layer and material objects then go before the
        // document they belong to.
        releasePreviewGl(renderer, target, engine);
        collisionMesh = Owner<ResourceCollisionMesh>();
        documentWatcher.reset();
        paintLayer = Object();
        material = Object();
        document.reset();
        placeholderScene = {};
    }

    // Builds the private stack: one channel, a fill layer in the background colour, then the paint
    // layer that receives the tool's copy. A data failure is logged and leaves paintLayer invalid
    // if it comes before that assignment, so group() then returns a null object.
    void buildDocument(ResourceScene* scene)
    {
        try {
            Object stack;
            document = createPreviewDocumentFor(scene, &stack);
            if (!document)
                return;
            material = MaterialPresenter::findMaterial(stack);
            Object userChannel = createChannel(stack, int(channelType));
            stack.appendObject("channels", userChannel);
            stack.getObjectAt("channels", 0).setPrimitive("format", Primitive(PaintData::EnumBase(2)));
            if (renderer)
                setPreviewMeshMaps(material, renderer->meshMaps());
            const Object fill = createFillLayer(*document, channelType,
                { { channelType, PaintData::Float3(background[0], background[1], background[2]) } });
            paintLayer = createPaintLayer(*document);
            Object items = stack.getObject("stack");
            items.appendObject("items", fill);
            items.appendObject("items", paintLayer);
        } catch (const DataException& exception) {
            QVX_LOG_DATA_EXCEPTION(channel(), exception);
        }
    }

    Object group() const
    {
        return paintLayer.isValid() ? paintLayer.getObject("actions").getObjectAt("items", 0) : Object();
    }

    // Returns the tool at index 0 of the group's sub-stack, or a null object when there is none.
    // Edits made through the result change the private document itself.
    Object toolCopy() const
    {
        const Object held = group();
        if (held.isNull())
            return Object();
        const Object subStack = held.getObject("subStack");
        return subStack.arraySize("items") > 0 ? subStack.getObjectAt("items", 0) : Object();
    }

    // Call after each batch of document edits. toggleAnimation flips the timer, so it is called
    // only when an animated engine's timer is idle; without that check a running animation would
    // stop.
    void pushChanges()
    {
        if (!engine)
            return;
        engine->processChanges();
        if (engine->isAnimated() && !engine->isAnimationTimerActive())
            engine->toggleAnimation();
    }

    // A null tool, or one that is not a brush, returns before anything is touched, which is how
    // clearData keeps the last picture.
    void showTool(const Object& tool)
    {
        if (tool.isNull() || !ToolPresenter(tool).isBrushTool() || !document)
            return;
        try {
            const Stroke3DCamera* strokes = camera.get();
            const Object copy = createStrokePreviewAction(*document, tool, channelType,
                [strokes](DataContext& context) { return strokes->createStroke(&context); });
            Object subStack = group().getObject("subStack");
            // Clearing first keeps the new copy at index 0, where toolCopy looks for it.
            subStack.clearArray("items");
            subStack.appendObject("items", copy);
            // A new tool starts without a test stroke of the user's.
            testStroke = false;
        } catch (const DataException& exception) {
            QVX_LOG_DATA_EXCEPTION(channel(), exception);
        }
        if (engine)
            engine->setEditionTarget(group(), nullptr);
        pushChanges();
    }

    // Does nothing for tools without a physics emitter. Time 0 restarts the particles for a new
    // test stroke; kAnimationEnd jumps to the end state.
    void setPhysicsTime(const Object& copy, float time)
    {
        const ToolPresenter presenter(copy);
        if (presenter.emitterType() == ToolPresenter::PhysicsEmitter) {
            Object emitter = presenter.stampsEmitter();
            emitter.setPrimitive("time", Primitive(time));
        }
    }

    // True from a successful press until another tool is shown; mouse moves add points only while
    // it is set.
    bool testStroke = false;
    Owner<ResourceScene> placeholderScene;
    Owner<ResourceCollisionMesh> collisionMesh;
    std::unique_ptr<PreviewRenderer> renderer;
    std::unique_ptr<EngineIntegration> engine;
    std::shared_ptr<DataContext> document;
    Object material;
    Object paintLayer;
    std::unique_ptr<Stroke3DCamera> camera;
    // Time since the test stroke began: a monotonic clock, started by each left press.
    QElapsedTimer clock;
    // Null while no project is open.
    std::unique_ptr<ObjectWatcher> documentWatcher;
    std::array<float, 4> background { { 26.f / 255.f, 26.f / 255.f, 26.f / 255.f, 1.f } };
    uint32_t channelType = 0x4000u;
    PreviewTargetGl target;

public slots:
    // Stops a finished animation. With the limit at 3, a time of 3.0 keeps running and 3.1 stops
    // it; the active check keeps the toggle from starting it again.
    void onEngineStatusChanged()
    {
        if (engine && engine->isAnimated() && engine->animationTime() > kAnimationEnd
            && engine->isAnimationTimerActive())
            engine->toggleAnimation();
        update();
    }

    void onDocumentChanged()
    {
        const Object project = K7AppState::instance()->document();
        if (project.isNull()) {
            documentWatcher.reset();
            return;
        }
        documentWatcher = std::make_unique<ObjectWatcher>(project, true);
        connect(documentWatcher.get(), &ObjectWatcher::dataChanged, this, &Impl_::stopAnimation);
    }

    // The end time is processed before the timer is switched off, so the engine receives the final
    // state even if the animation was cut short.
    void stopAnimation()
    {
        if (!engine || !engine->isAnimated() || !engine->isAnimationTimerActive())
            return;
        try {
            setPhysicsTime(toolCopy(), kAnimationEnd);
        } catch (const DataException& exception) {
            QVX_LOG_DATA_EXCEPTION(channel(), exception);
        }
        engine->processChanges();
        engine->toggleAnimation();
    }

protected:
    void initializeResources(OglUtils::OglContextData& data) override
    {
        if (renderer)
            renderer->initializeResources(data);
    }

    void render(
        OglUtils::OglContextData& data, const OglUtils::OglTexture& color, const OglUtils::OglTexture& depth) override
    {
        // Size and pixel ratio are read afresh for each frame, so a resize or a move to another
        // screen needs no handling here.
        PreviewTargetGl::Frame frame;
        frame.background = background;
        frame.width = width();
        frame.height = height();
        frame.pixelRatio = devicePixelRatio();
        frame.pixelRatioF = devicePixelRatioF();
        // The plane shows the private stack's one result; until it exists the background alone.
        if (renderer && engine && engine->publishedResults().size() == 1) {
            renderer->setResults(engine->publishedResults());
            frame.renderer = renderer.get();
        }
        target.render(data, color, depth, frame);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        try {
            // The press builds its stroke from a camera with the same matrices as the sample
            // stroke's.
            const Stroke3DCamera pressCamera(kCameraSize, camera->projection(), camera->view());
            Object stroke = pressCamera.createStroke(document.get());
            // A fixed seed gives each test stroke the same random sequence start.
            stroke.setPrimitive("randomSeed", Primitive(uint32_t(123)));
            Object copy = toolCopy();
            // Caught just below and logged, so a press without a tool leaves testStroke and the
            // clock as they were.
            if (copy.isNull())
                throw DataException("Null object access is invalid.");
            // The new stroke replaces the previous one, so index 0 is the stroke that mouse moves
            // extend.
            copy.clearArray("strokes");
            copy.appendObject("strokes", stroke);
            setPhysicsTime(copy, 0.f);
            if (engine)
                engine->setEditionTarget(group(), nullptr);
            clock.start();
            testStroke = true;
        } catch (const DataException& exception) {
            QVX_LOG_DATA_EXCEPTION(channel(), exception);
        }
        pushChanges();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Without a test stroke of the user's there is no clock to read: the sample stroke stays as made.
        if (!testStroke || !clock.isValid())
            return;
        const Object copy = toolCopy();
        if (copy.isNull())
            return;
        try {
            Object stroke = copy.getObjectAt("strokes", 0);
            // Milliseconds to seconds: 1500 ms gives 1.5.
            const float t = float(clock.elapsed()) / 1000.f;
            Struct point = document->createStruct("DataStrokeKey");
            // Position as a fraction of the widget with y pointing up: in a 200 by 100 widget, the
            // pixel (50, 25) becomes (0.25, 0.75).
            point.setPrimitive("position",
                Primitive(PaintData::Float2(
                    float(event->x()) / float(width()), float(height() - event->y()) / float(height()))));
            point.setPrimitive("time", Primitive(t));
            stroke.appendStruct("points", point);
            // The pressure key shares the point's time so both timelines stay aligned; its value
            // is constantly full.
            Struct pressure = document->createStruct("DataTimelineKey");
            pressure.setPrimitive("x", Primitive(t));
            pressure.setPrimitive("value", Primitive(1.f));
            stroke.appendStruct("pressure", pressure);
        } catch (const DataException& exception) {
            QVX_LOG_DATA_EXCEPTION(channel(), exception);
        }
        pushChanges();
    }
};

StrokePreview::StrokePreview()
    : impl_(new Impl_)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(impl_, 1);
}

StrokePreview::~StrokePreview()
{
    // The layout made this widget a child of the view. Deleting it here detaches it from its
    // parent, so the QWidget destructor does not delete it again.
    delete impl_;
}

DataContext* StrokePreview::previewDocument() const
{
    return impl_->document.get();
}

Object StrokePreview::previewGroup() const
{
    return impl_->group();
}

EngineIntegration* StrokePreview::engineIntegration() const
{
    return impl_->engine.get();
}

QWidget* StrokePreview::glWidget() const
{
    return impl_;
}

void StrokePreview::updateFromData(const Object& object)
{
    impl_->showTool(object);
}

void StrokePreview::clearData()
{
    impl_->showTool(Object());
}

int StrokePreview::watchMode() const
{
    return 0;
}

} // namespace Qvx

#include "StrokePreview.moc"
