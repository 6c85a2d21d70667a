// A first frame through the camera driver and the default chain: a box exported by a tool we did not write
// (glTF 2, from Debian's assimp test models), imported as a scene resource and drawn by a Lambert renderable into
// a 256² RGBA8 target, compared with a numpy rasterisation of the same triangles by ImageMagick. Then what
// decides which cameras run and which entities they see: orders, masks, the render filter, a chain on a camera
// entity and the viewport downscale.

#include "archive/src/FileSystemArchive.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "renderer/src/BasicCompositor.h"
#include "renderer/src/CameraRenderer.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/RenderableEntity.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/SimpleRenderable.h"
#include "renderer/src/Transform.h"
#include "renderer/src/Transform2D.h"
#include "renderer/src/World.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"
#include "resources/src/ViewportMeshes.h"
#include "testsupport/src/GlTestContext.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <assimp/scene.h>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx {
namespace K7Renderer {
namespace {

// Side of the square target, also used for the viewports, the readback and the numpy image, so all
// of them change together.
constexpr int kSize = 256;
// An installed package supplies this folder; importBox skips the test when the model is missing.
const char kBoxFolder[] = "/usr/share/assimp/models/glTF2/BoxTextured-glTF";

// mat3(world) turns normals correctly for rotations and uniform scales, which is enough for the
// entities drawn here.
const char kLambertVertex[] = R"(#version 330
in vec3 in_position;
in vec3 in_normal;
uniform mat4 mvp;
uniform mat4 world;
out vec3 normal;
void main()
{
    normal = mat3(world) * in_normal;
    gl_Position = mvp * vec4(in_position, 1.0);
}
)";

// A face turned away from the light keeps 0.15 of its albedo, and one facing it gets 1.0. The box
// test repeats this formula on the CPU, so a change here has to be made there as well.
const char kLambertFragment[] = R"(#version 330
in vec3 normal;
uniform vec3 light;
uniform vec3 albedo;
out vec4 ocolor0;
void main()
{
    ocolor0 = vec4(albedo * (0.15 + 0.85 * max(dot(normalize(normal), light), 0.0)), 1.0);
}
)";

// Unit length, so that the dot product with a unit normal is the cosine the shader and the CPU
// copy expect.
const Eigen::Vector3f kLight = Eigen::Vector3f(0.3f, 0.5f, 1.0f).normalized();
const Eigen::Vector3f kAlbedo(0.9f, 0.8f, 0.6f);
const float kBackground[4] = { 0.1f, 0.1f, 0.1f, 1.f };

// Draws the meshes lit from a fixed direction, one copy of its item per mesh; it records every request.
class LambertMeshes : public SimpleRenderable
{
public:
    // Both pointers refer to data kept by the fixture. While either is null, the renderable still
    // records requests but adds no items.
    const std::vector<ViewportMaterialMeshes>* groups = nullptr;
    const OglUtils::OglProgram* program = nullptr;
    // Read on each draw, it decides which compositors show the meshes; the default chain draws
    // bucket 2.
    int bucket = 2;
    std::vector<int32_t> requestedBy; // the order of the requesting camera

protected:
    void draw(DrawList& list, const DrawParameters& parameters, OglUtils::OglContextData&) override
    {
        // Recorded before the early return, so tests about visibility need no geometry.
        requestedBy.push_back(parameters.camera.order);
        if (!groups || !program)
            return;
        const Eigen::Matrix4f mvp = parameters.camera.projection * parameters.camera.view * parameters.transform;
        const Eigen::Matrix4f world = parameters.transform;
        RenderItem item;
        item.program = program;
        item.uniformKey = 1;
        // The matrices are captured by value because the item is stored in the list and used after
        // the locals of this call are gone. Eigen stores columns first, the order GL expects.
        item.setUniforms
            = [mvp, world](OglUtils::OglProgram::Binder& binder, TexturesBinder&, const RendererParameters&) {
                  OglUtils::setMat4(binder.uniform("mvp"), mvp.data());
                  OglUtils::setMat4(binder.uniform("world"), world.data());
                  OglUtils::setVec3(binder.uniform("light"), kLight.data());
                  OglUtils::setVec3(binder.uniform("albedo"), kAlbedo.data());
              };
        // Without the depth test, faces would cover each other in drawing order and the comparison
        // with the depth-tested reference would fail.
        item.setStates = [](OglUtils::OglStates* states) { states->set(OglUtils::OglStates::DepthTest, true); };
        for (const ViewportMaterialMeshes& group : *groups)
            for (const ViewportMeshPart& part : group.parts) {
                // Parts without a GPU mesh have nothing to draw, and their pointer must not be
                // followed.
                if (!part.gpuMesh)
                    continue;
                // Program, uniforms and states are shared; geometry and bounds belong to one part,
                // hence a copy for each.
                RenderItem copy = item;
                copy.geometry = static_cast<const OglUtils::OglMesh*>(&part.gpuMesh->mesh);
                // The six floats are the minimum corner followed by the maximum corner.
                copy.bounds = Eigen::AlignedBox3f(Eigen::Vector3f(part.bounds[0], part.bounds[1], part.bounds[2]),
                    Eigen::Vector3f(part.bounds[3], part.bounds[4], part.bounds[5]));
                list.add(bucket, copy);
            }
    }
};

