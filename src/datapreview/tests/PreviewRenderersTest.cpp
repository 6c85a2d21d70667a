// The preview renderers on llvmpipe: the brush plane shows the user0 channel unlit over the whole target, the
// material sphere fills the middle of the target and leaves the corners clear, and both keep the camera and the
// mesh-map slots their previews are computed with. The renderer version follows the shader version bytes.
#include "archive/src/FileSystemArchive.h"
#include "archive/src/QtResourceArchive.h"
#include "data/src/Primitive.h"
#include "datapreview/src/BrushRenderer.h"
#include "datapreview/src/MaterialRenderer.h"
#include "datapreview/src/PreviewResources.h"
#include "datapreview/src/VersionHash.h"
#include "datapreview/tests/ReferenceImage.h"
#include "oglutils/src/QGLManager_.h"
#include "oglutils/src/ScreenQuad.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "oglutils/src/ShaderDescription.h"
#include "renderer/src/BlitCompositor.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/TexturesGroup.h"
#include "renderer/tests/OffscreenTarget.h"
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
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

using Rgba = std::array<int, 4>;

// The expected values fit the combine step seed ^= value + 0x9e3779b9 + (seed << 6) + (seed >> 2),
// started at 0 and run once per byte in 64 bits. "abc" goes through 0x9e377a1a and 0x28cd94a53b to
// 0xa16fb515711, so a result cut to 32 bits would fail.
TEST(VersionHashTest, FoldsEachByteAsASignedValue)
{
    // With no byte to fold, the start value 0 comes back unchanged.
    EXPECT_EQ(versionHash(QByteArray()), 0u);
    EXPECT_EQ(versionHash("abc"), 0xa16fb515711ull);
    // The byte 0xff counts as -1, giving 0x9e3779b9 - 1. Read as unsigned it would add 255 and end
    // in 0x9e377ab8.
    EXPECT_EQ(versionHash(QByteArray(1, char(0xff))), 0x9e3779b8ull);
}

// An empty version and one particular version string both give 9. The other inputs are hashed into
// a signed 32-bit number, so negative results are normal and callers can't treat them as errors.
TEST(PreviewRendererVersionTest, FollowsTheShaderVersionBytes)
{
    const struct
    {
        QByteArray shaderVersion;
        int32_t expected;
    } cases[] = {
        { QByteArray(), 9 },
        { QByteArray("406d1c65b9f27ccc97ff702865880e2cf4f43f2c.shader"), 9 },
        { QByteArray("abc.shader"), -678511853 },
        { QByteArray("0123456789abcdef.shader"), -1448279813 },
        // Bytes above 127 count as negative values.
        { QByteArray("\xc3\xa9"), -79408484 },
    };
    for (const auto& c : cases) {
        // Names the failing row by its version bytes, since the loop keeps going after a failed
        // EXPECT.
        SCOPED_TRACE(c.shaderVersion.toStdString());
        EXPECT_EQ(previewRendererVersion(c.shaderVersion), c.expected);
    }
}

TEST(PreviewRendererVersionTest, MeshMapsGoToTheirMaterialSlots)
{
    // Pairs of mesh-map usage and material slot. The two numberings differ: usage 3, the
    // world-space normal, goes to slot 4, while usage 6 goes to slot 3. Usages without a slot of
    // their own, negative ones included, share slot 11.
    const std::pair<int, int> cases[] = { { 0, 2 }, { 1, 0 }, { 2, 1 }, { 3, 4 }, { 4, 5 }, { 5, 6 },
        // The tangent-space normal map is "texture_normal", not the world-space one.
        { 6, 3 }, { 7, 11 }, { -1, 11 }, { 42, 11 } };
    for (const auto& [usage, slot] : cases)
        EXPECT_EQ(MaterialRenderer::meshMapSlot(usage), slot) << "usage " << usage;
}

// Gives each test an OpenGL context on the test thread, an offscreen target of kSize x kSize and a
// viewport that covers it. Renderers are locals of the test bodies, so they are destroyed before
// TearDown takes the context away.
class PreviewRenderersTest : public ::testing::Test
{
protected:
    // Shared by the target, the viewport, the masks and the index arithmetic of at(), which
    // therefore have to change together. The literal coordinates in the tests, such as 4 and kSize
    // - 5, assume a size well above 10.
    static constexpr int kSize = 64;

