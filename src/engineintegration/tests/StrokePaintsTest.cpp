// A brush stroke from the pointer to the texture, as the viewer drives it: one 256 x 256 texture set with a
// paint layer on a one-quad scene, the integration over the paint engine's own front end, a paint tool with a
// red colour, a camera facing the quad, and the stroke delegate between them. The base colour is read through
// the render service's surface form; undo and redo go through the project's undo stack.

#include "RealEngineFixture.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/PaintToolDefaults.h"
#include "engineintegration/src/RenderServiceDelegate.h"
#include "image/src/Surface.h"
#include "paintdata/src/DataChannelType.h"
#include "paintedition/src/DuplicationController.h"
#include "paintedition/src/Stroke3DCamera.h"
#include "paintedition/src/StrokeEditionDelegate.h"
#include "paintedition/src/StrokeModifier.h"
#include "painteditor/src/ViewerSettingsDefaults.h"
#include "paintengine/src/EngineOutput.h"
#include "paintengine/tests/QuadSceneFixture.h"
#include "renderservice/src/RenderService.h"

#include <QSize>
#include <QUndoStack>
#include <cmath>
#include <cstring>

using namespace EngineIntegrationTest;
using Qvx::PaintData::Float3;
using Qvx::PaintData::Matrix4;
using Qvx::PaintEngine::Test::QuadScene;

namespace {

constexpr int kSize = 256;

// A view of the quad (z = 0, x and y in 0..1, UV = xy) from z = 1, orthographic: the quad fills the view.
Matrix4 viewMatrix()
{
    Matrix4 v = Matrix4::Identity();
    v(2, 3) = -1.f;
    return v;
}
Matrix4 projectionMatrix()
{
    const float n = 0.1f;
    const float f = 10.f;
    Matrix4 p = Matrix4::Identity();
    p(0, 0) = 2.f;
    p(0, 3) = -1.f;
    p(1, 1) = 2.f;
    p(1, 3) = -1.f;
    p(2, 2) = -2.f / (f - n);
    p(2, 3) = -(f + n) / (f - n);
    return p;
}

struct Rgba8
{
    int r, g, b, a;
};

class Texels
{
public:
    Texels()
        : pixels(size_t(kSize) * kSize * 4)
    {
    }
    explicit Texels(const Surfaces::Surface& s)
        : pixels(size_t(kSize) * kSize * 4)
    {
        for (int y = 0; y < kSize; ++y)
            std::memcpy(pixels.data() + size_t(y) * kSize * 4, s.row(y), size_t(kSize) * 4);
    }
    Rgba8 at(size_t texel) const
    {
        const uint8_t* p = pixels.data() + texel * 4;
        return { p[0], p[1], p[2], p[3] };
    }
    std::vector<uint8_t> pixels;
};

class StrokePaintsTest : public RealEngineFixture
{
protected:
    void SetUp() override
    {
        RealEngineFixture::SetUp();
        registerViewerSettingsClasses();
        ASSERT_TRUE(quad.load());
    }
    // The fixture's texture set gives way to a default one for the quad's material, whose main stack holds one
    // paint layer. The strokes go into the action group the layer starts with (`intoGroup`, the edition target
    // the viewer hands over) or straight into the layer's own action stack, the group removed.
    void start(bool intoGroup)
    {
        document.removeAt("materials", 0);
        material = createMaterial(context, quad.materialUid, "quad", QSize(8, 8));
        ASSERT_TRUE(material.isValid());
        document.appendObject("materials", material);
        Object layers = material.getObjectAt("stacks", 0).getObject("stack");
        layerStackUid = layers.uid();
        ASSERT_EQ(layers.arraySize("items"), 1u);
        layerActions = layers.getObjectAt("items", 0).getObject("actions");
        group = layerActions.getObjectAt("items", 0);
        strokeStack = intoGroup ? group.getObject("subStack") : layerActions;
        viaIntegration = intoGroup;
        if (!intoGroup)
            layerActions.clearArray("items");

        SceneResources resources;
        resources.meshScene = quad.scene.get();
        resources.collisionMesh = quad.collision.get();
        integration = std::make_unique<EngineIntegration>(
            1, &thread, resources, &context, "TEST", EngineIntegration::TiledOutputs, realServices());
        ASSERT_NE(real, nullptr);
        service = new RenderServiceDelegate;
        RenderService::instance().setDelegate(service);
        service->setEngineIntegration(integration.get());
        if (intoGroup)
            integration->setEditionTarget(group, nullptr);

        // The paint tool as the tool shelf makes it, painting red.
        tool = context.createObject("DataActionPaint");
        initializePaintAction(tool);
        Object red = context.createObject("DataSourceUniform");
        red.setPrimitive("channelTypes", Primitive(uint32_t(0xFFFFFFFFu)));
        red.setPrimitive("opacity", Primitive(1.f));
        red.setPrimitive("color", Primitive(Float3(1.f, 0.f, 0.f)));
        tool.appendObject("sourceColor", red);
        delegate = std::make_shared<StrokeEditionDelegate>(tool, &context, &undo, &modifier);
        integration->setEditionDelegate(delegate);
    }
    void TearDown() override
    {
        if (service)
            RenderService::instance().setDelegate(nullptr);
        integration.reset(); // before the scene it paints on
        quad.reset();
        RealEngineFixture::TearDown();
    }

