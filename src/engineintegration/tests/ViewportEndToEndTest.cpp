// The viewport's side of a painted project, end to end and without the viewer widget: Debian's textured box
// (glTF 2, from assimp's test models) as the project's mesh with one 256 x 256 texture set, the paint engine's
// own front end behind the integration, the graphics scene with the viewport's mesh set and a synchroniser,
// and frames drawn through the scene pass and a plain interface pass by an orthographic camera facing the
// one face of the box the texture set covers. A red stroke painted through the engine shows along its path on screen
// and nowhere farther than the brush; the material view with the renderer tests' PBR shader shows it lit by the sky;
// the solo displays show the channel they name; and after a save, a close and a reopen the first frame, drawn from the
// texture cache before any engine exists, is the last frame before the save.

#include "RealEngineFixture.h"
#include "archive/src/FileSystemArchive.h"
#include "archive/src/Hdf5Archive.h"
#include "datautils/src/DocumentBuilders.h"
#include "engineintegration/src/RenderServiceDelegate.h"
#include "k7applicationstate/src/K7AppState.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OpenGlManager.h"
#include "paintdata/src/DataChannelType.h"
#include "paintdata/src/DataEnums.h"
#include "paintedition/src/Stroke3DCamera.h"
#include "paintedition/src/StrokeEditionDelegate.h"
#include "paintedition/src/StrokeModifier.h"
#include "painteditor/src/DocumentTexturesCache.h"
#include "painteditor/src/GraphicsScene.h"
#include "painteditor/src/GraphicsSceneSynchronizer.h"
#include "painteditor/src/SceneRender.h"
#include "painteditor/src/ViewerSettingsDefaults.h"
#include "painteditor/src/ViewportMeshSet.h"
#include "painteditor/tests/FakeSceneViewerSettings.h"
#include "renderer/src/BasicCompositor.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/CompositorChain.h"
#include "renderer/src/Mask.h"
#include "renderer/src/ResourceCollisionMesh.h"
#include "renderer/src/SkyBox.h"
#include "renderer/src/World.h"
#include "renderservice/src/RenderService.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ResourceShader.h"
#include "shaders/src/ShaderResources.h"

#include <Eigen/LU>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUndoStack>
#include <algorithm>
#include <array>
#include <assimp/scene.h>
#include <cmath>
#include <cstring>
#include <vector>

using namespace EngineIntegrationTest;
using Qvx::PaintData::Float3;
using Qvx::PaintData::Matrix4;

namespace {

constexpr int kSize = 256;
const char kBoxFolder[] = "/usr/share/assimp/models/glTF2/BoxTextured-glTF";

// A frame read back, row 0 at the bottom.
struct Frame
{
    std::vector<uint8_t> rgba;

    // The pixel under a window point (y down).
    const uint8_t* at(QPointF window) const
    {
        const int x = std::clamp(int(std::floor(window.x())), 0, kSize - 1);
        const int y = std::clamp(kSize - 1 - int(std::floor(window.y())), 0, kSize - 1);
        return &rgba[(size_t(y) * kSize + size_t(x)) * 4];
    }
    // The window point (y down) at the centre of pixel i.
    static QPointF windowPoint(size_t i)
    {
        return QPointF(double(i % kSize) + 0.5, double(kSize - 1 - int(i / kSize)) + 0.5);
    }
};

bool isRed(const uint8_t* p)
{
    return p[0] > 60 && p[0] > 2 * int(p[1]) + 10 && p[0] > 2 * int(p[2]) + 10;
}

double distanceToPolyline(QPointF p, const std::vector<QPointF>& line)
{
    double best = std::hypot(p.x() - line.front().x(), p.y() - line.front().y());
    for (size_t i = 1; i < line.size(); ++i) {
        const QPointF d = line[i] - line[i - 1];
        const QPointF v = p - line[i - 1];
        const double t = std::clamp((v.x() * d.x() + v.y() * d.y()) / (d.x() * d.x() + d.y() * d.y()), 0.0, 1.0);
        const QPointF q = line[i - 1] + d * t;
        best = std::min(best, std::hypot(p.x() - q.x(), p.y() - q.y()));
    }
    return best;
}

// The root mean square difference of the colour bytes, in units of the full range.
double rmse(const Frame& a, const Frame& b)
{
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c, ++n) {
            const double d = (double(a.rgba[i + c]) - double(b.rgba[i + c])) / 255.0;
            sum += d * d;
        }
    return n ? std::sqrt(sum / double(n)) : 1.0;
}

