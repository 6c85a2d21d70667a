// Procedural materials' previews on llvmpipe, on packages written by the material engine's authoring tool (tested
// by 7-Zip, their descriptions read by xmllint): flat outputs under their usage names with the lowest usage as
// the thumbnail, material graphs on the lit sphere, the alpha output masking every image, the red fallback, and
// the hashes the previews are cached under.
#include "previewengines/src/DataSourceProcedural.h"

#include "archive/src/FileSystemArchive.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datapreview/src/VersionHash.h"
#include "datapreview/tests/PreviewEngineFixture.h"
#include "datautils/src/ProceduralResourceRef.h"
#include "datautils/src/SourceBuilders.h"
#include "engines/materialengine/tests/AuthoredPackage.h"
#include "oglutils/src/OffscreenContext.h"
#include "previewengines/tests/TestDataPreview.h"
#include "previews/src/IPreviewsComputation.h"
#include "previews/src/PreviewComputationHints.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/TavrelPools_.h"
#include "resources/src/TavrelsPoolGL.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace Qvx::PreviewEngines {
namespace {

const bool kDefaultFormatSet = (OGLHelpers::setDefaultSurfaceFormat(), true);
const QString kDefault = QStringLiteral("__DEFAULT_PREVIEW__");

// Red base colour, a flat normal, a numeric output, a second (blue) base colour, a grey ramp without usage.
const char kFlatGraph[] = "node red uniform 0.8 0.2 0.1 1\n"
                          "node up uniform 0.5 0.5 1 1\n"
                          "node blue uniform 0.1 0.2 0.9 1\n"
                          "node ramp gradient 0 0 0 1 1 1 1 1\n"
                          "output 1 albedo image red\nusage 1 baseColor\n"
                          "output 2 nrm image up\nusage 2 normal\n"
                          "output 3 level mean ramp\n"
                          "output 4 tint image blue\nusage 4 baseColor\n"
                          "output 5 Mystery image ramp\n";
// The normal listed first, then the base colour, and an opacity ramp.
const char kMaskedGraph[] = "node red uniform 0.8 0.2 0.1 1\n"
                            "node up uniform 0.5 0.5 1 1\n"
                            "node ramp gradient 0 0 0 1 1 1 1 1\n"
                            "output 1 nrm image up\nusage 1 normal\n"
                            "output 2 albedo image red\nusage 2 baseColor\n"
                            "output 3 Opacity image ramp\nusage 3 opacity\n";

class DataSourceProceduralTest : public test::PreviewEngineFixture
{
protected:
    void SetUp() override
    {
        // The engine thread's procedural pool paints the graphs on the sphere; the CPU pool renders flat outputs.
        QSettings().setValue(Tavrels::TavrelsPoolGL::fallbackPathKey(), QStringLiteral(LIMNEX_GL_ENGINE));
        pools = Tavrels::TavrelPools_::create();
        QSettings().remove(Tavrels::TavrelsPoolGL::fallbackPathKey());
        ASSERT_TRUE(pools && pools->pool(1));
        pools->moveGLPoolToThread(&engineThread);
        PreviewEngineFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(folder.mount());
        packages = registry.createContext(QStringLiteral("packages"), &folder);
        service.frontEnd = engine.get();
        service.sphere = sphereMesh();
        service.bothShapes = true;
        IDataPreview::setInstance(&service);
        engines = std::make_unique<DataSourceProcedural>();
    }

    void TearDown() override
    {
        IDataPreview::setInstance(nullptr);
        tearDownWith([this] {
            computation.reset();
            engines.reset();
            service.collision = Owner<ResourceCollisionMesh>();
            // As at the application's quit: the engine, then the pools while the engine's thread still runs.
            engine.reset();
            pools.reset();
        });
        owned.clear();
        if (packages)
            registry.removeContext(packages);
    }

    // Writes the package `name` of that graph text with the authoring tool, has 7-Zip test it and xmllint read
    // its description, opens it and gives its graph the usage.
    ResourceTavrelPackage* author(const QString& name, const char* graphText, AbstractResource::Usages usage)
    {
        const QByteArray text = QStringLiteral("tavrel-graph 1\npackage %1\ngraph %1\n").arg(name).toUtf8() + graphText;
        EXPECT_EQ(
            TavrelEngine::test::authorPackage(QStringLiteral(LIMNEX_TVAR_AUTHOR), dir.path(), name, text), QString());
        owned.push_back(ResourceTavrelPackage::create(name, QUrl(QLatin1Char('/') + name + ".tvar"), packages, "v1"));
        ResourceTavrelPackage* made = owned.back().get();
        if (made)
            if (ResourceTavrel* first = graphOf(made))
                first->setUsage(usage);
        return made;
    }