    void SetUp() override
    {
        initShaderResources();
        initPreviewResources();
        qt = std::make_unique<QtResourceArchive>(QUrl(QStringLiteral("qt:///")));
        ASSERT_TRUE(qt->mount());
        manager = std::make_unique<QGLManager_>();
        // GTEST_SKIP returns from SetUp only. GoogleTest then leaves out the test body but still
        // calls TearDown, which must cope with members that were not set yet.
        if (!manager->isInitialized() || !manager->currentThreadContext().data)
            GTEST_SKIP() << "no usable OpenGL";
        gl = manager->currentThreadContext().data;
        OGLHelpers::forgetScreenQuad();
        // Made after the manager, because its GL objects need a current context.
        target = std::make_unique<OffscreenTarget>(kSize);
        viewport = K7Renderer::Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(kSize, kSize));
    }

    void TearDown() override
    {
        // The manager is null when SetUp stopped at the archive, and uninitialized when there is
        // no OpenGL. Neither case has GL objects to release.
        if (!manager || !manager->isInitialized())
            return;
        // The target, the cached textures and the screen quad go while the context still exists;
        // the manager, which owns that context, comes last.
        target.reset();
        OGLHelpers::releaseTextureCache();
        OGLHelpers::releaseScreenQuad();
        manager.reset();
        // No event loop runs between tests, so objects handed to deleteLater would stay alive into
        // the next test unless their deletion is delivered here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Has the renderer fill a fresh draw list, then executes the list into the target and returns
    // its RGBA bytes. Uses the viewport member, so a test that changes it must restore it before
    // drawing again.
    std::vector<uint8_t> draw(IPreviewRenderer& renderer)
    {
        K7Renderer::DrawList list(K7Renderer::Shading);
        renderer.render(list, viewport, *gl);
        // The camera is read after render(), which updates it: the aspect ratio, for one, follows
        // the viewport passed there.
        return target->draw(list, renderer.renderParameters().camera, passParameters, *gl);
    }

    // Reads one pixel from tightly packed RGBA rows, with y = 0 the bottom row as GL returns them.
    // Pixel (4, 32) starts at byte (32 * 64 + 4) * 4 = 8208. Coordinates are not checked, so they
    // must lie in 0 to kSize - 1.
    static Rgba at(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const size_t i = size_t((y * kSize + x) * 4);
        return { { pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3] } };
    }

    // A kSize x kSize RGBA8 texture, `texel` (white unless told) where `white` says so, black elsewhere.
    static OGLHelpers::SharedTexture mask(
        const std::function<bool(int, int)>& white, std::array<uint8_t, 4> texel = { 255, 255, 255, 255 })
    {
        // Texels are appended row by row with x running fastest, the order glTexSubImage2D
        // expects. At four bytes each, a row also meets GL's default unpack alignment of 4.
        std::vector<uint8_t> texels;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                if (white(x, y))
                    texels.insert(texels.end(), texel.begin(), texel.end());
                else
                    texels.insert(texels.end(), { 0, 0, 0, 255 });
            }
        auto texture = OGLHelpers::SharedTexture::create(OGLHelpers::SharedTextureHandle::create(
            OglUtils::OglTextureDesc { uint32_t(kSize), uint32_t(kSize), 0, GL_RGBA8 }));
        glBindTexture(GL_TEXTURE_2D, texture->id());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return texture;
    }

    // Declared first and so destroyed last, after the archive and whatever else is still held.
    // Contexts created from it are kept by the tests as plain pointers.
    ResourcesManager_ registry;
    std::unique_ptr<QtResourceArchive> qt;
    std::unique_ptr<QGLManager_> manager;
    // Borrowed from the manager, so it must not be used once the manager is reset.
    OglUtils::OglContextData* gl = nullptr;
    std::unique_ptr<OffscreenTarget> target;
    // Passed to render() by draw(); the material sphere test changes it to check the aspect ratio.
    K7Renderer::Camera::Viewport viewport;
    K7Renderer::FrameRenderParameters passParameters;
};