class ViewportEndToEndTest : public RealEngineFixture
{
protected:
    void SetUp() override
    {
        RealEngineFixture::SetUp();
        if (!QFile::exists(QString::fromLatin1(kBoxFolder) + QStringLiteral("/BoxTextured.gltf")))
            GTEST_SKIP() << "assimp-testmodels is not installed";
        ASSERT_TRUE(shelfDir.isValid());
        registerViewerSettingsClasses();
        initShaderResources();
        Qvx::K7AppState::resetInstance();

        boxFolder = std::make_unique<FileSystemArchive>(
            QUrl::fromLocalFile(QString::fromLatin1(kBoxFolder)), AbstractArchive::ReadOnly);
        ASSERT_TRUE(boxFolder->mount());
        scene = ownResource(new ResourceScene(QStringLiteral("BoxTextured.gltf"),
            QUrl::fromLocalFile(QString::fromLatin1(kBoxFolder) + QStringLiteral("/BoxTextured.gltf")),
            registry.createContext(QStringLiteral("meshes"), boxFolder.get())));
        shelfFolder
            = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(shelfDir.path()), AbstractArchive::ReadWrite);
        ASSERT_TRUE(shelfFolder->mount());
        shelf = registry.createContext(QStringLiteral("shelf"), shelfFolder.get());

        open();
        ASSERT_TRUE(meshes && meshes->renderableMeshes());
        ASSERT_NO_FATAL_FAILURE(readBox());

        // The box's one texture set, 256 x 256, its main stack with the five default channels and one paint
        // layer; the layer's first action group is the edition target, as the viewer hands it over.
        document.removeAt("materials", 0);
        material = Qvx::createMaterial(context, boxUid, "box", QSize(8, 8));
        document.appendObject("materials", material);
        stack = material.getObjectAt("stacks", 0);
        Qvx::K7AppState::instance()->setEditedStack(stack);
        startEngine();

