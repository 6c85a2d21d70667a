// What a shader's sampler tweaks show on a mesh: Debian's textured glTF box through the viewport scene, drawn by
// a 3D camera on llvmpipe with a shader whose emissive colour is its sampler parameter. A tweak naming a PNG of two
// colours shows both halves; an empty tweak shows the parameter's default colour, the same over
// the whole box. In the mesh-map display the solo material shows the ambient-occlusion map once its delayed load
// has run.
#include "archive/src/FileSystemArchive.h"
#include "data/src/DataContext.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MeshMapUsage.h"
#include "datautils/src/ResourceLookup.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OpenGlManager.h"
#include "oglutils/src/QGLManager_.h"
#include "oglutils/src/ScreenQuad.h"
#include "paintdata/src/PaintDataClasses.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/GraphicsScene.h"
#include "painteditor/src/GraphicsSceneSynchronizer.h"
#include "painteditor/src/ResourceSamplerService.h"
#include "painteditor/src/ViewerSettingsData.h"
#include "painteditor/src/ViewerSettingsDefaults.h"
#include "painteditor/src/ViewportMeshSet.h"
#include "renderer/src/CameraRenderer.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/GenericMaterial.h"
#include "renderer/src/Mask.h"
#include "renderer/src/SceneMeshes.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/Transform.h"
#include "renderer/src/World.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ResourceShader.h"
#include "shaders/src/ShaderResources.h"
#include "shaders/src/TextureCache.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx {
namespace {

// Side of the square render target. The coverage thresholds are fractions of its 64 * 64 = 4096
// pixels: a twentieth is 204 and a tenth is 409 after integer division.
constexpr int kSize = 64;
// One number ties three places together: the load options give it to the box's material,
// setTextureSetShader binds that material to shader slot 0, and the mesh-map test writes it as the
// texture set's sceneMaterialUID. They have to agree for the box to show anything expected.
constexpr uint64_t kBoxUid = 5;
const char kBoxFolder[] = "/usr/share/assimp/models/glTF2/BoxTextured-glTF";

// The albedo is black and the sampled colour goes out as emission, so the pixels follow the
// texture rather than the lighting. The default colour is pure green, which does not occur in the
// red and blue picture, so a fallback can't be mistaken for the image.
const char kEmissiveShader[]
    = R"(//: param custom { "default": "", "default_color": [0.0, 1.0, 0.0], "label": "Picture" }
uniform sampler2D picture_tex;
void shade(V2F inputs)
{
  albedoOutput(vec3(0.0));
  emissiveColorOutput(texture(picture_tex, inputs.tex_coord).rgb);
}
)";

class ImageSamplerService : public IResourceSamplerService
{
public:
    OGLHelpers::SharedTexture imageTexture(ResourceImage* image) override
    {
        // 8 by 8 is the size writeHalves() gives its pictures.
        return OGLHelpers::resourceTexture(image, 8, 8);
    }
    std::optional<ChannelTextures> materialTextures(QObject*, Completion, const QSize&, int) override
    {
        // The tests only put images in samplers, so a request for a material's textures gets no
        // answer and the completion is not called.
        return std::nullopt;
    }
};

// The mesh-map display of ambient occlusion; nothing selected.
class MeshMapDisplay : public ISceneViewerSettings, public ISceneSelectionState
{
public:
    // The record lives in the caller's data context and holds just the usage. The same usage has
    // to be given to setMeshMapUrl() for the display to find the map.
    explicit MeshMapDisplay(DataContext& context)
        : record(context.createObject("SettingsAdditionalMap"))
    {
        record.setPrimitive("meshMapUsage", Primitive(int32_t(MeshMapUsage_AmbientOcclusion)));
    }
    int currentMode() const override { return ViewerMode::AdditionalMap; }
    // Only the mode that currentMode() reports has settings; a request for another mode gets a
    // null object.
    Object settingsData(int mode) const override { return mode == ViewerMode::AdditionalMap ? record : Object(); }
    uint32_t soloChannelType() const override { return 1; }
    int selectionState() const override { return 1; }

    Object record;
};

// An 8 x 8 RGB picture of two halves.
bool writeHalves(const QString& path, QRgb left, QRgb right)
{
    QImage picture(8, 8, QImage::Format_RGB888);
    // Columns 0 to 3 take the left colour and columns 4 to 7 the right one, in each row.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            picture.setPixel(x, y, x < 4 ? left : right);
    // QImage picks the file format from the path's extension. A failed save comes back as false,
    // which the callers assert on, since a missing file would otherwise only show up later as a
    // wrong colour.
    return picture.save(path);
}

