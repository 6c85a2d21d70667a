// The brush preview on llvmpipe: the sample stroke of a paint tool, painted by the previews' paint engine into
// user0 of a preview document on the brush plane, covers the plane along the stroke's widening sine: the centroid
// of each covered column follows sin(3.6 pi u) (0.3 u + 0.1) + 0.5 across the plane. The stroke is seen in 3D, so
// it is placed only on a scene handed over with its collision mesh, as the previews' service does.
#include "data/src/DataContext.h"
#include "datapreview/src/BrushRenderer.h"
#include "datapreview/src/DataPreviewUtils.h"
#include "datapreview/src/IDataPreview.h"
#include "datapreview/src/MaterialStackComputation.h"
#include "datapreview/tests/PreviewEngineFixture.h"
#include "datapreview/tests/ReferenceImage.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/PaintToolDefaults.h"
#include "oglutils/src/OffscreenContext.h"
#include "paintedition/src/Stroke3DCamera.h"
#include "previews/src/PreviewComputationHints.h"
#include "renderer/src/ResourceCollisionMesh.h"

#include <cmath>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

const bool kDefaultFormatSet = (OGLHelpers::setDefaultSurfaceFormat(), true);

// The previews' service as the computation reaches it: the engine, and each scene handed over with the
// collision mesh strokes are placed with.
struct CollidingPreview : IDataPreview
{
    IEngineFrontEnd* engine() const override { return frontEnd; }
    PreviewMesh meshMaps(int) const override { return {}; }
    AbstractResource* environmentMap() const override { return nullptr; }
    AbstractResource* maskEnvironmentMap() const override { return nullptr; }
    ResourceShader* shader() const override { return nullptr; }
    ResourceShader* defaultShader() const override { return nullptr; }
    void setScene(ResourceScene* scene) override
    {
        if (!collision)
            collision = ownCollisionMesh(scene);
        SceneResources resources;
        resources.meshScene = scene;
        resources.collisionMesh = collision.get();
        frontEnd->setSceneResources(resources);
        ++scenes;
    }

    IEngineFrontEnd* frontEnd = nullptr;
    Owner<ResourceCollisionMesh> collision;
    int scenes = 0;
};

class BrushStrokePreviewTest : public test::PreviewEngineFixture
{
protected:
    void TearDown() override
    {
        IDataPreview::setInstance(nullptr);
        tearDownWith([this] { renderer.reset(); });
        service.collision = Owner<ResourceCollisionMesh>();
    }
    std::unique_ptr<BrushRenderer> renderer;
    CollidingPreview service;
};

TEST_F(BrushStrokePreviewTest, TheSampleStrokeCoversThePlaneAlongItsWave)
{
    manager->runInContext([this] {
        renderer = std::make_unique<BrushRenderer>();
        renderer->initializeGL();
    });
    ASSERT_NE(renderer->mesh(), nullptr);
    Object stack;
    std::shared_ptr<DataContext> document = createPreviewDocument(renderer->mesh(), QSize(7, 7), &stack);
    ASSERT_TRUE(document);
    copyStackChannels(stack, renderer->channelType());
    setPreviewMeshMaps(stack.parent(), renderer->meshMaps());

    DataContext tools;
    Object tool = tools.createObject("DataActionPaint");
    initializePaintAction(tool);
    tool.getObject("brush").setPrimitive("brushSize", Primitive(0.01f));
    const K7Renderer::Camera& view = renderer->renderParameters().camera;
    const Stroke3DCamera camera(QSize(100, 100), view.projection, view.view);
    const Object action = createStrokePreviewAction(*document, tool, renderer->channelType(),
        [&camera](DataContext& context) { return camera.createStroke(&context); });
    Object layer = createPaintLayer(*document);
    layer.getObject("actions").getObjectAt("items", 0).getObject("subStack").appendObject("items", action);
    stack.getObject("stack").appendObject("items", layer);

    service.frontEnd = engine.get();
    IDataPreview::setInstance(&service);
    MaterialStackComputation computation(document, stack, renderer.get(), engine.get());
    EXPECT_EQ(computation.cacheVersion(), 9);
    const QMap<QString, QImage> previews = computation.compute(PreviewComputationHints(QSize(128, 128), 1, 1));
    ASSERT_TRUE(previews.contains(QStringLiteral("user0"))) << previews.keys().join(' ').toStdString();
    const QImage coverage = previews.value(QStringLiteral("user0"));
    ASSERT_EQ(coverage.size(), QSize(128, 128));
    EXPECT_EQ(service.scenes, 1);

    // Column centroids of the painted coverage against the wave, read either way up.
    double errorUp = 0, errorDown = 0;
    int columns = 0;
    for (int x = 8; x < 120; x += 4) {
        double sum = 0, weighted = 0;
        for (int y = 0; y < 128; ++y) {
            const double v = qRed(coverage.pixel(x, y)) / 255.0;
            sum += v;
            weighted += v * (y + 0.5);
        }
        if (sum < 1.0)
            continue;
        const double centroid = weighted / sum / 128.0;
        const double u = (x + 0.5) / 128.0;
        const double wave = std::sin(u * 3.1415927 * 3.6) * (u * 0.3 + 0.1) + 0.5;
        errorUp += std::abs(centroid - wave);
        errorDown += std::abs(centroid - (1.0 - wave));
        ++columns;
    }
    ASSERT_GE(columns, 20) << "the stroke covers too few columns";
    EXPECT_LT(std::min(errorUp, errorDown) / columns, 0.05);
    test::expectNearReference(coverage, QStringLiteral("sample-stroke-user0"), 0.01);
}

} // namespace
} // namespace Qvx