// Owns everything one frame needs: GL context, target texture, shader program, a world with
// cameras and renderables, and the imported scene. A test adds meshes and cameras that share mask
// bits, calls render() with the viewer bits it wants, then reads the target back with pixels() or
// looks at which cameras asked the meshes to draw.
class FirstFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
        ASSERT_TRUE(OglUtils::initializeGl());
        context = std::make_unique<OglUtils::OglContextData>();
        target = OglUtils::OglTexture { OglUtils::createTexture(GL_TEXTURE_2D),
            { kSize, kSize, OglUtils::OglTextureDesc::Immutable, GL_RGBA8 } };
        // The line above only makes a name and a description; the storage is allocated here.
        target.setTextureData();
        // The program belongs to the cache inside `context`, so the raw pointer is valid only
        // until TearDown resets the context and is not deleted by the fixture.
        program = context->programCache.program(kLambertVertex, kLambertFragment, OglUtils::defaultVertexAttributes());
        ASSERT_TRUE(program->isLinked());
    }
    // Entities go before the data their renderables point at, the scene before the manager it was
    // created under, and GL objects before the context data.
    void TearDown() override
    {
        cameras.clear();
        entities.clear();
        groups.clear();
        scene.reset();
        manager.reset();
        glDeleteTextures(1, &target.id);
        context.reset();
    }

    void importBox()
    {
        // GTEST_SKIP and the assertions only leave this helper. Each caller therefore checks
        // IsSkipped() afterwards, or it would go on with an empty scene.
        if (!QFile::exists(QString::fromLatin1(kBoxFolder) + QStringLiteral("/BoxTextured.gltf")))
            GTEST_SKIP() << "assimp-testmodels is not installed";
        manager = std::make_unique<ResourcesManager_>();
        folder = std::make_unique<FileSystemArchive>(
            QUrl::fromLocalFile(QString::fromLatin1(kBoxFolder)), AbstractArchive::ReadOnly);
        ASSERT_TRUE(folder->mount());
        scene = std::make_unique<Owner<ResourceScene>>(ownScene(QStringLiteral("box"),
            QUrl::fromLocalFile(QString::fromLatin1(kBoxFolder) + QStringLiteral("/BoxTextured.gltf"))));
        // Held for reading while the scene is checked and its meshes are built; released at the
        // end of the function.
        ResourceLockGuard guard(ResourceLockGuard::Read, scene->get());
        ASSERT_NE((*scene)->scene(), nullptr);
        // The renderables point at `groups` itself, so the vector is filled in place and must not
        // be moved elsewhere.
        groups = buildViewportMeshes(*scene->get());
        ASSERT_FALSE(groups.empty());
    }

    // A 3D camera looking at the origin from `eye`, seeing `bits` and matched by the cameras of `bits` too.
    ecs::Entity addCamera(uint32_t bits, int32_t order, const Eigen::Vector3f& eye = Eigen::Vector3f(1.6f, 1.3f, 2.2f))
    {
        // The reference taken below is used inside this function only, since a later emplace_back
        // may move the elements. Callers get the entity, which stays usable.
        cameras.emplace_back(world);
        ecs::ScopedEntity& camera = cameras.back();
        addCamera3D(camera, bits);
        ecs::Camera& component = world.registry.get<ecs::Camera>(camera.entity());
        // A vertical angle of 45 degrees with aspect 1, matching the square viewport set on the
        // next line.
        component.setProjection(makePerspective(float(M_PI / 4), 1.f, 0.1f, 100.f));
        component.viewport = Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(kSize, kSize));
        component.order = order;
        // The transform holds the camera's pose in the world; the view matrix is derived as its
        // inverse.
        world.registry.get<ecs::Transform<>>(camera.entity()).local = cameraLookingAt(eye);
        return camera.entity();
    }

    LambertMeshes& addMeshes(uint32_t bits)
    {
        // Each renderable has its own allocation, so the address registered with the world and the
        // reference returned to the test survive growth of the vector.
        renderables.push_back(std::make_unique<LambertMeshes>());
        LambertMeshes& meshes = *renderables.back();
        meshes.groups = &groups;
        meshes.program = program;
        // Appended in step with `renderables`: right after this call, entities.back() is the
        // entity of the returned meshes.
        entities.push_back(registerRenderable(world, &meshes, bits, RenderableSpace::Also3D));
        return meshes;
    }

    void clearTarget()
    {
        context->framebufferBinder.attachTextures(target, 0, OglUtils::OglTexture {});
        const float ratio[2] = { 1.f, 1.f };
        // Only the colour bit is passed, so the depth value of 1 has no effect here.
        FrameDescription(target.desc, ratio).clear(*context, kBackground, 1.f, GL_COLOR_BUFFER_BIT);
    }

    // Clears first because a frame without a matching camera leaves the target as it was; old
    // pixels could otherwise pass for new ones. A factor of 1 means no downscale.
    void render(uint32_t cameraMask, int factor = 1, const RenderFilter& filter = RenderFilter())
    {
        clearTarget();
        renderCameras(cameraMask, filter, world, 1.f, target, *context, factor);
    }

    std::vector<uint8_t> pixels()
    {
        // Four bytes per pixel, with row 0 at the bottom of the picture, as GL returns it. The CPU
        // projection below uses the same direction.
        std::vector<uint8_t> out(size_t(kSize * kSize * 4));
        glBindTexture(GL_TEXTURE_2D, target.id);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return out;
    }

    // Averages red, green and blue and leaves out alpha, which would only add a constant.
    static double mean(const std::vector<uint8_t>& image)
    {
        double sum = 0;
        for (size_t i = 0; i < image.size(); i += 4)
            sum += image[i] + image[i + 1] + image[i + 2];
        return sum / double(image.size() / 4 * 3);
    }

    // Sum of the squared differences between horizontal neighbours: a step spread over n pixels counts 1 / n.
    static double edgeEnergy(const std::vector<uint8_t>& image)
    {
        double sum = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 1; x < kSize; ++x) {
                // Only red is compared, and x starts at 1 so that each pixel has a left neighbour.
                // A step of 100 in one pixel counts 10000; spread over four steps of 25 it counts
                // 4 * 625 = 2500.
                const int d = int(image[size_t((y * kSize + x) * 4)]) - int(image[size_t((y * kSize + x - 1) * 4)]);
                sum += double(d * d);
            }
        return sum;
    }

    // Members are destroyed in reverse order, so the GL context comes last.
    GlTestContext gl;
    std::unique_ptr<OglUtils::OglContextData> context;
    OglUtils::OglTexture target;
    const OglUtils::OglProgram* program = nullptr;
    std::unique_ptr<ResourcesManager_> manager;
    std::unique_ptr<FileSystemArchive> folder;
    std::unique_ptr<Owner<ResourceScene>> scene;
    std::vector<ViewportMaterialMeshes> groups;
    ecs::World world;
    // Sits between the world and the entity lists: the entities are released before the
    // renderables they refer to, and these before the world.
    std::vector<std::unique_ptr<LambertMeshes>> renderables;
    std::vector<ecs::ScopedEntity> entities;
    std::vector<ecs::ScopedEntity> cameras;
};