    // One press, twenty moves and the release along the window points from `from` to `to`.
    void stroke(QPointF from, QPointF to)
    {
        std::vector<QPointF> points;
        for (int i = 0; i <= 20; ++i)
            points.push_back(from + (to - from) * (i / 20.0));
        const auto camera = std::make_shared<Stroke3DCamera>(QSize(kSize, kSize), projectionMatrix(), viewMatrix());
        if (viaIntegration) {
            EXPECT_TRUE(integration->beginEdition(points[0], 1.f, Object(), camera));
            for (size_t i = 1; i < points.size(); ++i) {
                QThread::msleep(3); // the points' times come from the wall clock, in milliseconds
                integration->continueEdition(points[i], 1.f);
            }
            integration->endEdition(points.back());
        } else {
            EXPECT_TRUE(delegate->beginEdition(points[0], 1.f, strokeStack, Object(), camera));
            for (size_t i = 1; i < points.size(); ++i) {
                QThread::msleep(3);
                delegate->continueEdition(points[i], 1.f);
                integration->processChanges();
            }
            delegate->endEdition(points.back());
            integration->processChanges();
        }
        EXPECT_TRUE(frameEnds());
    }

    Texels baseColour()
    {
        integration->processChanges();
        EXPECT_TRUE(frameEnds());
        RenderDesc desc;
        desc.uid = layerStackUid;
        desc.resolutionLog2 = { { 8, 8 } };
        desc.channel = Qvx::PaintData::DataChannelType_BaseColor;
        desc.renderOptions.kind = PaintEngine::PostProcessSettings::Flattened;
        RenderSurfaceList got;
        bool done = false;
        EXPECT_TRUE(RenderService::instance().render(
            { desc }, SurfaceRenderCallback([&](const RenderDescList&, const RenderSurfaceList& s) {
                got = s;
                done = true;
            })));
        EXPECT_TRUE(spinUntil([&] { return done; }));
        if (got.size() != 1 || !got[0] || got[0]->width() != kSize || got[0]->height() != kSize
            || got[0]->format() != Image::RGBA8) {
            ADD_FAILURE() << "no 256 x 256 RGBA8 surface";
            return Texels();
        }
        return Texels(*got[0]);
    }

    // Texels that differ from `before`: how many, and how many of them are not the brush's red.
    static std::pair<int, int> changes(const Texels& before, const Texels& after)
    {
        int changed = 0;
        int offColour = 0;
        for (size_t i = 0; i < size_t(kSize) * kSize; ++i) {
            if (std::memcmp(&before.pixels[i * 4], &after.pixels[i * 4], 4) == 0)
                continue;
            ++changed;
            const Rgba8 c = after.at(i);
            offColour += !(c.a > 0 && c.g <= 5 && c.b <= 5 && c.r >= 250);
        }
        return { changed, offColour };
    }

