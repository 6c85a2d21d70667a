// A project painted by the paint engine itself and exported: a 64 x 64 texture set on the one-quad scene with
// an RGB8 base colour and an L8 roughness channel, each filled with its own plain colour by a fill in one
// colour layer. The stacks export job renders through the render service's own delegate over the running
// engine and writes one 8-bit PNG per channel; each file must equal, pixel for pixel, the engine's read-back
// of that channel (ImageMagick "compare -metric AE" 0).

#include "RealEngineFixture.h"
#include "archive/src/ArchiveSchemes.h"
#include "engineintegration/src/RenderServiceDelegate.h"
#include "export/src/ExportPlaceholders.h"
#include "export/src/ExporterConfiguration.h"
#include "export/src/StacksExportJob.h"
#include "image/src/Surface.h"
#include "oglutils/src/OpenGlManager.h"
#include "oglutils/src/ScreenQuad.h"
#include "paintdata/src/DataSharedValues.h"
#include "paintengine/src/core/EngineOutput.h"
#include "paintengine/tests/support/QuadSceneFixture.h"
#include "renderservice/src/RenderService.h"
#include "shaders/src/TextureCache.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <cstdlib>
#include <cstring>

using namespace EngineIntegrationTest;
using Qvx::PaintEngine::Test::QuadScene;

namespace {

constexpr int kLog2Size = 6;
constexpr int kSize = 1 << kLog2Size;

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return program + QStringLiteral(" did not finish");
    return QString::fromLocal8Bit(process.readAll()).trimmed();
}

// The top left pixel of a file, as ImageMagick reads it.
QString corner(const QString& file)
{
    return run(QStringLiteral("convert"), { file + QStringLiteral("[1x1+0+0]"), QStringLiteral("txt:-") });
}

// An engine read-back as an image of the exported file's layout: RGB for a colour channel, grey for a
// one-component one; row 0 on top.
QImage imageOf(const Surfaces::Surface& surface, bool grey)
{
    QImage image(surface.width(), surface.height(), grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    const int stride = surface.format() == Image::RGBA8 ? 4 : 2;
    const int components = grey ? 1 : 3;
    for (int y = 0; y < surface.height(); ++y) {
        const uint8_t* from = surface.row(y);
        uchar* to = image.scanLine(y);
        for (int x = 0; x < surface.width(); ++x)
            std::memcpy(to + x * components, from + x * stride, size_t(components));
    }
    return image;
}

class ExportedFillMapsTest : public RealEngineFixture
{
protected:
    void SetUp() override
    {
        RealEngineFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(quad.load());

        material.setPrimitive("sceneMaterialUID", Primitive(quad.materialUid));
        material.setPrimitive("sceneMaterialName", Primitive(std::string("Body")));
        material.setPrimitive("resolutionLog2", Primitive(Int2(kLog2Size, kLog2Size)));
        stack.removeAt("channels", 1);
        stack.removeAt("channels", 0);
        addChannel(stack, Qvx::PaintData::DataChannelType_BaseColor, Qvx::PaintData::DataChannelFormat_sRGB8);
        addChannel(stack, Qvx::PaintData::DataChannelType_Roughness, Qvx::PaintData::DataChannelFormat_L8);
        Object layers = stack.getObject("stack");
        layerStackUid = layers.uid();
        Object actions = addColorLayer(layers);
        addFill(actions, Qvx::PaintData::DataChannelType_BaseColor, { 0.2f, 0.6f, 0.9f });
        addFill(actions, Qvx::PaintData::DataChannelType_Roughness, { 0.3f, 0.3f, 0.3f });

        SceneResources resources;
        resources.meshScene = quad.scene.get();
        resources.collisionMesh = quad.collision.get();
        integration = std::make_unique<EngineIntegration>(
            1, &thread, resources, &context, "TEST", EngineIntegration::TiledOutputs, realServices());
        ASSERT_NE(real, nullptr);
        delegate = new RenderServiceDelegate;
        RenderService::instance().setDelegate(delegate);
        delegate->setEngineIntegration(integration.get());

        // The export's GL worker, in the engine's share group; its default textures and quad are its own.
        exportThread.setObjectName(QStringLiteral("Material Sampling Thread"));
        exportThread.start();
        manager->createThreadContext(&exportThread, true);
        OGLHelpers::forgetScreenQuad();
        releaseWorkerObjects();
    }
    void TearDown() override
    {
        releaseWorkerObjects();
        exportThread.quit();
        exportThread.wait();
        RenderService::instance().setDelegate(nullptr);
        integration.reset(); // before the scene it paints on
        quad.reset();
        RealEngineFixture::TearDown();
    }
    static void releaseWorkerObjects()
    {
        OpenGlManager::runOnWorkerThread([](OglUtils::OglContextData&) {
            OGLHelpers::releaseTextureCache();
            OGLHelpers::releaseScreenQuad();
        }).wait();
    }

    // The engine's flattened result of `channel`, read back from its GL texture by the render service.
    RenderSurfaceList::value_type readBack(int channel)
    {
        RenderDesc d;
        d.uid = layerStackUid;
        d.resolutionLog2 = { { kLog2Size, kLog2Size } };
        d.channel = channel;
        d.renderOptions.kind = PaintEngine::PostProcessSettings::Flattened;
        RenderSurfaceList got;
        bool done = false;
        RenderService::instance().render(
            RenderDescList { d }, SurfaceRenderCallback([&](const RenderDescList&, const RenderSurfaceList& s) {
                got = s;
                done = true;
            }));
        EXPECT_TRUE(spinUntil([&] { return done; }, 60000));
        return got.size() == 1 ? got[0] : RenderSurfaceList::value_type();
    }

    std::unique_ptr<AbstractArchive> fileScheme { createFileScheme() };
    QuadScene quad;
    QTemporaryDir folder;
    QThread exportThread;
    RenderServiceDelegate* delegate = nullptr; // owned by the service
    uint64_t layerStackUid = 0;
};

} // namespace