TEST_F(PreviewRenderersTest, TheBrushPlaneShowsTheUserChannelUnlitOverTheWholeTarget)
{
    // Unlike the material renderer, this one has a mesh and a normal map, usage 6, from
    // construction on.
    BrushRenderer renderer;
    ASSERT_NE(renderer.mesh(), nullptr);
    EXPECT_EQ(renderer.channelType(), 0x4000u);
    ASSERT_EQ(renderer.meshMaps().size(), 1u);
    EXPECT_EQ(renderer.meshMaps().begin()->first, 6);
    EXPECT_EQ(renderer.shaderVersion(), QByteArray());
    renderer.initializeGL();

    // White on the left half of the channel: the plane maps u across the target.
    renderer.texturesGroup().insert(
        TexturesGroup::DocumentChannelKey { QString(), 0x4000 }, mask([](int x, int) { return x < kSize / 2; }));
    // The mask is white for x < 32, so column 4 must read white and column 59 black. Checking rows
    // 4, 32 and 59 shows that the plane reaches nearly to the top and bottom edges.
    const std::vector<uint8_t> pixels = draw(renderer);
    for (const int y : { 4, kSize / 2, kSize - 5 }) {
        SCOPED_TRACE(y);
        EXPECT_GE(at(pixels, 4, y)[0], 250);
        EXPECT_LE(at(pixels, kSize - 5, y)[0], 5);
    }
    // The constant is 0.1745 itself. Ten degrees converted exactly, 0.174533, would miss the
    // tolerance of 1e-6.
    EXPECT_NEAR(renderer.renderParameters().camera.fovY, 0.1745f, 1e-6f);
    EXPECT_FLOAT_EQ(renderer.renderParameters().camera.zNear, 1.f);
    EXPECT_FLOAT_EQ(renderer.renderParameters().camera.zFar, 10.f);
    EXPECT_EQ(renderer.renderParameters().camera.visibilityMask, 132);

    // Emptied, the channel falls back to the group's default: the plane no longer shows the stroke.
    renderer.clearTextures();
    // Draws again with the same renderer, so textures kept from the first draw would show up as a
    // white left half.
    const std::vector<uint8_t> cleared = draw(renderer);
    EXPECT_NE(at(cleared, 4, kSize / 2)[0], 255);
}

TEST_F(PreviewRenderersTest, EachBrushRendererKeepsItsNormalMapInAContextOfItsOwn)
{
    // Declared outside the inner scope because the name is looked up again after both renderers
    // are gone.
    QString first;
    {
        BrushRenderer a;
        BrushRenderer b;
        first = a.contextName();
        ASSERT_TRUE(first.startsWith(QStringLiteral("brushrenderer-")));
        // The prefix "brushrenderer-" is 14 characters long, so the rest is the number. It is only
        // compared with the next renderer's, since earlier tests in the same process may already
        // have used up numbers.
        const int n = first.mid(14).toInt();
        EXPECT_EQ(b.contextName(), QStringLiteral("brushrenderer-%1").arg(n + 1));
        EXPECT_NE(registry.findContext(first), nullptr);
        EXPECT_EQ(a.meshMaps().at(6)->context(), registry.findContext(first));
    }
    // Destroying the renderer removes its context.
    EXPECT_EQ(registry.findContext(first), nullptr);
}