        // Seen from two units in front of that face, the box's side filling 80 % of the view.
        half = 1.25 * (hi - lo).maxCoeff() / 2;
        static_cast<Qvx::K7Renderer::Projection&>(camera)
            = Qvx::K7Renderer::makeOrthographic(-float(half), float(half), -float(half), float(half), 0.1f, 10.f);
        const Eigen::Vector3f back = faceNormal.cast<float>();
        const Eigen::Vector3f hint = std::abs(back.y()) > 0.9f ? Eigen::Vector3f::UnitZ() : Eigen::Vector3f::UnitY();
        const Eigen::Vector3f right = hint.cross(back).normalized();
        Eigen::Matrix4f eye = Eigen::Matrix4f::Identity();
        eye.block<3, 1>(0, 0) = right;
        eye.block<3, 1>(0, 1) = back.cross(right);
        eye.block<3, 1>(0, 2) = back;
        eye.block<3, 1>(0, 3) = (faceCentre + 2.0 * faceNormal).cast<float>();
        camera.view = eye.inverse();
        camera.viewport = Qvx::K7Renderer::Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(kSize, kSize));
        camera.visibilityMask = Qvx::ecs::Scene3D | Qvx::ecs::Overlay3D;
        Qvx::OpenGlManager::runInContext([&] {
            target = OglUtils::OglTexture { OglUtils::createTexture(GL_TEXTURE_2D),
                { uint32_t(kSize), uint32_t(kSize), OglUtils::OglTextureDesc::Immutable, GL_RGBA8 } };
            target.setTextureData();
        });
    }
    void TearDown() override
    {
        close();
        if (target.id != 0)
            Qvx::OpenGlManager::runInContext([&] { glDeleteTextures(1, &target.id); });
        images.clear();
        shaders.clear();
        scene = Owner<ResourceScene>();
        Qvx::K7AppState::resetInstance();
        RealEngineFixture::TearDown();
    }

    // What the viewer builds when a project opens: the mesh set, the graphics scene, its synchroniser, and the
    // chain of the scene pass and the interface pass.
    void open()
    {
        meshes = Qvx::ViewportMeshSet::create(world, scene.get());
        Qvx::OpenGlManager::runInContext([&] { graphics = std::make_unique<Qvx::GraphicsScene>(&world); });
        synchronizer = std::make_unique<Qvx::GraphicsSceneSynchronizer>(
            document, meshes.get(), &settings, &selection, graphics.get());
        auto pass = std::make_unique<Qvx::SceneRender>();
        scenePass = pass.get();
        chain.addKeptCompositor(1, std::move(pass));
        chain.addCompositor(1,
            std::make_unique<Qvx::K7Renderer::BasicCompositor>(5, 8, Qvx::K7Renderer::BasicCompositor::KeepDepth {}));
    }
    // The integration over the paint engine, the render service's delegate, and a red paint tool.
    void startEngine()
    {
        SceneResources resources;
        resources.meshScene = scene.get();
        resources.collisionMesh = meshes->collisionMesh();
        integration = std::make_unique<EngineIntegration>(1, &thread, resources, &context, "TEST", 0u, realServices());
        ASSERT_NE(real, nullptr);
        service = new RenderServiceDelegate;
        RenderService::instance().setDelegate(service);
        service->setEngineIntegration(integration.get());
        const Object layers = stack.getObject("stack");
        integration->setEditionTarget(
            layers.getObjectAt("items", 0).getObject("actions").getObjectAt("items", 0), nullptr);

        tool = redPaintTool();
        delegate = std::make_shared<StrokeEditionDelegate>(tool, &context, &undo, &modifier);
        delegate->setDuplication(0, Matrix4::Identity());
        integration->setEditionDelegate(delegate);
    }
    // What closing the project takes down: the engine first, then the viewer's objects.
    void close()
    {
        if (service) {
            RenderService::instance().setDelegate(nullptr);
            service = nullptr;
        }
        integration.reset();
        delegate.reset();
        Qvx::OpenGlManager::runWithContextData([&](Qvx::OglUtils::OglContextData& gl) { chain.clear(gl); });
        scenePass = nullptr;
        synchronizer.reset();
        if (graphics)
            Qvx::OpenGlManager::runInContext([&] { graphics.reset(); });
        meshes.reset();
    }

    // The box as the loaded scene holds it (the import centres and scales it): its material, its bounds, and
    // the face the texture set covers. The file lays its six faces side by side along u, one unit each; only
    // the face in [0, 1] is painted, the others lie outside the texture set's only tile.
    void readBox()
    {
        const ResourceLockGuard guard(ResourceLockGuard::Read, scene.get());
        const aiScene* s = scene->scene();
        ASSERT_TRUE(s && s->mNumMeshes == 1) << "one mesh";
        ASSERT_EQ(scene->materialUids().size(), 1);
        boxUid = *scene->materialUids().begin();
        const aiMesh& mesh = *s->mMeshes[0];
        ASSERT_TRUE(mesh.mTextureCoords[0] && mesh.mNormals);
        lo = Eigen::Vector3d::Constant(1e9);
        hi = -lo;
        for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
            const Eigen::Vector3d p(mesh.mVertices[i].x, mesh.mVertices[i].y, mesh.mVertices[i].z);
            lo = lo.cwiseMin(p);
            hi = hi.cwiseMax(p);
        }
        // The triangles whose corners all lie in u <= 1.
        Eigen::Vector3d normal = Eigen::Vector3d::Zero();
        Eigen::AlignedBox3d face;
        int triangles = 0;
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            const aiFace& t = mesh.mFaces[f];
            bool inTile = t.mNumIndices == 3;
            for (unsigned k = 0; k < t.mNumIndices; ++k)
                inTile = inTile && mesh.mTextureCoords[0][t.mIndices[k]].x <= 1.0f + 1e-4f;
            if (!inTile)
                continue;
            ++triangles;
            for (unsigned k = 0; k < 3; ++k) {
                const aiVector3D& v = mesh.mVertices[t.mIndices[k]];
                const aiVector3D& n = mesh.mNormals[t.mIndices[k]];
                face.extend(Eigen::Vector3d(v.x, v.y, v.z));
                normal += Eigen::Vector3d(n.x, n.y, n.z);
            }
        }
        ASSERT_EQ(triangles, 2) << "one face in the unit tile";
        faceNormal = normal.normalized();
        faceCentre = face.center();
        ASSERT_GT(std::abs(faceNormal.maxCoeff() - faceNormal.minCoeff()), 0.99) << "an axis-aligned face";
    }

    // The engine's frame for the document as it stands, its results in the scene.
    void engineFrame()
    {
        integration->processChanges();
        ASSERT_TRUE(frameEnds());
        Qvx::OpenGlManager::runInContext([&] { synchronizer->synchronizeResults(*integration); });
    }

    // One frame as the viewer draws it: the display settings, the scene's update, the whole chain.
    Frame frame()
    {
        Frame f;
        f.rgba.resize(size_t(kSize) * kSize * 4);
        Qvx::OpenGlManager::runWithContextData([&](Qvx::OglUtils::OglContextData& gl) {
            synchronizer->synchronizeDisplaySettings();
            graphics->update(gl);
            scenePass->invalidate();
            chain.render(world, camera, Qvx::K7Renderer::RenderFilter(), 1.f, target, gl);
            glFinish();
            glBindTexture(GL_TEXTURE_2D, target.id);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
            glBindTexture(GL_TEXTURE_2D, 0);
        });
        return f;
    }

    // Along the window points, through the integration into its edition target.
    void stroke(const std::vector<QPointF>& points)
    {
        const auto strokeCamera = std::make_shared<Stroke3DCamera>(QSize(kSize, kSize), camera.projection, camera.view);
        ASSERT_TRUE(integration->beginEdition(points[0], 1.f, Object(), strokeCamera));
        for (size_t i = 1; i < points.size(); ++i) {
            QThread::msleep(3); // the points' times come from the wall clock, in milliseconds
            integration->continueEdition(points[i], 1.f);
        }
        integration->endEdition(points.back());
        ASSERT_TRUE(frameEnds());
    }

    // A panorama of one grey, made by ImageMagick, as an image of the shelf; its URL.
    QString greyPanorama(const QString& name, const QString& grey)
    {
        QProcess convert;
        convert.start(QStringLiteral("convert"),
            { QStringLiteral("-size"), QStringLiteral("64x32"), QStringLiteral("xc:") + grey, QStringLiteral("-depth"),
                QStringLiteral("32"), shelfDir.filePath(name) });
        if (!convert.waitForFinished(60000) || convert.exitCode() != 0) {
            ADD_FAILURE() << "convert: " << convert.readAllStandardError().toStdString();
            return {};
        }
        images.push_back(ResourceImage::create(name, QUrl(QLatin1Char('/') + name), shelf, "v1"));
        return images.back()->resourceUrl().absolute().toString();
    }

    // The renderer tests' PBR shader, as the material view's slot 0 with its tweaks at their neutral values.
    void usePbrShader()
    {
        const QString path = QStringLiteral(LIMNEX_SOURCE_DIR "/src/renderer/tests/data/pbr-test.glsl");
        ASSERT_TRUE(QFile::copy(path, shelfDir.filePath(QStringLiteral("pbr-test.glsl"))));
        shaders.push_back(ownShader(QStringLiteral("pbr-test.glsl"),
            QUrl::fromLocalFile(shelfDir.filePath(QStringLiteral("pbr-test.glsl"))), shelf, {}));
        ASSERT_TRUE(shaders.back());
        Object slot = viewerData.createObject("ShaderData");
        slot.setPrimitive("shaderUrl", Primitive(shaders.back()->resourceUrl().absolute().toString().toStdString()));
        Object gain = viewerData.createObject("DataTweakFloat");
        gain.setPrimitive("identifier", Primitive(std::string("albedo_gain")));
        gain.setPrimitive("value", Primitive(1.f));
        slot.appendObject("tweaks", gain);
        Object glow = viewerData.createObject("DataTweakFloat3");
        glow.setPrimitive("identifier", Primitive(std::string("glow")));
        glow.setPrimitive("value", Primitive(Float3(0.f, 0.f, 0.f)));
        slot.appendObject("tweaks", glow);
        settings.perMode[Qvx::ViewerMode::Material].appendObject("shaders", slot);
    }

    // The brush's width on screen: the tool sizes it in object units, which the camera shows at a fixed scale.
    double brushReachPixels() const
    {
        const Object brush = tool.getObject("brush");
        EXPECT_EQ(
            brush.getPrimitive("brushSizeSpace").enumValue().value, int32_t(Qvx::PaintData::DataBrushSizeSpace_Object));
        return double(brush.getPrimitive("brushSize").floatValue()) * kSize / (2 * half);
    }

    Qvx::ResourcesManager_ registry;
    std::unique_ptr<FileSystemArchive> boxFolder;
    QTemporaryDir shelfDir;
    std::unique_ptr<FileSystemArchive> shelfFolder;
    Qvx::ResourceContext* shelf = nullptr;
    Owner<ResourceScene> scene;
    std::vector<Owner<ResourceImage>> images;
    std::vector<Owner<Qvx::ResourceShader>> shaders;
    uint64_t boxUid = 0;
    Eigen::Vector3d lo, hi;
    Eigen::Vector3d faceNormal, faceCentre;
    double half = 1;

    Qvx::DataContext viewerData;
    Qvx::test::FakeViewerSettings settings { viewerData };
    Qvx::test::FakeSelection selection;
    Qvx::ecs::World world;
    std::unique_ptr<Qvx::ViewportMeshSet> meshes;
    std::unique_ptr<Qvx::GraphicsScene> graphics;
    std::unique_ptr<Qvx::GraphicsSceneSynchronizer> synchronizer;
    Qvx::K7Renderer::CompositorChain chain;
    Qvx::SceneRender* scenePass = nullptr;
    Qvx::K7Renderer::Camera camera;
    OglUtils::OglTexture target;

    RenderServiceDelegate* service = nullptr; // owned by the render service
    Object tool;
    QUndoStack undo;
    StrokeModifier modifier;
    std::shared_ptr<StrokeEditionDelegate> delegate;
};