class CustomTexturesDrawTest : public ::testing::Test
{
protected:
    // Builds the whole chain once per test: classes, GL context, archives, box, picture, shader,
    // scene and camera. A skip or a failed assertion leaves this method early, yet TearDown()
    // still runs, so members may then be null.
    void SetUp() override
    {
        if (!QFile::exists(QString::fromLatin1(kBoxFolder) + QStringLiteral("/BoxTextured.gltf")))
            GTEST_SKIP() << "assimp-testmodels is not installed";
        PaintData::registerPaintDataClasses();
        registerViewerSettingsClasses();
        initShaderResources();
        manager = std::make_unique<QGLManager_>();
        if (!manager->isInitialized())
            GTEST_SKIP() << "no usable OpenGL";
        // The context belongs to the test's own thread, from which the later runInContext and
        // runWithContextData calls are made.
        manager->createThreadContext(QThread::currentThread(), false);
        // The temporary folder is mounted for writing and takes the files the tests make; the
        // installed model folder is mounted read-only. Each context is given a bare pointer to its
        // archive, so the archives must stay alive as long as the contexts are used.
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        ASSERT_TRUE(folder->mount());
        shelf = registry.createContext(QStringLiteral("shelf"), folder.get());
        models = std::make_unique<FileSystemArchive>(
            QUrl::fromLocalFile(QString::fromLatin1(kBoxFolder)), AbstractArchive::ReadOnly);
        ASSERT_TRUE(models->mount());
        box = ownResource(new ResourceScene(QStringLiteral("box"),
            QUrl::fromLocalFile(QString::fromLatin1(kBoxFolder) + QStringLiteral("/BoxTextured.gltf")),
            registry.createContext(QStringLiteral("models"), models.get())));
        // The material called "Texture" in the glTF file gets the uid 5. The options are set
        // before the mesh set is created from the box.
        box->setLoadOptions(ResourceScene::IMPORT_NORMALIZED, 0, { { QByteArray("Texture"), kBoxUid } });
        meshes = ViewportMeshSet::create(world, box.get());
        ASSERT_TRUE(meshes->renderableMeshes());

        ASSERT_TRUE(writeHalves(dir.filePath("picture.png"), qRgb(255, 0, 0), qRgb(0, 0, 255)));
        image = ResourceImage::create(
            QStringLiteral("picture.png"), QUrl::fromLocalFile(dir.filePath("picture.png")), shelf, "1.png");
        ASSERT_TRUE(image);
        QFile code(dir.filePath("emissive.glsl"));
        ASSERT_TRUE(code.open(QIODevice::WriteOnly));
        code.write(kEmissiveShader);
        // Closing flushes the source to disk; the shader is then read from that file by its URL.
        code.close();
        shader = ownShader(QStringLiteral("emissive.glsl"), QUrl::fromLocalFile(code.fileName()), shelf, {});
        ASSERT_TRUE(shader);
        // The installed pointer is to a member of the fixture, so TearDown() takes it out again
        // before the fixture goes.
        installResourceSamplerService(&service);

        // The scene is made with the context current, and TearDown() destroys it the same way.
        OpenGlManager::runInContext([&] {
            scene = std::make_unique<GraphicsScene>(&world);
            scene->setSceneMeshes(meshes.get());
        });
        camera = std::make_unique<ecs::ScopedEntity>(world);
        // render() draws the cameras for ecs::Viewer3D, so that flag has to be among those given
        // here.
        K7Renderer::addCamera3D(*camera, ecs::Viewer3D | ecs::Scene3D);
        ecs::Camera& component = world.registry.get<ecs::Camera>(camera->entity());
        // The aspect of 1 belongs to the square viewport set below; a target that is not square
        // would need both changed, or the box is stretched.
        component.setProjection(K7Renderer::makePerspective(float(M_PI / 4), 1.f, 0.1f, 100.f));
        component.viewport = K7Renderer::Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(kSize, kSize));
        world.registry.get<ecs::Transform<>>(camera->entity()).local
            = K7Renderer::cameraLookingAt(Eigen::Vector3f(0.f, 0.f, 3.f));
    }
    // Takes things down from user to used: the synchronizer before the scene and meshes it points
    // to, the scene before the meshes, the resources before their archives, and the GL manager
    // last. It also runs after a skipped SetUp(), so each step has to cope with members that were
    // never filled.
    void TearDown() override
    {
        setResourceLookup(nullptr);
        synchronizer.reset();
        installResourceSamplerService(nullptr);
        camera.reset();
        // The compositor's screen quad lives in this test's context, which goes below.
        if (manager && manager->isInitialized())
            OpenGlManager::runInContext([&] {
                scene.reset();
                OGLHelpers::releaseScreenQuad();
            });
        meshes.reset();
        shader = Owner<ResourceShader>();
        image = Owner<ResourceImage>();
        box = Owner<ResourceScene>();
        models.reset();
        folder.reset();
        manager.reset();
    }

    // One viewer frame: the slot's shader and tweak, the scene's update, the 3D camera into an RGBA8 target.
    std::vector<uint8_t> frame(const QString& tweakValue)
    {
        // The slot object is new on each call, so a later call replaces the earlier tweak instead
        // of adding a second one to it.
        Object slot = data.createObject("ShaderData");
        Object tweak = data.createObject("DataTweakResourceUrl");
        // The identifier has to equal the name of the sampler uniform in kEmissiveShader, or the
        // tweak reaches no sampler.
        tweak.setPrimitive("identifier", Primitive(std::string("picture_tex")));
        tweak.setPrimitive("value", Primitive(tweakValue.toStdString()));
        slot.appendObject("tweaks", tweak);
        return render([&](OglUtils::OglContextData& context) {
            scene->setShader(0, shader.get(), slot);
            scene->setSoloMode(2);
            // Sends the material with the box's uid to slot 0, the slot the shader was just put
            // in.
            scene->setTextureSetShader(kBoxUid, 0);
            scene->update(context);
        });
    }

    // Runs `before` and the drawing in one context session, then returns the target as tightly
    // packed RGBA bytes, 64 * 64 * 4 = 16384 of them. The callback is where a test changes the
    // scene, since scene updates need the context data.
    std::vector<uint8_t> render(const std::function<void(OglUtils::OglContextData&)>& before)
    {
        std::vector<uint8_t> out(size_t(kSize * kSize * 4));
        OpenGlManager::runWithContextData([&](OglUtils::OglContextData& context) {
            before(context);
            // The target lives only as long as this lambda, so the pixels must be read back before
            // it ends.
            const K7Renderer::OwnedTexture target = K7Renderer::OwnedTexture::create(
                OglUtils::OglTextureDesc { kSize, kSize, OglUtils::OglTextureDesc::Immutable, GL_RGBA8 });
            context.framebufferBinder.attachTextures(target.texture(), 0, OglUtils::OglTexture {});
            const float ratio[2] = { 1.f, 1.f };
            const float black[4] = { 0.f, 0.f, 0.f, 1.f };
            // The background is black, which coverage() skips by its colour sum. Its alpha of 1
            // plays no part there, as coverage() doesn't look at alpha.
            K7Renderer::FrameDescription(target.texture().desc, ratio).clear(context, black, 1.f, GL_COLOR_BUFFER_BIT);
            K7Renderer::renderCameras(
                ecs::Viewer3D, K7Renderer::RenderFilter(), world, 1.f, target.texture(), context, 1);
            glBindTexture(GL_TEXTURE_2D, target.texture().id);
            // Rows of 64 * 4 = 256 bytes need no padding at the default alignment either; setting
            // 1 makes the layout independent of the pack state the renderer leaves and of a later
            // change to kSize.
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            // Writes as many bytes as the texture holds without knowing the vector's size, so
            // `out` must match the target's size and format.
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
            glBindTexture(GL_TEXTURE_2D, 0);
        });
        return out;
    }

    struct Coverage
    {
        int red = 0, green = 0, blue = 0, other = 0;
        int covered() const { return red + green + blue + other; }
    };
    // Covered pixels by their dominant primary.
    static Coverage coverage(const std::vector<uint8_t>& rgba)
    {
        Coverage c;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            const int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
            // Near-black pixels count as background: a sum of 24 is skipped, 25 is counted.
            if (r + g + b <= 24)
                continue;
            // A primary must exceed twice the sum of the other two, so at most one branch can
            // hold. (200, 40, 30) is red because 200 > 140; (200, 60, 50) is not, as 200 < 220,
            // and counts as other, as do blended pixels at the seam between the halves.
            if (r > 2 * (g + b))
                ++c.red;
            else if (g > 2 * (r + b))
                ++c.green;
            else if (b > 2 * (r + g))
                ++c.blue;
            else
                ++c.other;
        }
        return c;
    }

    // Declared first and so destroyed last: the folder is deleted after the archive and the
    // resources that use its files.
    QTemporaryDir dir;
    ResourcesManager_ registry;
    std::unique_ptr<QGLManager_> manager;
    std::unique_ptr<FileSystemArchive> folder;
    std::unique_ptr<FileSystemArchive> models;
    ResourceContext* shelf = nullptr;
    Owner<ResourceScene> box;
    Owner<ResourceImage> image;
    Owner<ResourceShader> shader;
    // The mesh set, the scene and the camera are all built on this world, so it is declared before
    // them and outlives them.
    ecs::World world;
    std::unique_ptr<ViewportMeshSet> meshes;
    std::unique_ptr<GraphicsScene> scene;
    std::unique_ptr<ecs::ScopedEntity> camera;
    DataContext data;
    ImageSamplerService service;
    std::unique_ptr<GraphicsSceneSynchronizer> synchronizer;
};