    static ResourceTavrel* graphOf(ResourceTavrelPackage* package)
    {
        const std::vector<LockedRef<ResourceTavrel>> graphs = package->graphs();
        return graphs.empty() ? nullptr : graphs.front().get();
    }

    QMap<QString, QImage> compute(IPreviewsComputation* made)
    {
        computation.reset(made);
        if (!computation)
            return {};
        return computation->compute(hints);
    }

    static QRgb centre(const QImage& image) { return image.pixel(image.width() / 2, image.height() / 2); }

    const PreviewComputationHints hints { QSize(128, 128), 1, 1 };
    std::unique_ptr<Tavrels::TavrelPools_> pools;
    QTemporaryDir dir;
    FileSystemArchive folder { QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite };
    ResourceContext* packages = nullptr;
    std::vector<Owner<ResourceTavrelPackage>> owned;
    test::TestDataPreview service;
    DataContext data;
    std::unique_ptr<DataSourceProcedural> engines;
    std::unique_ptr<IPreviewsComputation> computation;
};

TEST_F(DataSourceProceduralTest, AFlatGraphHasItsImageOutputsByUsageAndTheLowestUsageAsThumbnail)
{
    ResourceTavrelPackage* package = author(QStringLiteral("flat"), kFlatGraph, AbstractResource::TEXTURE);
    ASSERT_TRUE(package);
    ResourceTavrel* graph = graphOf(package);
    ASSERT_TRUE(graph);
    const QMap<QString, QImage> previews = compute(engines->createComputation(graph, hints));
    // The numeric output is left out, the second base colour is not rendered again.
    EXPECT_EQ(previews.keys(),
        (QStringList { kDefault, QStringLiteral("basecolor"), QStringLiteral("normal"), QStringLiteral("unknown") }));
    const QImage base = previews.value(QStringLiteral("basecolor"));
    ASSERT_EQ(base.size(), QSize(128, 128));
    EXPECT_NEAR(qRed(centre(base)), 204, 2);
    EXPECT_NEAR(qBlue(centre(base)), 26, 2);
    EXPECT_EQ(previews.value(kDefault), base);
    EXPECT_NEAR(qBlue(centre(previews.value(QStringLiteral("normal")))), 255, 2);
    const QImage ramp = previews.value(QStringLiteral("unknown"));
    EXPECT_LT(qRed(ramp.pixel(2, 64)), qRed(ramp.pixel(125, 64)));
    EXPECT_EQ(computation->cacheVariant(), -1);
}

TEST_F(DataSourceProceduralTest, AnOpacityOutputMasksEveryImageOfAPackage)
{
    ResourceTavrelPackage* package = author(QStringLiteral("masked"), kMaskedGraph, AbstractResource::TEXTURE);
    ASSERT_TRUE(package);
    const QMap<QString, QImage> previews = compute(engines->createComputation(package, hints));
    EXPECT_EQ(previews.keys(),
        (QStringList { QStringLiteral("Opacity"), kDefault, QStringLiteral("basecolor"), QStringLiteral("normal") }));
    // The base colour is the lowest usage, though the normal comes first; its colour stays, its alpha follows
    // the ramp.
    const QImage base = previews.value(kDefault);
    ASSERT_EQ(base.size(), QSize(128, 128));
    EXPECT_EQ(base, previews.value(QStringLiteral("basecolor")));
    EXPECT_LT(qAlpha(base.pixel(2, 64)), 10);
    EXPECT_GT(qAlpha(base.pixel(125, 64)), 245);
    EXPECT_NEAR(qAlpha(base.pixel(64, 64)), 128, 6);
    EXPECT_NEAR(qRed(base.pixel(125, 64)), 204, 2);
    EXPECT_LT(qAlpha(previews.value(QStringLiteral("normal")).pixel(2, 64)), 10);
}

TEST_F(DataSourceProceduralTest, AMaterialIsALitSphereWithItsChannels)
{
    ResourceTavrelPackage* package = author(QStringLiteral("material"), kFlatGraph, AbstractResource::MATERIAL);
    ASSERT_TRUE(package);
    const QMap<QString, QImage> previews = compute(engines->createComputation(graphOf(package), hints));
    ASSERT_TRUE(previews.contains(QStringLiteral("basecolor"))) << previews.keys().join(' ').toStdString();
    ASSERT_TRUE(previews.contains(QStringLiteral("normal"))) << previews.keys().join(' ').toStdString();
    const QImage sphere = previews.value(kDefault);
    ASSERT_EQ(sphere.size(), QSize(128, 128));
    // The sphere, though the base colour has the lowest usage: opaque and lit at the centre, empty at a corner.
    EXPECT_EQ(qAlpha(centre(sphere)), 255);
    EXPECT_GT(qRed(centre(sphere)) + qGreen(centre(sphere)) + qBlue(centre(sphere)), 30);
    EXPECT_EQ(qAlpha(sphere.pixel(1, 1)), 0);
    EXPECT_NE(sphere, previews.value(QStringLiteral("basecolor")));
    // The paint engine filled the base colour channel with the graph's red.
    const QImage base = previews.value(QStringLiteral("basecolor"));
    EXPECT_GT(qRed(centre(base)), qBlue(centre(base)) + 100);
    EXPECT_EQ(computation->cacheVariant(), 9);
}

TEST_F(DataSourceProceduralTest, ASourceIsPreviewedFromItsCopyAndAMissingGraphGivesTheRedFallback)
{
    ResourceTavrelPackage* package = author(QStringLiteral("source"), kFlatGraph, AbstractResource::TEXTURE);
    ASSERT_TRUE(package);
    const std::unique_ptr<ProceduralResourceRef> ref = ProceduralResourceRef::create(graphOf(package), Object());
    Object source = createProceduralSource(data, *ref, 0);
    computation.reset(engines->createComputation(source, hints));
    ASSERT_TRUE(computation);
    // Later edits do not reach the computation.
    source.getObject("procedural").setPrimitive("urlToTvsRes", Primitive(std::string("qvx://nowhere/none")));
    const QMap<QString, QImage> previews = computation->compute(hints);
    EXPECT_TRUE(previews.contains(QStringLiteral("normal"))) << previews.keys().join(' ').toStdString();
    EXPECT_NEAR(qRed(centre(previews.value(kDefault))), 204, 2);

    const QMap<QString, QImage> missing = compute(engines->createComputation(source, hints));
    ASSERT_EQ(missing.keys(), QStringList { kDefault });
    EXPECT_EQ(missing.value(kDefault).pixel(3, 3), qRgba(255, 0, 0, 255));
    EXPECT_EQ(computation->cacheVariant(), -1);
    EXPECT_EQ(compute(engines->createComputation(Object(), hints)).value(kDefault).pixel(0, 0), qRgba(255, 0, 0, 255));
}

TEST_F(DataSourceProceduralTest, ARootOfAnotherClassIsABadTypedAccess)
{
    computation.reset(engines->createComputation(data.createObject("DataSourceUniform"), hints));
    ASSERT_TRUE(computation);
    try {
        computation->compute(hints);
        ADD_FAILURE() << "no data error";
    } catch (const DataException& exception) {
        EXPECT_TRUE(QString::fromStdString(exception.what()).contains(QStringLiteral("Bad typed access")))
            << exception.what();
    }
    EXPECT_EQ(engines->createComputation(static_cast<AbstractResource*>(nullptr), hints), nullptr);
}

TEST_F(DataSourceProceduralTest, SourcesDifferingOnlyInUidsHashEqualAndResourcesHashTheirVersionAndOne)
{
    ResourceTavrelPackage* package = author(QStringLiteral("hashed"), kFlatGraph, AbstractResource::TEXTURE);
    ASSERT_TRUE(package);
    const std::unique_ptr<ProceduralResourceRef> ref = ProceduralResourceRef::create(graphOf(package), Object());
    const Object source = createProceduralSource(data, *ref, 0);
    const Object copy = source.clone();
    ASSERT_NE(copy.uid(), source.uid());
    EXPECT_EQ(engines->stateHash(copy), engines->stateHash(source));
    Object changed = source.clone();
    changed.setPrimitive("opacity", Primitive(0.5f));
    EXPECT_NE(engines->stateHash(changed), engines->stateHash(source));
    EXPECT_EQ(engines->stateHash(package), versionHash(package->version() + "1"));
    EXPECT_EQ(versionHash(QByteArray("abc")), 0xa16fb515711ull);
    EXPECT_EQ(versionHash(QByteArray(1, char(0xff))), 0x9e3779b8ull);
}

TEST(DataSourceProceduralMask, GreyBecomesTheAlphaOfWhite)
{
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 255, 255, 255));
    image.setPixel(1, 0, qRgba(90, 0, 0, 200));
    image.setPixel(2, 0, qRgba(10, 20, 30, 0));
    const QImage mask = DataSourceProcedural::greyToAlphaMask(image);
    EXPECT_EQ(mask.pixel(0, 0), qRgba(255, 255, 255, 255));
    EXPECT_EQ(mask.pixel(1, 0), qRgba(255, 255, 255, 200 * 30 / 255));
    EXPECT_EQ(qAlpha(mask.pixel(2, 0)), 0);
}

} // namespace
} // namespace Qvx::PreviewEngines