TEST_F(PreviewRenderersTest, TheMaterialSphereFillsTheMiddleAndLeavesTheCornersClear)
{
    // The test owns the scene and the renderer gets only a weak reference, which the end of the
    // test relies on.
    Owner<ResourceScene> sphere
        = ownScene(QStringLiteral("preview-sphere"), QUrl(QStringLiteral("qt:///preview_sphere.fbx")));
    ASSERT_TRUE(sphere);
    sphere->setLoadOptions(ResourceScene::LOAD_AS_STORED, 0, {});
    MaterialRenderer renderer;
    EXPECT_EQ(renderer.mesh(), nullptr);
    EXPECT_FLOAT_EQ(renderer.environmentExposure(), 1.f);
    renderer.setMesh(PreviewMesh { WeakRef<ResourceScene>(sphere->selfReference().block(), sphere.get()), {} });
    EXPECT_EQ(renderer.mesh(), sphere.get());

    // Two draws of the same scene must leave the build count at 1: the mesh is built on the first
    // draw and reused on the second.
    const std::vector<uint8_t> pixels = draw(renderer);
    draw(renderer);
    EXPECT_EQ(renderer.meshBuilds(), 1);
    // No shader: the fallback colour, opaque, over the clear black.
    EXPECT_NE(at(pixels, kSize / 2, kSize / 2), (Rgba { { 0, 0, 0, 255 } }));
    for (const auto& [x, y] : { std::pair { 0, 0 }, { kSize - 1, 0 }, { 0, kSize - 1 }, { kSize - 1, kSize - 1 } })
        EXPECT_EQ(at(pixels, x, y), (Rgba { { 0, 0, 0, 255 } })) << x << ", " << y;

    // The camera stands 5.5 units back, between the near plane at 4 and the far plane at 8. Half
    // of the 0.38 field of view then spans 5.5 * tan(0.19), about 1.06 units, to each side of the
    // centre.
    const auto& camera = renderer.renderParameters().camera;
    EXPECT_FLOAT_EQ(camera.fovY, 0.38f);
    EXPECT_FLOAT_EQ(camera.zNear, 4.f);
    EXPECT_FLOAT_EQ(camera.zFar, 8.f);
    EXPECT_FLOAT_EQ(camera.view(2, 3), -5.5f);
    // 300 by 100 gives an aspect of 3. The list is filled but not drawn, as only the camera
    // matters here and the target is still 64 by 64.
    viewport = K7Renderer::Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(300, 100));
    K7Renderer::DrawList list(K7Renderer::Shading);
    renderer.render(list, viewport, *gl);
    EXPECT_FLOAT_EQ(renderer.renderParameters().camera.aspect, 3.f);

    // A scene gone draws nothing of the mesh.
    renderer.setMesh(PreviewMesh { WeakRef<ResourceScene>(sphere->selfReference().block(), sphere.get()), {} });
    // Drops the only owner held here while the renderer still refers to the scene; mesh() must
    // then return null instead of a dangling pointer.
    sphere = Owner<ResourceScene>();
    EXPECT_EQ(renderer.mesh(), nullptr);
    // Back to the target's own size, because draw() uses this member.
    viewport = K7Renderer::Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(kSize, kSize));
    EXPECT_EQ(at(draw(renderer), kSize / 2, kSize / 2), (Rgba { { 0, 0, 0, 255 } }));
}

TEST_F(PreviewRenderersTest, AShaderResourceGetsFreshParametersFromItsDeclarationsEachTime)
{
    // The shader is loaded from a real file, so the directory and the archive on it are declared
    // before the shader and outlive it.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("ao.glsl")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("//: param custom { \"default\": 0.25 }\n"
               "uniform float ao_intensity;\n"
               "void shade(V2F inputs)\n"
               "{\n"
               "  albedoOutput(vec3(ao_intensity));\n"
               "}\n");
    // Closing flushes the buffered text; otherwise the loader could find an empty or partial file.
    file.close();
    FileSystemArchive folder(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
    ASSERT_TRUE(folder.mount());
    ResourceContext* shelf = registry.createContext(QStringLiteral("shaders"), &folder);
    Owner<ResourceShader> shader = ownShader(QStringLiteral("ao"), QUrl::fromLocalFile(file.fileName()), shelf, {});
    ASSERT_TRUE(shader);

    // The parameters are objects of a registered class, "ShaderTweaks", and this fixture's SetUp
    // does not register the paint data classes.
    PaintData::registerPaintDataClasses();
    MaterialRenderer renderer;
    renderer.setShader(shader.get());
    // A handle that does not keep the parameters alive; the next setShader makes it invalid.
    const Object first = renderer.shaderTweaks();
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(first.typeName(), "ShaderTweaks");
    // Fatal, because the following lines read element 0.
    ASSERT_EQ(first.arraySize("tweaks"), 1u);
    Object tweak = first.getObjectAt("tweaks", 0);
    EXPECT_EQ(tweak.getPrimitive("identifier").stringValue(), "ao_intensity");
    EXPECT_FLOAT_EQ(tweak.getPrimitive("value").floatValue(), 0.25f);
    EXPECT_EQ(renderer.shaderVersion(), shader->version());

    // A second shader replaces the parameters and the context holding them.
    tweak.setPrimitive("value", Primitive(1.f));
    // Passing the same shader again must still rebuild the parameters. The value was just set to
    // 1, so reading 0.25 proves that it comes from the declaration and not from the old object.
    renderer.setShader(shader.get());
    EXPECT_FALSE(first.isValid());
    EXPECT_FLOAT_EQ(renderer.shaderTweaks().getObjectAt("tweaks", 0).getPrimitive("value").floatValue(), 0.25f);
    // No resource still gives an empty parameters object and no version.
    renderer.setShader(nullptr);
    EXPECT_EQ(renderer.shaderTweaks().arraySize("tweaks"), 0u);
    EXPECT_EQ(renderer.shaderVersion(), QByteArray());
}

