// The smart materials' previews on llvmpipe: the preset's folder over a black fill on the previews' sphere,
// one stack channel per channel it paints (the base colour when it paints none), a renderer for every engine,
// and the version hash as the state.
#include "previewengines/src/LayersPresetPreviewsEngine.h"

#include "datapreview/src/DataPreviewUtils.h"
#include "datapreview/src/IDataPreview.h"
#include "datapreview/src/PreviewResources.h"
#include "datapreview/src/VersionHash.h"
#include "datautils/src/DocumentBuilders.h"
#include "engineintegration/src/EngineFrontEndBinding.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "previewengines/tests/SamplerFixture.h"
#include "previews/src/IPreviewsComputation.h"
#include "previews/src/PreviewComputationHints.h"
#include "resourcelayerspreset/src/ResourceLayersPreset.h"
#include "resources/src/ResourceScene.h"

#include <gtest/gtest.h>

namespace Qvx::PreviewEngines {
namespace {

// The previews' service over the module's preview sphere and an engine of the test's.
class SphereOnlyPreview : public IDataPreview
{
public:
    // Hands out a plain pointer; the front end stays owned by this object and is gone once
    // TearDown resets it.
    IEngineFrontEnd* engine() const override { return frontEnd.get(); }
    PreviewMesh meshMaps(int shape) const override
    {
        // The sphere answers for one shape alone. Another shape, or a sphere not yet created,
        // gives an empty mesh.
        if (shape != PreviewShapeEdges || !sphere)
            return {};
        // The mesh refers weakly to the scene, so `sphere` has to stay owned for as long as
        // previews are rendered.
        return PreviewMesh { WeakRef<ResourceScene>(sphere->selfReference().block(), sphere.get()), {} };
    }
    // No environment maps and no shaders are offered, so the engines under test have to render
    // without them.
    AbstractResource* environmentMap() const override { return nullptr; }
    AbstractResource* maskEnvironmentMap() const override { return nullptr; }
    ResourceShader* shader() const override { return nullptr; }
    ResourceShader* defaultShader() const override { return nullptr; }

    std::unique_ptr<IEngineFrontEnd> frontEnd;
    Owner<ResourceScene> sphere;
};

// Adds the previews' service and its sphere to the sampler fixture, which supplies the manager,
// the engine thread, the data document and the shelf.
class LayersPresetPreviewsEngineTest : public SamplerTest::SamplerFixture
{
protected:
    void SetUp() override
    {
        SamplerFixture::SetUp();
        // A skip or fatal failure in the base set-up returns from that function alone, so it has
        // to be checked here before anything is built on it.
        if (IsSkipped() || HasFatalFailure())
            return;
        registerLayersPresetClasses();
        initPreviewResources();
        preview.frontEnd = EngineFrontEndBinding::create(PaintEngine::previewBudgets(), &engineThread, "DataPreview");
        preview.sphere = ownScene(QStringLiteral("preview-sphere"), QUrl(QStringLiteral("qt:///preview_sphere.fbx")));
        ASSERT_TRUE(preview.sphere);
        preview.sphere->setLoadOptions(ResourceScene::LOAD_AS_STORED, 0, {});
        // Published last, once the front end and the sphere are in place. The instance is a plain
        // global pointer to a member, which TearDown must take back.
        IDataPreview::setInstance(&preview);
    }

    void TearDown() override
    {
        // Withdrawn first, so that nothing can find the service while its parts are being
        // destroyed.
        IDataPreview::setInstance(nullptr);
        // TearDown runs even after a skipped or failed set-up, when the manager may be missing or
        // not initialised.
        if (manager && manager->isInitialized())
            manager->runInContext([this] {
                // The engines go before the front end they render with, and both go inside the
                // manager's context.
                engines.clear();
                preview.frontEnd.reset();
            });
        preview.sphere = Owner<ResourceScene>();
        presets.clear();
        SamplerFixture::TearDown();
    }

    // A folder holding `layer`, kept as a preset of the shelf.
    ResourceLayersPreset* smartMaterial(const QString& name, const Object& layer)
    {
        // The layer goes into the folder's sub-stack, in the same document as the folder.
        Object group = createFolder(data);
        group.getObject("subStack").appendObject("items", layer);
        presets.push_back(ResourceLayersPreset::create(name, group, shelf));
        // A borrowed pointer: `presets` owns the resource until TearDown clears it.
        return presets.back().get();
    }

    // The engines are held through unique_ptr, so a reference returned earlier stays valid when a
    // later call makes the vector grow.
    LayersPresetPreviewsEngine& newEngine()
    {
        engines.push_back(std::make_unique<LayersPresetPreviewsEngine>());
        return *engines.back();
    }