TEST_F(ExportedFillMapsTest, EachWrittenMapEqualsTheEnginesReadBackOfItsChannel)
{
    ExporterConfiguration config(nullptr);
    config.setExportPath(folder.path());
    config.setPresetUrl(ExporterConfiguration::defaultPresetUrl());
    config.setFileFormat(QStringLiteral("png"));
    config.setBitDepth(1);
    config.setPadding(0);
    config.setDithering(0);
    ExportHost host;
    ExportPathResolver resolver(QVariant(), QUrl(), {});
    StacksExportJob job(&config, host, &resolver, { stack });
    QMap<Object, ExportedMaps> announced;
    QObject::connect(&job, &StacksExportJob::exportAboutToStart, &job,
        [&announced](const QMap<Object, ExportedMaps>& maps) { announced = maps; });
    job.start();
    const StacksExportJob::Results results = job.results();
    ASSERT_EQ(results.status, 1) << log->all().join('\n').toStdString();
    EXPECT_EQ(results.maps, announced);
    ASSERT_EQ(results.maps.value(stack).size(), 2);

    const struct
    {
        int channel;
        const char* file;
        bool grey;
        std::array<int, 3> bytes; // 255 x the fill's value; sRGB-encoded for the colour
    } rows[] = {
        { Qvx::PaintData::DataChannelType_BaseColor, "Body_Base_Color.png", false, { 124, 203, 243 } },
        { Qvx::PaintData::DataChannelType_Roughness, "Body_Roughness.png", true, { 76, 0, 0 } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const QString written = folder.filePath(QString::fromLatin1(row.file));
        bool listed = false;
        for (const ExportedMap& map : results.maps.value(stack))
            listed = listed || QFileInfo(map.path()) == QFileInfo(written);
        EXPECT_TRUE(listed);
        // Every texel holds the fill's colour: the base colour sRGB-encoded, the roughness as given.
        for (int c = 0; c < (row.grey ? 1 : 3); ++c) {
            const QString range = run(QStringLiteral("convert"),
                { written, QStringLiteral("-channel"), QString(QLatin1Char("RGB"[c])), QStringLiteral("-separate"),
                    QStringLiteral("-format"), QStringLiteral("%[fx:round(255*minima)] %[fx:round(255*maxima)]"),
                    QStringLiteral("info:") });
            const QStringList bounds = range.split(QLatin1Char(' '));
            ASSERT_EQ(bounds.size(), 2) << range.toStdString();
            EXPECT_LE(std::abs(bounds[0].toInt() - row.bytes[c]), 1) << c << ": " << range.toStdString();
            EXPECT_LE(std::abs(bounds[1].toInt() - row.bytes[c]), 1) << c << ": " << range.toStdString();
        }
        EXPECT_EQ(run(QStringLiteral("identify"), { QStringLiteral("-format"), QStringLiteral("%w %h %z"), written }),
            QStringLiteral("%1 %1 8").arg(kSize));

        const RenderSurfaceList::value_type painted = readBack(row.channel);
        ASSERT_TRUE(painted);
        ASSERT_EQ(painted->width(), kSize);
        ASSERT_EQ(painted->height(), kSize);
        const QString expected = folder.filePath(QStringLiteral("engine_%1.png").arg(row.channel));
        ASSERT_TRUE(imageOf(*painted, row.grey).save(expected));
        EXPECT_EQ(run(QStringLiteral("compare"),
                      { QStringLiteral("-metric"), QStringLiteral("AE"), written, expected, QStringLiteral("null:") }),
            QStringLiteral("0"))
            << corner(written).toStdString() << " / engine " << corner(expected).toStdString();
    }
}