void writePpm(const QString& path, const std::vector<uint8_t>& rgba)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Binary PPM: a text header, then three bytes per pixel. The rows keep the bottom-up order of
    // the readback, so the picture is upside down in a viewer, just like the numpy image it is
    // compared with.
    file.write(QByteArray("P6\n") + QByteArray::number(kSize) + ' ' + QByteArray::number(kSize) + "\n255\n");
    QByteArray rgb;
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgb.append(char(rgba[i])).append(char(rgba[i + 1])).append(char(rgba[i + 2]));
    file.write(rgb);
}

// Rasterises screen-space triangles (x, y, depth, then the 8-bit colour) with a depth test at pixel centres.
const char kNumpyRaster[] = R"(
import sys, numpy as np
n = int(sys.argv[1]); back = [int(v) for v in sys.argv[2].split(',')]
image = np.zeros((n, n, 3), dtype=np.uint8); image[:] = back
depth = np.full((n, n), np.inf)
py, px = np.mgrid[0:n, 0:n] + 0.5
for line in open(sys.argv[3]):
    v = [float(t) for t in line.split()]
    (x0, y0, z0, x1, y1, z1, x2, y2, z2) = v[:9]; colour = [int(c) for c in v[9:12]]
    area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)
    if abs(area) < 1e-12: continue
    w0 = ((x1 - px) * (y2 - py) - (x2 - px) * (y1 - py)) / area
    w1 = ((x2 - px) * (y0 - py) - (x0 - px) * (y2 - py)) / area
    w2 = 1 - w0 - w1
    inside = (w0 >= 0) & (w1 >= 0) & (w2 >= 0)
    z = w0 * z0 + w1 * z1 + w2 * z2
    win = inside & (z < depth)
    depth[win] = z[win]; image[win] = colour