    QuadScene quad;
    RenderServiceDelegate* service = nullptr; // owned by the render service
    uint64_t layerStackUid = 0;
    Object layerActions, group, strokeStack, tool;
    bool viaIntegration = false;
    QUndoStack undo;
    StrokeModifier modifier;
    std::shared_ptr<StrokeEditionDelegate> delegate;
};

// Through the integration, into the layer's action group: one "Add stroke" whose action holds one stroke of 21
// points with growing times.
TEST_F(StrokePaintsTest, AStrokeThroughTheIntegrationIsOneAddStrokeOf21TimedPoints)
{
    start(true);
    delegate->setDuplication(0, Matrix4::Identity());
    stroke(QPointF(40, 170), QPointF(110, 90));
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.text(0), QStringLiteral("Add stroke"));
    ASSERT_EQ(strokeStack.arraySize("items"), 1u);
    const Object action = strokeStack.getObjectAt("items", -1);
    ASSERT_EQ(action.arraySize("strokes"), 1u);
    const Object recorded = action.getObjectAt("strokes", 0);
    ASSERT_EQ(recorded.arraySize("points"), 21u);
    for (size_t i = 1; i < 21; ++i)
        EXPECT_GT(recorded.getStructAt("points", i).getPrimitive("time").floatValue(),
            recorded.getStructAt("points", i - 1).getPrimitive("time").floatValue())
            << "point " << i;
    EXPECT_FALSE(integration->isEngineBusy());
}

// Into the layer's own action stack, which the engine paints: red texels and nothing else changed; undo restores
// every texel, redo paints the same ones again, and the same stroke under a mirror over X through the middle of
// the quad paints twice as many (the two copies do not overlap).
TEST_F(StrokePaintsTest, AStrokePaintsUndoRestoresRedoRepaintsAndAMirrorPaintsTwice)
{
    start(false);
    const Texels before = baseColour();
    delegate->setDuplication(0, Matrix4::Identity());
    const QPointF from(40, 170);
    const QPointF to(110, 90);
    stroke(from, to);
    ASSERT_EQ(undo.count(), 1);
    ASSERT_EQ(strokeStack.arraySize("items"), 1u);
    ASSERT_EQ(strokeStack.getObjectAt("items", 0).getObjectAt("strokes", 0).arraySize("points"), 21u);

    const Texels painted = baseColour();
    const auto [changed, offColour] = changes(before, painted);
    EXPECT_GT(changed, 500);
    EXPECT_EQ(offColour, 0);

    undo.undo();
    EXPECT_EQ(strokeStack.arraySize("items"), 0u);
    EXPECT_EQ(changes(before, baseColour()).first, 0) << "undo restores every texel";
    undo.redo();
    const Texels repainted = baseColour();
    int differ = 0;
    for (size_t i = 0; i < repainted.pixels.size(); ++i)
        differ += std::abs(int(repainted.pixels[i]) - int(painted.pixels[i])) > 1;
    EXPECT_EQ(differ, 0) << "redo paints the same texels";

    undo.undo();
    Object settings = context.createObject("SettingsSymmetry");
    settings.setPrimitive("type", Primitive(uint32_t(DuplicationController::Mirror)));
    settings.setPrimitive("mirrorAxis", Primitive(uint32_t(0)));
    settings.setPrimitive("mirrorOffsets", Primitive(Float3(0.5f, 0.5f, 0.5f)));
    const DuplicationController mirror(settings);
    ASSERT_EQ(mirror.duplicateCount(), 1u);
    delegate->setDuplication(mirror.duplicateCount(), mirror.duplicateMatrix());
    stroke(from, to);
    EXPECT_EQ(
        strokeStack.getObjectAt("items", 0).getObjectAt("strokes", 0).getPrimitive("duplicateCount").uint32Value(), 1u);
    const auto [mirrored, mirroredOffColour] = changes(before, baseColour());
    EXPECT_EQ(mirroredOffColour, 0);
    EXPECT_NEAR(double(mirrored) / double(changed), 2.0, 0.2);
}

} // namespace