    SphereOnlyPreview preview;
    std::vector<Owner<ResourceLayersPreset>> presets;
    std::vector<std::unique_ptr<LayersPresetPreviewsEngine>> engines;
};

TEST_F(LayersPresetPreviewsEngineTest, ASmartMaterialIsItsFolderOverABlackFillOnTheSphere)
{
    // The fill paints channel 1, the base colour, in pure red.
    ResourceLayersPreset* red
        = smartMaterial(QStringLiteral("red"), createFillLayer(data, 1, { { 1u, PaintData::Float3(1.f, 0.f, 0.f) } }));
    ASSERT_NE(red, nullptr);
    LayersPresetPreviewsEngine& engine = newEngine();
    const PreviewComputationHints hints(QSize(128, 128), 1, 1);
    std::unique_ptr<IPreviewsComputation> computation(engine.createComputation(red, hints));
    ASSERT_NE(computation, nullptr);
    QMap<QString, QImage> previews;
    // The computation is created outside the manager's context, but the rendering has to run
    // within it.
    manager->runInContext([&] { previews = computation->compute(hints); });
    const QImage picture = previews.value(QStringLiteral("__DEFAULT_PREVIEW__"));
    ASSERT_EQ(picture.size(), QSize(128, 128));
    // The sphere covers the middle of the picture and leaves the corners transparent.
    EXPECT_EQ(qAlpha(picture.pixel(64, 64)), 255);
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    // The folder's fill covers the black one.
    const QImage colour = previews.value(QStringLiteral("basecolor"));
    ASSERT_FALSE(colour.isNull());
    // Exactly red: the channel picture shows the painted value without lighting.
    EXPECT_EQ(colour.pixel(64, 64), qRgba(255, 0, 0, 255));
    // QMap sorts its keys, and '_' comes before 'b'. The list also shows that no channel beyond
    // the painted one was rendered.
    EXPECT_EQ(previews.keys(), (QStringList { QStringLiteral("__DEFAULT_PREVIEW__"), QStringLiteral("basecolor") }));

    // A second engine has a renderer of its own.
    std::unique_ptr<IPreviewsComputation> other(newEngine().createComputation(red, hints));
    EXPECT_NE(other, nullptr);
    // The computations are destroyed in the context too, not when the test's scope ends.
    manager->runInContext([&] {
        computation.reset();
        other.reset();
    });
}

TEST_F(LayersPresetPreviewsEngineTest, AFolderPaintingNothingIsShownInTheBaseColour)
{
    // A paint layer as created has no source that paints a channel, so the engine has to fall back
    // to the base colour.
    ResourceLayersPreset* empty = smartMaterial(QStringLiteral("empty"), createPaintLayer(data));
    ASSERT_NE(empty, nullptr);
    const PreviewComputationHints hints(QSize(64, 64), 1, 1);
    std::unique_ptr<IPreviewsComputation> computation(newEngine().createComputation(empty, hints));
    ASSERT_NE(computation, nullptr);
    QMap<QString, QImage> previews;
    manager->runInContext([&] { previews = computation->compute(hints); });
    EXPECT_EQ(previews.keys(), (QStringList { QStringLiteral("__DEFAULT_PREVIEW__"), QStringLiteral("basecolor") }));
    // Under the black fill.
    EXPECT_EQ(previews.value(QStringLiteral("basecolor")).pixel(32, 32), qRgba(0, 0, 0, 255));
    manager->runInContext([&] { computation.reset(); });

    // Nothing without the previews' service, nor for another kind of resource.
    IDataPreview::setInstance(nullptr);
    EXPECT_EQ(newEngine().createComputation(empty, hints), nullptr);
    // The service is put back so that the next null can come only from the kind of resource, a
    // tool preset.
    IDataPreview::setInstance(&preview);
    EXPECT_EQ(
        newEngine().createComputation(preset(QStringLiteral("tool"), PaintData::Float3(1, 1, 1)), hints), nullptr);
}

TEST_F(LayersPresetPreviewsEngineTest, TheStateIsTheVersionHash)
{
    ResourceLayersPreset* red = smartMaterial(QStringLiteral("red"), createPaintLayer(data));
    ASSERT_NE(red, nullptr);
    LayersPresetPreviewsEngine& engine = newEngine();
    // The state is taken from the version bytes, so it changes when the resource's version does,
    // without rendering anything.
    EXPECT_EQ(engine.stateHash(red), versionHash(red->version()));
    EXPECT_NE(engine.stateHash(red), 0u);
    EXPECT_EQ(engine.stateHash(nullptr), 0u);
    // Bytes count as signed values.
    EXPECT_EQ(versionHash(QByteArray()), 0u);
    EXPECT_EQ(versionHash(QByteArray("abc")), 0xa16fb515711ull);
    // A lone 0xff byte enters as -1; read as 255 it would give a result 256 higher.
    EXPECT_EQ(versionHash(QByteArray("\xff")), 0x9e3779b8ull);
}

} // namespace
} // namespace Qvx::PreviewEngines