TEST_F(ViewportEndToEndTest, AStrokeShowsAlongItsPathIsLitInTheMaterialViewAndComesBackFromTheCache)
{
    settings.mode = Qvx::ViewerMode::Solo;
    settings.soloChannel = Qvx::PaintData::DataChannelType_BaseColor;
    ASSERT_NO_FATAL_FAILURE(engineFrame());
    const Frame before = frame();

    // A stroke across the face, well inside its edges.
    std::vector<QPointF> path;
    for (int i = 0; i <= 20; ++i)
        path.push_back(QPointF(80, 160) + (QPointF(176, 96) - QPointF(80, 160)) * (i / 20.0));
    ASSERT_NO_FATAL_FAILURE(stroke(path));
    ASSERT_EQ(undo.count(), 1);
    ASSERT_NO_FATAL_FAILURE(engineFrame());
    const Frame painted = frame();

    // Every pixel that changed lies within the brush of the path (a pixel and a texel of slack for the
    // filtering), and the path itself shows red.
    const double reach = brushReachPixels() + 2.0;
    int changed = 0, stray = 0, unpainted = 0;
    for (size_t i = 0; i < size_t(kSize) * kSize; ++i) {
        if (std::memcmp(&before.rgba[i * 4], &painted.rgba[i * 4], 3) == 0)
            continue;
        ++changed;
        stray += distanceToPolyline(Frame::windowPoint(i), path) > reach;
    }
    for (const QPointF& p : path)
        unpainted += !isRed(painted.at(p));
    EXPECT_GT(changed, 200);
    EXPECT_EQ(stray, 0) << "of " << changed << " changed pixels, reach " << reach;
    EXPECT_EQ(unpainted, 0);

    // The material view: the PBR shader lights the stroke by the sky (its reflection whitens it a little): the
    // stroke shows redder than the grey face beside it, and a brighter sky shows it brighter.
    ASSERT_NO_FATAL_FAILURE(usePbrShader());
    settings.mode = Qvx::ViewerMode::Material;
    const QPointF middle = path[10];
    const QPointF aside(176, 176); // far from the path, on the face
    ASSERT_GT(distanceToPolyline(aside, path), 2 * brushReachPixels());
    int litRed[2] = { 0, 0 };
    const QString skies[2] = { greyPanorama(QStringLiteral("dim.hdr"), QStringLiteral("gray20")),
        greyPanorama(QStringLiteral("bright.hdr"), QStringLiteral("gray60")) };
    for (int s = 0; s < 2; ++s) {
        graphics->skyBox().setUrl(skies[s]);
        const Frame lit = frame();
        const uint8_t* onStroke = lit.at(middle);
        const uint8_t* beside = lit.at(aside);
        EXPECT_GT(int(onStroke[0]) - int(onStroke[1]), 25) << s << ": " << int(onStroke[0]) << " " << int(onStroke[1]);
        EXPECT_GT(int(onStroke[0]) - int(onStroke[2]), 25) << s << ": " << int(onStroke[0]) << " " << int(onStroke[2]);
        EXPECT_LE(std::abs(int(beside[0]) - int(beside[1])), 4) << s << ": the face is grey beside the stroke";
        EXPECT_GT(int(beside[0]), 10) << s << ": lit";
        litRed[s] = onStroke[0];
    }
    EXPECT_GT(litRed[1], litRed[0] + 20) << "the stroke is lit by the sky";

    // Save, close, reopen: before any engine runs, the first frame shows what the last one before the save did.
    settings.mode = Qvx::ViewerMode::Solo;
    const Frame last = frame();

    const QString file = shelfDir.filePath(QStringLiteral("painted.tlp"));
    {
        Hdf5Archive archive(QUrl::fromLocalFile(file), AbstractArchive::ReadWrite);
        ASSERT_TRUE(archive.mount());
        Qvx::DocumentTexturesCache::save(archive, *meshes->textureSetMaterials(), document);
        EXPECT_EQ(archive.refusedWrites(), 0);
    }
    close();
    open();
    Hdf5Archive archive(QUrl::fromLocalFile(file), AbstractArchive::ReadOnly);
    ASSERT_TRUE(archive.mount());
    int restored = 0;
    Qvx::DocumentTexturesCache::restore(archive, *graphics, document, [&](quint64, const QString&) { ++restored; });
    EXPECT_EQ(restored, 5) << "the five channels of the main stack";
    const Frame reopened = frame();
    EXPECT_LE(rmse(last, reopened), 1.0 / 255.0);
    EXPECT_TRUE(isRed(reopened.at(middle)));
}