TEST_F(CustomTexturesDrawTest, ASamplerTweakShowsItsImageAndAnEmptyOneTheDefaultColour)
{
    // The tweak carries the image as its absolute resource URL in text form. Each half must cover
    // more than 204 pixels, and no green means the default colour shows nowhere.
    const Coverage picture = coverage(frame(image->resourceUrl().absolute().toString()));
    EXPECT_GT(picture.red, kSize * kSize / 20) << picture.blue << " " << picture.green << " " << picture.other;
    EXPECT_GT(picture.blue, kSize * kSize / 20) << picture.red;
    EXPECT_EQ(picture.green, 0);

    // The second frame uses the same box, scene and camera, so the tweak's value alone differs.
    // More than 409 green pixels and no red or blue also show that the earlier picture does not
    // linger.
    const Coverage plain = coverage(frame(QString()));
    EXPECT_GT(plain.green, kSize * kSize / 10) << plain.red << " " << plain.blue << " " << plain.other;
    EXPECT_EQ(plain.red + plain.blue, 0);
}

TEST_F(CustomTexturesDrawTest, TheMeshMapDisplayShowsTheAmbientOcclusionMapOnceItHasLoaded)
{
    // The map is given the strong colours of the other test instead of greys, so coverage() can
    // tell it from anything else on the box.
    ASSERT_TRUE(writeHalves(dir.filePath("ao.png"), qRgb(255, 0, 0), qRgb(0, 0, 255)));
    Owner<ResourceImage> ao
        = ResourceImage::create(QStringLiteral("ao.png"), QUrl::fromLocalFile(dir.filePath("ao.png")), shelf, "1.png");
    ASSERT_TRUE(ao);
    // The texture set below names its map by URL alone, so the lookup over the registry is
    // installed first. TearDown() removes it.
    setResourceLookup(registryResourceLookup());
    Object document = data.createObject("DataDocument");
    data.setRoot(document);
    Object textureSet = data.createObject("DataMaterial");
    textureSet.setPrimitive("sceneMaterialUID", Primitive(kBoxUid));
    // The resolution is stored as a power of two per side: 2^3 = 8, the size of the picture.
    textureSet.setPrimitive("resolutionLog2", Primitive(PaintData::Int2(3, 3)));
    document.appendObject("materials", textureSet);
    MaterialPresenter(textureSet).setMeshMapUrl(ao->resourceUrl().absolute().toString(), MeshMapUsage_AmbientOcclusion);
    MeshMapDisplay display(data);
    // One display object serves as both the viewer settings and the selection state.
    synchronizer = std::make_unique<GraphicsSceneSynchronizer>(document, meshes.get(), &display, &display, scene.get());
    // A frame as the viewer makes it: the display settings and then the mesh maps are synchronized
    // into the scene before the scene updates and is drawn.
    const auto viewerFrame = [&] {
        return coverage(render([&](OglUtils::OglContextData& context) {
            synchronizer->synchronizeDisplaySettings();
            synchronizer->synchronizeMeshMaps();
            scene->update(context);
        }));
    };

    // The first frame asks for the map; it shows once its load has run from the event loop.
    const Coverage first = viewerFrame();
    EXPECT_EQ(first.red + first.blue, 0) << "not loaded inside the frame";
    // Lets the pending load run. It changes nothing already drawn, so a second frame is needed to
    // see the map.
    QCoreApplication::processEvents();
    const Coverage shown = viewerFrame();
    EXPECT_GT(shown.red, kSize * kSize / 20) << shown.blue << " " << shown.green << " " << shown.other;
    EXPECT_GT(shown.blue, kSize * kSize / 20) << shown.red;
    EXPECT_EQ(shown.green, 0);
    // The synchronizer holds pointers to `display`, a local of this test, so it must go before
    // this scope ends and can't wait for TearDown().
    synchronizer.reset();
}

} // namespace
} // namespace Qvx