TEST_F(PreviewRenderersTest, TheEnvironmentSettersOnlyStoreValues)
{
    MaterialRenderer renderer;
    renderer.setEnvironmentUrl(QStringLiteral("qt:///nowhere.exr"));
    renderer.setEnvironmentExposure(2.5f);
    // Rotation adds up, 0.25 + 0.005 = 0.255, whereas the URL and the exposure are replaced by
    // each call.
    renderer.addEnvironmentRotation(0.25f);
    renderer.addEnvironmentRotation(0.005f);
    EXPECT_EQ(renderer.environmentUrl(), QStringLiteral("qt:///nowhere.exr"));
    EXPECT_FLOAT_EQ(renderer.environmentExposure(), 2.5f);
    EXPECT_FLOAT_EQ(renderer.environmentRotation(), 0.255f);
    // A URL that does not load leaves no environment and no error for the draw.
    draw(renderer);
}

// The stages of one program, written as "<name>.<stage>" files and linked by the reference compiler.
void expectValidProgram(const OGLHelpers::ShaderDescriptions& stages, const QString& name)
{
    // The ASSERTs below leave only this helper, so a caller with several programs goes on to the
    // next one. The trace tells which program failed.
    SCOPED_TRACE(name.toStdString());
    // In the order of the description array, index 0 being the vertex stage and 4 the fragment
    // stage. The validator picks the stage from the file extension, so a changed order would
    // compile sources as the wrong kind.
    static const char* const kExtensions[5] = { "vert", "tesc", "tese", "geom", "frag" };
    ASSERT_FALSE(stages[0].source.isEmpty());
    ASSERT_FALSE(stages[4].source.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList arguments { QStringLiteral("-l") };
    for (size_t stage = 0; stage < 5; ++stage) {
        // Tessellation and geometry stages are optional. An empty file would be compiled as a
        // broken stage, so it is left out of the link.
        if (stages[stage].source.isEmpty())
            continue;
        const QString path = dir.filePath(QStringLiteral("%1.%2").arg(name, QLatin1String(kExtensions[stage])));
        // Scoped to one pass of the loop, so its destructor closes and flushes the file before the
        // validator starts.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(stages[stage].source.toUtf8());
        arguments << path;
    }
    QProcess validator;
    validator.start(QStringLiteral("glslangValidator"), arguments);
    // Also fails when the validator can't be started, for instance because it is not on the PATH.
    // The limit is one minute.
    ASSERT_TRUE(validator.waitForFinished(60000)) << "glslangValidator did not run";
    EXPECT_EQ(validator.exitCode(), 0) << validator.readAllStandardOutput().toStdString();
}

TEST_F(PreviewRenderersTest, TheRenderersProgramsPassTheReferenceCompiler)
{
    // The material sphere: the previews' default shader in the shading technique, with and without tessellation.
    ResourceContext* context = registry.createContext(QStringLiteral("programs"), nullptr);
    Owner<ResourceShader> shader
        = ownShader(QStringLiteral("pbr"), QUrl(QStringLiteral("qt:///pbr-metal-rough.glsl")), context, {});
    ASSERT_TRUE(shader);
    {
        // One read lock covers both program() calls, so the two variants are taken from the same
        // state of the shader.
        const ResourceLockGuard guard(ResourceLockGuard::Read, shader.get());
        expectValidProgram(shader->program(K7Renderer::Shading, ResourceShader::NoTessellation), QStringLiteral("material"));
        expectValidProgram(shader->program(K7Renderer::Shading, 0), QStringLiteral("material-tessellated"));
    }
    // The brush plane: the solo view's program, with the quick-mask colour the solo material defines.
    K7Renderer::initRendererResources();
    const OGLHelpers::ShaderDefines defines { { "QUICK_MASK_COLOR", "vec4(0.0, 0.0, 0.0, 0.8)" } };
    // Limits loading to the vertex and fragment stages, so the other entries of the description
    // should stay empty and be skipped.
    const OGLHelpers::ShaderStageMask stages = OGLHelpers::vertexFragmentStages();
    OGLHelpers::ShaderDescriptions solo;
    ASSERT_TRUE(OGLHelpers::loadShaderDescriptions(QUrl(QStringLiteral("qt:///solo-view")), &defines, solo, &stages));
    expectValidProgram(solo, QStringLiteral("brush"));
}

// The lit spheres' tests: the editor's metal-rough shader, images of the module and its built-in spheres, read as
// stored (without tangents) as the previews read them, with their six mesh maps.
class LitSpheresTest : public PreviewRenderersTest
{
protected:
    void SetUp() override
    {
        PreviewRenderersTest::SetUp();
        // A skip or a failed ASSERT in the base SetUp returns only from that function, so it has
        // to be checked here before going on without a context.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The previews' tweaks are made from the shader's declarations (16 samples among them).
        PaintData::registerPaintDataClasses();
        context = registry.createContext(QStringLiteral("spheres"), nullptr);
        shader = ownShader(QStringLiteral("pbr"), QUrl(QStringLiteral("qt:///pbr-metal-rough.glsl")), context, {});
        ASSERT_TRUE(shader);
    }
    void TearDown() override
    {
        // Resources that may hold GL objects are dropped before the base class destroys the
        // manager. After a skipped SetUp these are simply empty.
        spheres.clear();
        images.clear();
        shader = Owner<ResourceShader>();
        PreviewRenderersTest::TearDown();
    }

    // Returns a plain pointer that stays valid until TearDown clears the list. A failed load is
    // reported but does not stop the test, so callers that need the image check for null.
    AbstractResource* image(const QString& url)
    {
        ResourceImage* loaded = ResourceImage::createFromUrl(url, QUrl(url), context);
        EXPECT_NE(loaded, nullptr) << url.toStdString();
        images.push_back(Owner<AbstractResource>(ownResource(loaded)));
        return loaded;
    }

    // "sphere_rounded_preview" or "sphere_edges_preview"; no scene when it does not load.
    PreviewMesh sphere(const char* stem)
    {
        spheres.push_back(ownScene(QLatin1String(stem), QUrl(QStringLiteral("qt:///%1.fbx").arg(QLatin1String(stem)))));
        if (!spheres.back())
            return {};
        spheres.back()->setLoadOptions(ResourceScene::LOAD_AS_STORED, 0, {});
        // The reference is built from the scene's own block and address, not from the vector
        // element, so it survives the vector growing with the next sphere.
        PreviewMesh mesh { WeakRef<ResourceScene>(spheres.back()->selfReference().block(), spheres.back().get()), {} };
        const std::pair<int, const char*> maps[] = { { 1, "ambientocclusion" }, { 2, "curvature" }, { 4, "position" },
            { 5, "thickness" }, { 3, "worldspacenormal" }, { 6, "normal" } };
        for (const auto& [usage, suffix] : maps)
            mesh.meshMaps[usage]
                = image(QStringLiteral("qt:///%1_%2.png").arg(QLatin1String(stem), QLatin1String(suffix)));
        return mesh;
    }

    ResourceContext* context = nullptr;
    Owner<ResourceShader> shader;
    std::vector<Owner<AbstractResource>> images;
    std::vector<Owner<ResourceScene>> spheres;
};

TEST_F(LitSpheresTest, EachBuiltInSphereShadesALitDiscWithItsMapsAndTheSky)
{
    AbstractResource* sky = image(QStringLiteral("qt:///glazed_patio_1k.exr"));
    ASSERT_NE(sky, nullptr);
    for (const char* stem : { "sphere_rounded_preview", "sphere_edges_preview" }) {
        SCOPED_TRACE(stem);
        const PreviewMesh mesh = sphere(stem);
        ASSERT_FALSE(mesh.scene.isReleased());

        // A new renderer for each sphere, so nothing carries over from the previous picture.
        MaterialRenderer renderer;
        renderer.setShader(shader.get());
        renderer.setEnvironmentMap(sky);
        renderer.setMesh(mesh);
        const std::vector<uint8_t> pixels = draw(renderer);
        const Rgba centre = at(pixels, kSize / 2, kSize / 2);
        EXPECT_EQ(centre[3], 255);
        // The three channels must average more than 16 of 255, which tells a lit surface from a
        // nearly black one before the picture is compared in detail.
        EXPECT_GT(centre[0] + centre[1] + centre[2], 3 * 16) << centre[0] << " " << centre[1] << " " << centre[2];
        for (const auto& [x, y] : { std::pair { 0, 0 }, { kSize - 1, 0 }, { 0, kSize - 1 }, { kSize - 1, kSize - 1 } })
            EXPECT_EQ(at(pixels, x, y), (Rgba { { 0, 0, 0, 255 } })) << x << ", " << y;
        // Rows as GL reads them, bottom first.
        const QImage picture = QImage(pixels.data(), kSize, kSize, QImage::Format_RGBA8888).copy();
        test::expectNearReference(picture, QLatin1String(stem), 0.01);
    }
}

TEST_F(LitSpheresTest, AWhiteMetalSphereReflectsTheGreyMaskEnvironmentAtEveryRoughness)
{
    // A uniform panorama of radiance 0.5.
    AbstractResource* grey = image(QStringLiteral("qt:///mask_map.exr"));
    ASSERT_NE(grey, nullptr);
    const PreviewMesh mesh = sphere("sphere_rounded_preview");
    ASSERT_FALSE(mesh.scene.isReleased());
    // The predicate accepts every position, so the whole texture takes the given texel.
    const auto uniform = [](std::array<uint8_t, 4> texel) {
        return mask([](int, int) { return true; }, texel);
    };

    // Head-on, a white metal reflects the GGX directional albedo: 1 - ln 2 at roughness 1, about 0.9 at 0.5.
    const std::pair<float, float> cases[] = { { 1.f, 0.5f * (1.f - std::log(2.f)) }, { 0.5f, 0.5f * 0.895f },
        { 0.f, 0.5f } };
    // The expected linear values are about 0.153, 0.448 and 0.5, which are sRGB bytes of about
    // 109, 178 and 188.
    for (const auto& [roughness, expected] : cases) {
        SCOPED_TRACE(roughness);
        MaterialRenderer renderer;
        renderer.setShader(shader.get());
        renderer.setEnvironmentMap(grey);
        renderer.setMesh(mesh);
        TexturesGroup& channels = renderer.texturesGroup();
        channels.insert(TexturesGroup::DocumentChannelKey { QString(), 0x1 }, uniform({ 255, 255, 255, 255 }));
        channels.insert(TexturesGroup::DocumentChannelKey { QString(), 0x2000 }, uniform({ 255, 255, 0, 255 }));
        // Roughness goes into the red byte: 0.5 * 255 = 127.5 rounds to 128, or 0.502 when
        // sampled.
        channels.insert(TexturesGroup::DocumentChannelKey { QString(), 0x80 },
            uniform({ uint8_t(std::lround(roughness * 255.f)), 255, 0, 255 }));
        const Rgba centre = at(draw(renderer), kSize / 2, kSize / 2);
        for (size_t c = 0; c < 3; ++c) {
            const float v = float(centre[c]) / 255.f;
            // Undoes the sRGB encoding, because the expected reflectances are linear. A byte of
            // 188 is 0.737 encoded and about 0.50 linear; comparing the encoded value would miss
            // the tolerance.
            const float linear = v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
            EXPECT_NEAR(linear, expected, 0.03f) << "channel " << c << " reads " << int(centre[c]);
        }
    }
}

} // namespace
} // namespace Qvx