with open(sys.argv[4], 'wb') as out:
    out.write(b'P6\n%d %d\n255\n' % (n, n)); out.write(image.tobytes())
)";

// Draws the box through the whole chain, then projects and shades the same triangles on the CPU.
// These go through a text file to the numpy rasteriser, and ImageMagick measures the difference
// between the two pictures.
TEST_F(FirstFrame, TheImportedBoxMatchesANumpyRasterisation)
{
    importBox();
    if (IsSkipped())
        return;
    addMeshes(ecs::Scene3D);
    // The viewer bit lets render() select the camera; the scene bit is the one it shares with the
    // meshes.
    const ecs::Entity camera = addCamera(ecs::Viewer3D | ecs::Scene3D, 0);
    render(ecs::Viewer3D);
    const std::vector<uint8_t> image = pixels();

    // The same triangles projected on the CPU, each with its Lambert colour.
    Camera record;
    // Fills the record from the camera entity, so the CPU side works with the matrices derived
    // from its components.
    cameraFromEntity(world, camera, record);
    const Eigen::Matrix4f clip = record.projection * record.view;
    const QString dir = testTempDir();
    QFile triangles(QDir(dir).filePath(QStringLiteral("box-triangles.txt")));
    ASSERT_TRUE(triangles.open(QIODevice::WriteOnly | QIODevice::Text));
    const aiScene* imported = (*scene)->scene();
    // Both start outside the possible range of 0.15 to 1, so the first face turned to the camera
    // sets them both.
    float brightest = -1.f, darkest = 2.f;
    Eigen::Vector2f litCentre = Eigen::Vector2f::Zero(), darkCentre = Eigen::Vector2f::Zero();
    for (unsigned m = 0; m < imported->mNumMeshes; ++m) {
        const aiMesh* mesh = imported->mMeshes[m];
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            if (face.mNumIndices != 3)
                continue;
            QByteArray line;
            Eigen::Vector3f normal = Eigen::Vector3f::Zero();
            Eigen::Vector2f screen[3];
            for (unsigned k = 0; k < 3; ++k) {
                const aiVector3D& p = mesh->mVertices[face.mIndices[k]];
                const Eigen::Vector4f c = clip * Eigen::Vector4f(p.x, p.y, p.z, 1.f);
                // Maps -1..1 to 0..256, so the centre of the view falls on 128. Y is not flipped
                // because row 0 of the readback is the bottom row.
                screen[k]
                    = Eigen::Vector2f((c.x() / c.w() * 0.5f + 0.5f) * kSize, (c.y() / c.w() * 0.5f + 0.5f) * kSize);
                // Nine significant digits are enough to restore a float exactly. Depth after the
                // division by w is linear across the screen, so the script may interpolate it with
                // plain barycentric weights.
                line += QByteArray::number(screen[k].x(), 'g', 9) + ' ' + QByteArray::number(screen[k].y(), 'g', 9)
                    + ' ' + QByteArray::number(c.z() / c.w(), 'g', 9) + ' ';
                const aiVector3D& nk = mesh->mNormals[face.mIndices[k]];
                normal += Eigen::Vector3f(nk.x, nk.y, nk.z);
            }
            // One colour per triangle, from the averaged vertex normals. This equals the shader's
            // result only where the three normals agree, as on the flat sides of a box.
            const float shade = 0.15f + 0.85f * std::max(normal.normalized().dot(kLight), 0.f);
            // Adds the three colour fields that complete the twelve numbers of a line. At full
            // shade, green is 0.8 * 255 = 204 and blue 153.
            for (int ch = 0; ch < 3; ++ch)
                line += QByteArray::number(int(std::lround(kAlbedo[ch] * shade * 255.f))) + ' ';
            // Written before the facing test below: triangles turned away are in the file too, and
            // the script's depth test hides them.
            triangles.write(line + '\n');
            // Faces turned to the camera: the brightest and the darkest of them.
            const Eigen::Vector2f e1 = screen[1] - screen[0], e2 = screen[2] - screen[0];
            // With y pointing up, a positive cross product means counter-clockwise and thus facing
            // the camera. Triangles seen edge-on give about zero and are left out.
            if (e1.x() * e2.y() - e1.y() * e2.x() <= 0.f)
                continue;
            const Eigen::Vector2f centre = (screen[0] + screen[1] + screen[2]) / 3.f;
            if (shade > brightest) {
                brightest = shade;
                litCentre = centre;
            }
            if (shade < darkest) {
                darkest = shade;
                darkCentre = centre;
            }
        }
    }
    // Flushes the lines before Python reads the file.
    triangles.close();
    // Fails as well when no face was turned to the camera, as the start values 2 and -1 would
    // remain and the centres would be unset.
    ASSERT_LT(darkest, brightest);

    // Byte offset of the red value of the pixel holding the point: (10.7, 3.2) gives (3 * 256 +
    // 10) * 4 = 3112.
    auto at = [&](const Eigen::Vector2f& p) { return size_t((int(p.y()) * kSize + int(p.x())) * 4); };
    EXPECT_GT(int(image[at(litCentre)]), int(image[at(darkCentre)]) + 20) << "the lit face is brighter";
    const uint8_t background = uint8_t(std::lround(kBackground[0] * 255.f));
    EXPECT_NE(image[at(litCentre)], background) << "the box is not the background";
    // The first pixel is the lower left corner, which the box does not reach.
    EXPECT_EQ(image[0], background);

    const QString ours = QDir(dir).filePath(QStringLiteral("box-ours.ppm"));
    const QString oracle = QDir(dir).filePath(QStringLiteral("box-numpy.ppm"));
    writePpm(ours, image);
    QProcess python;
    // Arguments in the script's order: size, background, triangle file, output. arg() replaces
    // every %1, so one call fills all three background channels.
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"), QString::fromLatin1(kNumpyRaster), QString::number(kSize),
            QStringLiteral("%1,%1,%1").arg(background), triangles.fileName(), oracle });
    // A missing numpy makes the script fail too, so this skips the picture comparison; the
    // brightness checks above have already run.
    if (!python.waitForFinished(120000) || python.exitCode() != 0)
        GTEST_SKIP() << "no python3 with numpy: " << python.readAllStandardError().toStdString();
    QProcess compare;
    compare.start(QStringLiteral("compare"),
        { QStringLiteral("-metric"), QStringLiteral("RMSE"), ours, oracle, QStringLiteral("null:") });
    // The exit code is not tested, because ImageMagick's compare also returns non-zero for
    // pictures that merely differ.
    ASSERT_TRUE(compare.waitForFinished(60000));
    const QString report = QString::fromLocal8Bit(compare.readAllStandardError());
    // The metric arrives on standard error as an absolute value followed by the normalised one in
    // parentheses. The normalised one, between 0 and 1, is captured.
    const QRegularExpressionMatch normalised = QRegularExpression(QStringLiteral("\\(([0-9.e-]+)\\)")).match(report);
    ASSERT_TRUE(normalised.hasMatch()) << report.toStdString();
    EXPECT_LT(normalised.captured(1).toDouble(), 0.02) << report.toStdString();
}