// Each solo display shows the channel it names, unlit, as the channel holds it: a layer fills the base colour,
// the roughness and the metallic with plain values, and the middle of the face shows each in turn. Colours are
// linear in the document and stored sRGB-encoded in a colour channel, which shows its stored bytes; the other
// channels show their linear values. The colour scale divides what shows.
TEST_F(ViewportEndToEndTest, EachSoloDisplayShowsTheChannelItNames)
{
    const Object actions = addColorLayer(stack.getObject("stack"));
    const std::array<float, 3> colour { 0.8f, 0.25f, 0.1f };
    addFill(actions, Qvx::PaintData::DataChannelType_BaseColor, colour);
    addFill(actions, Qvx::PaintData::DataChannelType_Roughness, { 0.3f, 0.3f, 0.3f });
    addFill(actions, Qvx::PaintData::DataChannelType_Metallic, { 0.7f, 0.7f, 0.7f });
    ASSERT_NO_FATAL_FAILURE(engineFrame());

    const auto encoded = [](float linear) {
        return int(
            std::lround(255.0 * (linear <= 0.0031308f ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055)));
    };
    settings.mode = Qvx::ViewerMode::Solo;
    Object& solo = settings.perMode[Qvx::ViewerMode::Solo];
    const QPointF centre(kSize / 2.0, kSize / 2.0);
    const struct
    {
        const char* name;
        uint32_t channel;
        uint32_t scale; // 0: no scale
        std::array<int, 3> shown;
    } rows[] = {
        { "basecolor", Qvx::PaintData::DataChannelType_BaseColor, 0,
            { encoded(colour[0]), encoded(colour[1]), encoded(colour[2]) } },
        { "roughness", Qvx::PaintData::DataChannelType_Roughness, 0, { 77, 77, 77 } },
        { "metallic", Qvx::PaintData::DataChannelType_Metallic, 0, { 179, 179, 179 } },
        { "metallic over 2", Qvx::PaintData::DataChannelType_Metallic, 2, { 89, 89, 89 } },
    };
    for (const auto& row : rows) {
        settings.soloChannel = row.channel;
        solo.setPrimitive("enableScale", Primitive(row.scale != 0));
        solo.setPrimitive("scale", Primitive(std::max(row.scale, 1u)));
        const Frame f = frame();
        const uint8_t* p = f.at(centre);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(int(p[c]), row.shown[size_t(c)], 2)
                << row.name << " " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
    }
}

} // namespace