TEST_F(FirstFrame, DownscaledTheFrameKeepsItsMeanAndLosesItsEdges)
{
    importBox();
    if (IsSkipped())
        return;
    addMeshes(ecs::Scene3D);
    addCamera(ecs::Viewer3D | ecs::Scene3D, 0);
    render(ecs::Viewer3D);
    const std::vector<uint8_t> sharp = pixels();
    // The same scene drawn with a factor of 4. Stretching it back spreads each edge over several
    // pixels but should hardly change the average brightness.
    render(ecs::Viewer3D, 4);
    const std::vector<uint8_t> blurred = pixels();
    // Would catch a smaller frame that fills only a corner of the target or comes back darker.
    EXPECT_NEAR(mean(blurred), mean(sharp), 0.03 * mean(sharp));
    EXPECT_LT(edgeEnergy(blurred), 0.6 * edgeEnergy(sharp));
    EXPECT_NE(blurred, sharp);
}

// No box is imported: `groups` is empty and nothing is drawn, yet each draw request is still
// recorded, which is all this test needs.
TEST_F(FirstFrame, CamerasRunByOrderAndSeeOnlyWhatSharesTheirBits)
{
    LambertMeshes& seen = addMeshes(ecs::Scene3D);
    LambertMeshes& hidden = addMeshes(ecs::Scene3D);
    // entities.back() is the entity of `hidden` only until the next addMeshes call, so this line
    // cannot move down.
    world.registry.get<ecs::Mask>(entities.back().entity()).enabled = false;
    LambertMeshes& other = addMeshes(ecs::Scene2D);
    addCamera(ecs::Viewer3D | ecs::Scene3D, 5);
    addCamera(ecs::Viewer3D | ecs::Scene3D, -3);
    addCamera(ecs::Viewer2D | ecs::Scene3D, 1); // another viewer: not run

    render(ecs::Viewer3D);
    // The camera of order 5 was added first, so the expected result shows sorting by order, not by
    // creation.
    EXPECT_EQ(seen.requestedBy, (std::vector<int32_t> { -3, 5 })) << "-3 first";
    EXPECT_TRUE(hidden.requestedBy.empty()) << "a disabled mask hides from every camera";
    EXPECT_TRUE(other.requestedBy.empty()) << "no bit shared with the cameras";

    seen.requestedBy.clear();
    // The predicate returns false for exactly the bits of `seen`, so neither camera may ask it to
    // draw.
    render(ecs::Viewer3D, 1, [](uint32_t bits) { return bits != ecs::Scene3D; });
    EXPECT_TRUE(seen.requestedBy.empty()) << "the render filter";

    seen.requestedBy.clear();
    // With both viewer bits the third camera joins in and takes its place between the others by
    // its order, 1.
    render(ecs::Viewer2D | ecs::Viewer3D);
    EXPECT_EQ(seen.requestedBy, (std::vector<int32_t> { -3, 1, 5 }));

    // A target narrower than the factor still gets a texture of one pixel to draw into.
    seen.requestedBy.clear();
    const OwnedTexture narrow
        = OwnedTexture::create(OglUtils::OglTextureDesc { 3, 3, OglUtils::OglTextureDesc::Immutable, GL_RGBA8 });
    // Removes errors left by earlier calls, so the check below concerns this frame alone.
    while (glGetError() != GL_NO_ERROR) { }
    // Three pixels divided by a factor of 4 is 0 in integers, a size that cannot be drawn into.
    renderCameras(ecs::Viewer3D, RenderFilter(), world, 1.f, narrow.texture(), *context, 4);
    EXPECT_EQ(seen.requestedBy.size(), 2u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // No camera: the target keeps what it held, also with a downscale.
    seen.requestedBy.clear();
    render(64, 4);
    EXPECT_TRUE(seen.requestedBy.empty());
    const std::vector<uint8_t> image = pixels();
    // Offset of the centre pixel, 4 * (256 * 128 + 128) = 131584. It must still hold the colour
    // render() cleared the target to.
    EXPECT_EQ(int(image[4 * (kSize * kSize / 2 + kSize / 2)]), int(std::lround(kBackground[0] * 255.f)));
}

TEST_F(FirstFrame, AChainOnTheCameraEntityReplacesTheDefaultOne)
{
    importBox();
    if (IsSkipped())
        return;
    addMeshes(ecs::Scene3D);
    const ecs::Entity camera = addCamera(ecs::Viewer3D | ecs::Scene3D, 0);
    CompositorChain& chain = world.registry.emplace<CompositorChain>(camera);
    // The range given here starts at bucket 5, so the meshes' bucket 2 lies outside it and the box
    // must not appear.
    chain.addCompositor(1, std::make_unique<BasicCompositor>(5, 8)); // not the meshes' bucket
    render(ecs::Viewer3D);
    const uint8_t background = uint8_t(std::lround(kBackground[0] * 255.f));
    std::vector<uint8_t> image = pixels();
    // The camera looks at the origin, where the box is, so the centre pixel shows whether it was
    // drawn.
    EXPECT_EQ(image[4 * (kSize * kSize / 2 + kSize / 2)], background) << "bucket 2 is not drawn";
    EXPECT_EQ(chain.context().findTexture(1).id, 0u) << "no depth user, no depth texture";

    // This compositor takes in bucket 2. The same camera and meshes now show the box, so its
    // absence before was due to the chain.
    chain.addCompositor(1, std::make_unique<BasicCompositor>(2, 3));
    render(ecs::Viewer3D);
    image = pixels();
    EXPECT_NE(image[4 * (kSize * kSize / 2 + kSize / 2)], background);
    // Clearing needs the context data, so it is done here, before TearDown resets it.
    chain.clear(*context);
}

// Works on components alone and needs neither the fixture nor a GL context.
TEST(CameraFromEntity, FillsTheRecordAndPrefersTheThreeDimensionalTransform)
{
    ecs::World world;
    ecs::ScopedEntity flat(world);
    // The bits 8 and 1 together give the 9 expected in the record's visibility mask.
    addCamera2D(flat, 8 | 1);
    ecs::Camera& component = world.registry.get<ecs::Camera>(flat.entity());
    component.setProjection(makeOrthographic(0, 10, 0, 5, -1, 1));
    component.viewport = Region(Eigen::Vector2i(1, 2), Eigen::Vector2i(11, 7));
    component.order = 4;
    // The 2D transform is a 3x3 matrix with its translation in column 2. In the 4x4 view matrix
    // this shows up negated in column 3.
    world.registry.get<ecs::Transform2D>(flat.entity()).local(0, 2) = 3.f;
    Camera record;
    cameraFromEntity(world, flat.entity(), record);
    EXPECT_EQ(record.is3d, 0);
    EXPECT_EQ(record.visibilityMask, 9);
    EXPECT_EQ(record.order, 4);
    EXPECT_EQ(record.viewport.max(), Eigen::Vector2i(11, 7));
    // The casts limit the comparison to the Projection base that both types share.
    EXPECT_TRUE(static_cast<const Projection&>(record) == static_cast<const Projection&>(component));
    EXPECT_FLOAT_EQ(record.view(0, 3), -3.f) << "the inverse of the world matrix";

    // The entity keeps its 2D transform and gets a 3D one as well, to show which of the two
    // decides.
    world.registry.emplace<ecs::Transform<>>(flat.entity()).local(1, 3) = 2.f;
    cameraFromEntity(world, flat.entity(), record);
    EXPECT_EQ(record.is3d, 1);
    EXPECT_FLOAT_EQ(record.view(1, 3), -2.f);
    // The x translation of 3 from the 2D transform is gone: the 3D transform replaces it and the
    // two are not combined. The reused record also shows that the earlier view is overwritten.
    EXPECT_FLOAT_EQ(record.view(0, 3), 0.f);
}

} // namespace
} // namespace K7Renderer
} // namespace Qvx
