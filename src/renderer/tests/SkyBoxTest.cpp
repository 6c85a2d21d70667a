// The sky box drawn through the camera driver on llvmpipe, from panoramas made by ImageMagick: which way is up,
// what the rotation turns, how the colour reaches each kind of target; the item it hands the passes, its
// uniforms read back from the program, and the entities, the Environment tag and the URL handling of the box.

#include "renderer/src/SkyBox.h"

#include "archive/src/FileSystemArchive.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/ScreenQuad.h"
#include "renderer/src/CameraRenderer.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/EnvironmentLighting.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/OutputConversion.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/SkyBoxData.h"
#include "renderer/src/SkyBoxRenderable.h"
#include "renderer/src/TexturesBinder.h"
#include "renderer/src/Transform.h"
#include "renderer/src/World.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourcesManager.h"
#include "testsupport/src/GlTestContext.h"

#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace Qvx {
namespace {

using K7Renderer::OwnedTexture;

// Side of the square target. The camera's viewport, the texture drawn into and the indexing in
// pixel() share it, so they have to change together.
constexpr int kSize = 32;
// Black and opaque, so a red value of 0 in the tests below means that the sky was not drawn there.
const float kBackground[4] = { 0.0f, 0.0f, 0.0f, 1.0f };

// The Qt messages (the debug warnings among them) logged while it lives.
struct QtMessages
{
    // Sets current before installing the handler, because a message may arrive as soon as the
    // handler is in place.
    QtMessages()
    {
        current = this;
        // A Qt message handler is a plain function pointer, so the lambda can't capture and finds
        // the object through the static pointer. Messages are stored and not passed on to the
        // previous handler.
        previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { current->texts << text; });
    }
    ~QtMessages()
    {
        // The old handler goes back first; clearing current before that would let a message reach
        // a null pointer.
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    // Counts the messages that contain the text, not its occurrences: a message holding it twice
    // counts once.
    int count(const QString& part) const
    {
        return int(std::count_if(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(part); }));
    }
    QStringList texts;
    QtMessageHandler previous;
    // One pointer for the whole process, so two of these objects must not live at the same time.
    // The tests keep each one in its own block.
    static inline QtMessages* current = nullptr;
};

// A camera at the origin looking along `forward`.
Eigen::Matrix4f looking(const Eigen::Vector3f& forward)
{
    // A GL camera looks along its own -Z, so the third column of its world matrix is the reverse
    // of the view direction.
    const Eigen::Vector3f back = -forward.normalized();
    // The hint must not be parallel to the view axis, or the cross product below vanishes and
    // can't be normalised. Looking along +Y, back is (0, -1, 0), so the hint is Z, which gives
    // right = X and up = Z.
    const Eigen::Vector3f hint = std::abs(back.y()) > 0.9f ? Eigen::Vector3f::UnitZ() : Eigen::Vector3f::UnitY();
    const Eigen::Vector3f right = hint.cross(back).normalized();
    Eigen::Matrix4f world = Eigen::Matrix4f::Identity();
    world.block<3, 1>(0, 0) = right;
    world.block<3, 1>(0, 1) = back.cross(right);
    world.block<3, 1>(0, 2) = back;
    return world;
}

// Fixture for drawing a sky box through the camera driver. SetUp mounts a temporary folder as the
// resource context "shelf" and puts a camera into the world; a test then makes a picture with
// makeImage, hands its URL to addSkyBox, aims the camera with look and reads the pixels of render.
// The tests that look at the draw item itself skip the cameras and call items on a renderable of
// their own.
class SkyBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
        ASSERT_TRUE(OglUtils::initializeGl());
        context = std::make_unique<OglUtils::OglContextData>();
        // The archive shows the temporary folder, so a picture written there by ImageMagick can be
        // found through a URL of the shelf.
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        ASSERT_TRUE(folder->mount());
        shelf = manager->createContext(QStringLiteral("shelf"), folder.get());
        camera = std::make_unique<ecs::ScopedEntity>(world);
        K7Renderer::addCamera3D(*camera, ecs::Viewer3D | ecs::Scene3D);
        ecs::Camera& component = world.registry.get<ecs::Camera>(camera->entity());
        // A 60 degree view of aspect ratio 1, matching the square viewport set below.
        component.setProjection(K7Renderer::makePerspective(float(M_PI / 3), 1.0f, 0.1f, 100.0f));
        component.viewport = K7Renderer::Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(kSize, kSize));
    }
    void TearDown() override
    {
        // The order matters: the boxes remove their entities from the world and were updated with
        // the GL context data, so they go while both still exist. The images go before the manager
        // whose context they were created in.
        skyBoxes.clear();
        camera.reset();
        images.clear();
        OGLHelpers::releaseScreenQuad();
        context.reset();
    }

    // An image resource of the ImageMagick picture described by `arguments` (the file name last); its URL.
    QString makeImage(const QStringList& arguments)
    {
        // Only the last argument becomes a path in the temporary folder; the earlier ones reach
        // ImageMagick as given.
        QStringList located = arguments;
        located.last() = dir.path() + QLatin1Char('/') + arguments.last();
        QProcess convert;
        convert.start(QStringLiteral("convert"), located);
        // ADD_FAILURE records the failure without leaving the test, so callers check the returned
        // URL for being empty before they go on. A picture gets one minute to be made.
        if (!convert.waitForFinished(60000) || convert.exitCode() != 0) {
            ADD_FAILURE() << "convert: " << convert.readAllStandardError().toStdString();
            return {};
        }
        images.push_back(
            ResourceImage::create(arguments.last(), QUrl(QLatin1Char('/') + arguments.last()), shelf, "v1"));
        // The image stays in the vector until TearDown, so the resource behind the URL lives as
        // long as the test uses it.
        return images.back()->resourceUrl().absolute().toString();
    }

    SkyBox& addSkyBox(const QString& url)
    {
        // Held by pointer so that the returned reference stays good when the vector grows; it ends
        // when the box is removed from the vector.
        skyBoxes.push_back(std::make_unique<SkyBox>(world));
        skyBoxes.back()->setUrl(url);
        skyBoxes.back()->update(*context);
        return *skyBoxes.back();
    }

    void look(const Eigen::Vector3f& forward)
    {
        // Replaces the whole local matrix, so the camera stays at the origin and the view takes
        // effect at the next render().
        world.registry.get<ecs::Transform<>>(camera->entity()).local = looking(forward);
    }

    // Clears a target of the format, renders the cameras into it and reads it back as floats (0 to 1 for
    // normalised formats).
    std::vector<float> render(GLenum format = GL_RGBA8)
    {
        const OwnedTexture target = OwnedTexture::create(
            OglUtils::OglTextureDesc { kSize, kSize, OglUtils::OglTextureDesc::Immutable, format });
        // Only a colour texture is attached, without depth, which is why the clear below asks for
        // the colour buffer alone.
        context->framebufferBinder.attachTextures(target.texture(), 0, OglUtils::OglTexture {});
        const float ratio[2] = { 1.0f, 1.0f };
        K7Renderer::FrameDescription(target.texture().desc, ratio)
            .clear(*context, kBackground, 1.0f, GL_COLOR_BUFFER_BIT);
        K7Renderer::renderCameras(
            ecs::Viewer3D, K7Renderer::RenderFilter(), world, 1.0f, target.texture(), *context, 1);
        std::vector<float> out(size_t(kSize * kSize * 4));
        glBindTexture(GL_TEXTURE_2D, target.texture().id);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // The texels come back as stored: an sRGB texture is not decoded to linear here, so its
        // values compare directly with encoded ones. Row 0 is the bottom of the picture.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, out.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return out;
    }

    static const float* pixel(const std::vector<float>& image, int x, int y)
    {
        // Points into the image passed in, so a temporary such as pixel(render(), x, y)[0] has to
        // be read within the same expression.
        return &image[size_t((y * kSize + x) * 4)];
    }

    // The items the renderable adds to a list of that technique for the camera record; `bucket` receives the
    // bucket of the last one.
    std::vector<K7Renderer::DrawItem> items(SkyBoxRenderable& renderable, K7Renderer::RenderTechnique technique,
        const K7Renderer::Camera& record, int* bucket = nullptr)
    {
        K7Renderer::DrawList list(technique);
        K7Renderer::DrawParameters parameters;
        parameters.camera = record;
        renderable.render(list, parameters, *context);
        // The items are copied out because the list ends with this function. They come in bucket
        // order, and without any item the bucket variable keeps the caller's value.
        std::vector<K7Renderer::DrawItem> found;
        for (int b = 0; b < K7Renderer::DrawList::kBucketCount; ++b)
            for (const K7Renderer::DrawItem& item : list.buckets[size_t(b)]) {
                found.push_back(item);
                if (bucket)
                    *bucket = b;
            }
        return found;
    }

    // A small texture with no pixels uploaded: enough to make an environment valid and to have an
    // id to compare, but its contents are undefined and must not be tested.
    static OGLHelpers::SharedTexture floatTexture()
    {
        return OGLHelpers::SharedTexture::create(OGLHelpers::SharedTextureHandle::create(
            OglUtils::OglTextureDesc { 4, 2, OglUtils::OglTextureDesc::Immutable, GL_RGBA32F }));
    }

    // Declared first and so destroyed last: the members below may still hold GL objects when SetUp
    // stops early.
    GlTestContext gl;
    std::unique_ptr<OglUtils::OglContextData> context;
    QTemporaryDir dir;
    std::unique_ptr<ResourcesManager_> manager = std::make_unique<ResourcesManager_>();
    std::unique_ptr<FileSystemArchive> folder;
    ResourceContext* shelf = nullptr;
    std::vector<Owner<ResourceImage>> images;
    // Declared before the camera and the sky boxes, which keep entities in it and must be
    // destroyed earlier.
    ecs::World world;
    std::unique_ptr<ecs::ScopedEntity> camera;
    std::vector<std::unique_ptr<SkyBox>> skyBoxes;
};

TEST_F(SkyBoxTest, TheUpperHalfOfThePanoramaIsSeenLookingUp)
{
    // Two 64 x 16 strips stacked into a 64 x 32 panorama, red in the upper half and blue in the
    // lower.
    const QString url = makeImage({ "-size", "64x16", "xc:red", "xc:blue", "-append", "-depth", "32", "updown.hdr" });
    ASSERT_FALSE(url.isEmpty());
    SkyBox& sky = addSkyBox(url);
    ASSERT_TRUE(sky.isValid());
    struct Case
    {
        Eigen::Vector3f forward;
        bool red;
    };
    // Besides straight up and down, two slanted views about 49 degrees above and 48 below the
    // horizon. The corners of the 60 degree view are about 39 degrees off its axis, so no pixel
    // crosses the horizon.
    const Case cases[] = {
        { Eigen::Vector3f::UnitY(), true },
        { -Eigen::Vector3f::UnitY(), false },
        { Eigen::Vector3f(1.0f, 1.2f, 0.3f), true },
        { Eigen::Vector3f(-0.4f, -1.2f, 1.0f), false },
    };
    for (const Case& c : cases) {
        look(c.forward);
        const std::vector<float> image = render();
        // The centre and two points near opposite corners, to show that the whole view lies in one
        // half of the panorama.
        for (const auto& at : { std::pair<int, int>(kSize / 2, kSize / 2), { 2, 3 }, { kSize - 3, kSize - 2 } }) {
            const float* p = pixel(image, at.first, at.second);
            EXPECT_GT(c.red ? p[0] : p[2], 0.9f) << c.forward.transpose() << " at " << at.first << ',' << at.second;
            EXPECT_LT(c.red ? p[2] : p[0], 0.1f) << c.forward.transpose() << " at " << at.first << ',' << at.second;
            EXPECT_EQ(p[3], 1.0f);
        }
    }

    // Hidden, or seen by no camera bit, the sky leaves the background alone.
    look(Eigen::Vector3f::UnitY());
    // The camera looks up at the red half, so a red of 0 can only be the cleared background.
    sky.setVisible(false);
    EXPECT_EQ(pixel(render(), kSize / 2, kSize / 2)[0], 0.0f);
    sky.setVisible(true);
    sky.setMask(0);
    EXPECT_EQ(pixel(render(), kSize / 2, kSize / 2)[0], 0.0f);
    sky.setMask(ecs::Scene3D);
    // With the mask restored the sky is back, so the zeros above came from hiding it and not from
    // a broken draw.
    EXPECT_GT(pixel(render(), kSize / 2, kSize / 2)[0], 0.9f);
}

TEST_F(SkyBoxTest, TheRotationTurnsTheMeridianByTurns)
{
    // Grey with a green meridian at the middle column, longitude 0: the camera looking along -X sees it.
    const QString url = makeImage({ "-size", "256x128", "xc:gray50", "-fill", "lime", "-draw",
        "rectangle 124,0 131,127", "-depth", "32", "meridian.hdr" });
    ASSERT_FALSE(url.isEmpty());
    SkyBox& sky = addSkyBox(url);
    ASSERT_TRUE(sky.isValid());
    // Ordered by quarter turns of the sky, so the index is the rotation times four, modulo four:
    // 0.25 moves the meridian to +Z, 0.5 to +X, and 1.0 back to -X.
    const Eigen::Vector3f directions[]
        = { -Eigen::Vector3f::UnitX(), Eigen::Vector3f::UnitZ(), Eigen::Vector3f::UnitX(), -Eigen::Vector3f::UnitZ() };
    struct Case
    {
        float rotation;
        int sees; // the direction whose camera has the meridian in the middle
    };
    for (const Case& c : { Case { 0.0f, 0 }, Case { 0.25f, 1 }, Case { 0.5f, 2 }, Case { 1.0f, 0 } }) {
        sky.setRotation(c.rotation);
        for (int d = 0; d < 4; ++d) {
            look(directions[d]);
            const std::vector<float> image = render();
            const float* middle = pixel(image, kSize / 2, kSize / 2);
            // Grey has equal channels and can't exceed twice its own value, so this holds for the
            // green band alone, whatever the brightness.
            const bool green = middle[1] > 2.0f * middle[0] + 0.1f;
            EXPECT_EQ(green, d == c.sees) << "rotation " << c.rotation << " direction " << d;
            // The meridian is narrow: the sides of the view are grey.
            const float* side = pixel(image, 1, kSize / 2);
            EXPECT_NEAR(side[1], side[0], 0.02f) << "rotation " << c.rotation << " direction " << d;
        }
    }
}

TEST_F(SkyBoxTest, OnlyTargetsThatStoreDisplayValuesAreEncodedAndDitheredInTheProgram)
{
    const QString url = makeImage({ "-size", "64x32", "xc:gray50", "-depth", "32", "flat.hdr" });
    ASSERT_FALSE(url.isEmpty());
    SkyBox& sky = addSkyBox(url);
    ASSERT_TRUE(sky.isValid());
    // The panorama's own value, as the float texture holds it.
    std::vector<float> panorama(64 * 32 * 4);
    // The expected results are worked out from the loaded texel, so the test doesn't depend on how
    // ImageMagick writes its grey.
    glBindTexture(GL_TEXTURE_2D, sky.data()->environment.texture->id());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, panorama.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // Keeps the comparisons meaningful: with a panorama near black, linear and encoded values
    // would hardly differ.
    ASSERT_GT(panorama[0], 0.05f);
    sky.setExposure(0.5f);
    const float linear = 0.5f * panorama[0];
    // The sRGB curve, with 0.41666 for 1 / 2.4. A linear 0.25 gives 1.055 * 0.561 - 0.055, about
    // 0.537, so a missing or doubled encoding falls far outside the tolerances.
    const float encoded = linear <= 0.0031308f ? 12.92f * linear : 1.055f * std::pow(linear, 0.41666f) - 0.055f;
    look(Eigen::Vector3f(0.3f, 0.2f, -1.0f));

    struct Case
    {
        GLenum format;
        K7Renderer::OutputConversionMode mode;
        float expected;
        float tolerance;
        bool dithered;
    };
    // The 8-bit targets are allowed one step of 1/255, which covers rounding and the dither; the
    // float targets get tolerances near their own precision.
    const Case cases[] = {
        { GL_RGBA8, K7Renderer::EncodeInProgram, encoded, 1.0f / 255, true },
        { GL_SRGB8_ALPHA8, K7Renderer::LinearTarget, encoded, 1.0f / 255, false }, // GL encodes, undithered
        { GL_RGBA16F, K7Renderer::LinearTarget, linear, 1e-3f, false },
        { GL_RGBA32F, K7Renderer::LinearTarget, linear, 1e-6f, false },
    };
    for (const Case& c : cases) {
        const float ratio[2] = { 1.0f, 1.0f };
        const int size[2] = { 1, 1 };
        // Made just to ask for the conversion mode of the format; render() describes its own 32 x
        // 32 target.
        const K7Renderer::FrameDescription frame(size, c.format, ratio);
        EXPECT_EQ(K7Renderer::outputConversionMode(&frame), c.mode) << c.format;
        const std::vector<float> image = render(c.format);
        // The distinct red values of the picture: one for a flat result, several once dithering
        // pushes some pixels to a neighbouring step.
        std::set<float> reds;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                reds.insert(pixel(image, x, y)[0]);
                ASSERT_NEAR(pixel(image, x, y)[0], c.expected, c.tolerance) << c.format << " at " << x << ',' << y;
            }
        // A uniform panorama comes out uniform unless the program dithers it.
        EXPECT_EQ(reds.size() > 1, c.dithered) << c.format;
    }
    // Without a frame description the program is expected to do the encoding.
    EXPECT_EQ(K7Renderer::outputConversionMode(nullptr), K7Renderer::EncodeInProgram);

    // Half opaque over the black background, on a target that keeps linear values.
    sky.setOpacity(0.5f);
    // The blend gives 0.5 * linear + 0.5 * 0. On an RGBA8 target the blend would work on encoded
    // values and the result would not be half of the linear one.
    EXPECT_NEAR(pixel(render(GL_RGBA32F), 5, 7)[0], 0.5f * linear, 1e-6f);
}

TEST_F(SkyBoxTest, TheItemGoesToBucketOneOfTheColourTechniqueOnly)
{
    // The renderable keeps a pointer to this data, so the texture set further down is seen without
    // another call, and the data has to outlive the renderable's use of it.
    SkyBoxData data;
    SkyBoxRenderable renderable(&data);
    const K7Renderer::Camera record;
    // Without an environment texture: no item, but the program is built at the first frame with data.
    EXPECT_TRUE(items(renderable, K7Renderer::Shading, record).empty());
    ASSERT_NE(renderable.program(), nullptr);
    EXPECT_FALSE(renderable.boundingBox());

    data.environment.texture = floatTexture();
    ASSERT_TRUE(data.environment.isValid());
    // The other techniques must stay empty even now that the environment is valid, so the item can
    // only come from the colour technique.
    for (const K7Renderer::RenderTechnique technique : { K7Renderer::Shadow, K7Renderer::Visibility, K7Renderer::Sss,
             K7Renderer::SssSpecularEmissive, K7Renderer::SssComposite })
        EXPECT_TRUE(items(renderable, technique, record).empty()) << technique;
    // Starts at -1, which is no bucket, so the check below also fails if nothing was found.
    int bucket = -1;
    const std::vector<K7Renderer::DrawItem> drawn = items(renderable, K7Renderer::Shading, record, &bucket);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(bucket, 1);
    const K7Renderer::DrawItem& item = drawn[0];
    EXPECT_EQ(item.program, renderable.program());
    // Has to stop the test on failure, since std::get on another alternative throws.
    ASSERT_TRUE(std::holds_alternative<const OglUtils::OglMesh*>(item.geometry));
    EXPECT_EQ(std::get<const OglUtils::OglMesh*>(item.geometry), OGLHelpers::screenQuad());
    EXPECT_EQ(item.primitive, uint32_t(GL_TRIANGLES));
    EXPECT_FALSE(item.useCount);
    EXPECT_TRUE(item.bounds.isEmpty());
    EXPECT_EQ(item.refreshMask, 4u);
    EXPECT_EQ(item.uniformKey, 0u);
    EXPECT_FALSE(item.gatherFlag);

    // Blended over what is drawn, without depth test; the other states stay as passed.
    OglUtils::OglStates passed;
    // Starts with the depth test on and a different blend equation, so the checks show that the
    // item changes them. Face culling is set to show that an unrelated state survives.
    passed.set(OglUtils::OglStates::DepthTest, true);
    passed.set(OglUtils::OglStates::CullFace, true);
    passed.blendEquationRgb = GL_MAX;
    ASSERT_TRUE(item.setStates);
    item.setStates(&passed);
    EXPECT_FALSE(passed.has(OglUtils::OglStates::DepthTest));
    EXPECT_TRUE(passed.has(OglUtils::OglStates::Blend));
    EXPECT_TRUE(passed.has(OglUtils::OglStates::CullFace));
    EXPECT_EQ(passed.blendSrcRgb, GLenum(GL_SRC_ALPHA));
    EXPECT_EQ(passed.blendSrcAlpha, GLenum(GL_SRC_ALPHA));
    EXPECT_EQ(passed.blendDstRgb, GLenum(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_EQ(passed.blendDstAlpha, GLenum(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_EQ(passed.blendEquationRgb, GLenum(GL_FUNC_ADD));
    EXPECT_EQ(passed.blendEquationAlpha, GLenum(GL_FUNC_ADD));

    // No data, no item.
    renderable.setData(nullptr);
    EXPECT_TRUE(items(renderable, K7Renderer::Shading, record).empty());
}

TEST_F(SkyBoxTest, TheUniformsComeFromTheCameraAndTheDataOfTheFrame)
{
    SkyBoxData data;
    // Two separate textures with different ids, so a swap of the sharp and the blurred one would
    // show in the bindings.
    data.environment.texture = floatTexture();
    data.environment.blurredTexture = floatTexture();
    // These three values are exact in binary, which allows the uniforms to be compared with
    // EXPECT_EQ.
    data.opacity = 0.75f;
    data.exposure = 2.5f;
    data.rotation = 0.125f;
    SkyBoxRenderable renderable(&data);

    Eigen::Matrix4f cameraWorld = looking(Eigen::Vector3f(0.2f, -0.1f, 1.0f));
    cameraWorld.block<3, 1>(0, 3) = Eigen::Vector3f(1.0f, 2.0f, -3.0f);
    K7Renderer::Camera perspective;
    // Assigns the projection base alone and leaves the rest of the camera record untouched; the
    // orthographic copy below gets its own projection that way and keeps the same view.
    static_cast<K7Renderer::Projection&>(perspective) = K7Renderer::makePerspective(0.9f, 1.5f, 0.1f, 100.0f);
    perspective.view = cameraWorld.inverse();
    K7Renderer::Camera orthographic = perspective;
    static_cast<K7Renderer::Projection&>(orthographic)
        = K7Renderer::makeOrthographic(-4.0f, 4.0f, -1.0f, 1.0f, 0.1f, 10.0f);
    // An orthographic camera sees the sky through 15 degrees of the same aspect ratio.
    const Eigen::Matrix4f narrow = K7Renderer::makePerspective(0.2618f, 4.0f, 0.5f, 1.5f).projection;

    struct Case
    {
        const K7Renderer::Camera* camera;
        Eigen::Matrix4f projection;
        std::uint64_t maxLod;
        float blur;
        float blurUniform;
        GLenum target;
        int convert;
    };
    // The expected blur uniform is blur / 100 * (maxLod - 3), never below 0: 0.5 * 8 = 4, 1 * 8 =
    // 8, then 0 for a maxLod of 3. A maxLod of 2 has to give 0 too, although the unsigned
    // subtraction would wrap.
    const Case cases[] = {
        { &perspective, perspective.projection, 11, 50.0f, 4.0f, GL_RGBA8, 1 },
        { &orthographic, narrow, 11, 100.0f, 8.0f, GL_RGBA16F, 0 },
        { &perspective, perspective.projection, 3, 100.0f, 0.0f, GL_SRGB8_ALPHA8, 0 },
        { &perspective, perspective.projection, 2, 100.0f, 0.0f, GL_RGBA8, 1 },
    };
    for (const Case& c : cases) {
        data.environment.maxLod = c.maxLod;
        data.blur = c.blur;
        const std::vector<K7Renderer::DrawItem> drawn = items(renderable, K7Renderer::Shading, *c.camera);
        ASSERT_EQ(drawn.size(), 1u);
        // Later changes of the data reach the next frame only.
        data.opacity = 0.0f;
        const int size[2] = { 8, 8 };
        const float ratio[2] = { 1.0f, 1.0f };
        const K7Renderer::FrameDescription frame(size, c.target, ratio);
        K7Renderer::RendererParameters parameters;
        parameters.frame = &frame;
        const OglUtils::OglProgram& program = *drawn[0].program;
        OglUtils::OglProgram::Binder binder(program);
        K7Renderer::TexturesBinder textures;
        // The callback runs after opacity was set to 0, and 0.75 is still expected below: the item
        // has to carry the values from the time it was added.
        drawn[0].setUniforms(binder, textures, parameters);
        // Put back for the next case, whose item reads the data again.
        data.opacity = 0.75f;

        auto floats = [&](const char* name, int count) {
            // A matrix query writes 16 floats whatever count was asked for, so the buffer is cut
            // down afterwards. The -1 stays visible if the uniform can't be read.
            std::vector<float> values(16, -1.0f);
            const GLint location = glGetUniformLocation(program.id(), name);
            EXPECT_NE(location, -1) << name;
            glGetUniformfv(program.id(), location, values.data());
            values.resize(size_t(count));
            return values;
        };
        auto integer = [&](const char* name) {
            GLint value = -1;
            glGetUniformiv(program.id(), glGetUniformLocation(program.id(), name), &value);
            return value;
        };
        const Eigen::Matrix4f expected = (c.projection * c.camera->view).inverse();
        // Eigen stores matrices by column like GL, so the 16 floats map straight onto a matrix
        // without a transpose.
        const std::vector<float> got = floats("inverseProjectionView", 16);
        EXPECT_TRUE(Eigen::Map<const Eigen::Matrix4f>(got.data()).isApprox(expected, 1e-4f))
            << Eigen::Map<const Eigen::Matrix4f>(got.data()) << "\n"
            << expected;
        const std::vector<float> position = floats("worldPosition", 4);
        // The translation given to the camera above, recovered from its view matrix, with w = 1
        // for a point.
        EXPECT_TRUE(Eigen::Map<const Eigen::Vector4f>(position.data()).isApprox(Eigen::Vector4f(1, 2, -3, 1), 1e-4f));
        EXPECT_EQ(floats("cubemapOpacity", 1)[0], 0.75f);
        EXPECT_EQ(floats("exposure", 1)[0], 2.5f);
        EXPECT_EQ(floats("cubemapRotation", 1)[0], 0.125f);
        EXPECT_FLOAT_EQ(floats("blur", 1)[0], c.blurUniform) << c.maxLod << ' ' << c.blur;
        // On for GL_RGBA8 alone. The sRGB target is encoded by GL and the float target stays
        // linear, so encoding in the program would be wrong for both, and dithering goes with it.
        EXPECT_EQ(integer("convert_to_srgb_opt"), c.convert) << c.target;
        EXPECT_EQ(integer("dither"), c.convert) << c.target;
        ASSERT_EQ(textures.unitCount(), 2u);
        EXPECT_EQ(textures.binding(0).texture(), data.environment.texture->id());
        EXPECT_EQ(textures.binding(1).texture(), data.environment.blurredTexture->id());
        // A sampler uniform holds a texture unit and not a texture id, so it has to match the unit
        // the binder handed out.
        EXPECT_EQ(integer("environment_tex"), GLint(textures.binding(0).unit()));
        EXPECT_EQ(integer("blurred_environment_tex"), GLint(textures.binding(1).unit()));
        textures.clear();
    }
}

TEST_F(SkyBoxTest, ANewSkyBoxHasTheDefaultsItsEntitiesAndTheEnvironmentTag)
{
    // An empty URL leaves the box without an environment, but its entities and the tag are there
    // from construction.
    SkyBox& sky = addSkyBox(QString());
    EXPECT_EQ(sky.opacity(), 1.0f);
    EXPECT_EQ(sky.exposure(), 1.0f);
    EXPECT_EQ(sky.rotation(), 0.0f);
    EXPECT_EQ(sky.blur(), 0.0f);
    EXPECT_TRUE(sky.url().isEmpty());
    EXPECT_FALSE(sky.isValid());
    EXPECT_EQ(sky.renderable().data(), sky.data());

    ecs::Registry& registry = world.registry;
    const ecs::Entity entity = sky.renderableEntity();
    ASSERT_TRUE(registry.has<ecs::Handle<K7Renderer::Renderable>>(entity));
    EXPECT_EQ(registry.get<ecs::Handle<K7Renderer::Renderable>>(entity).get(), &sky.renderable());
    EXPECT_EQ(registry.get<ecs::Handle<K7Renderer::Renderable>>(entity).which(), 0);
    EXPECT_TRUE(registry.get<ecs::Mask>(entity).enabled);
    EXPECT_EQ(registry.get<ecs::Mask>(entity).bits, 4u);
    EXPECT_TRUE(registry.get<ecs::Transform<>>(entity).local.isIdentity());
    sky.setVisible(false);
    sky.setMask(0);
    EXPECT_FALSE(registry.get<ecs::Mask>(entity).enabled);
    EXPECT_EQ(registry.get<ecs::Mask>(entity).bits, 0u);

    // The tag is held by the second entity and, once updated, points at the empty environment's rays.
    ASSERT_EQ(registry.tagOwner<K7Renderer::Environment>(), sky.environmentEntity());
    EXPECT_NE(sky.environmentEntity(), entity);
    const K7Renderer::Environment* tag = registry.tryTag<K7Renderer::Environment>();
    // The tag points into the box's own data instead of holding a copy, so it is good only while
    // that box lives.
    EXPECT_EQ(tag->lightRays, &sky.data()->environment.lightRays);
    EXPECT_TRUE(tag->lightRays->empty());

    // A second sky box takes the tag, zeroed; the first one's updates leave it alone.
    SkyBox& second = *skyBoxes.emplace_back(std::make_unique<SkyBox>(world));
    ASSERT_EQ(registry.tagOwner<K7Renderer::Environment>(), second.environmentEntity());
    // The second box has not been updated yet, so the null pointer shows that taking the tag
    // resets what the first box had written.
    EXPECT_EQ(registry.tryTag<K7Renderer::Environment>()->lightRays, nullptr);
    EXPECT_EQ(registry.tryTag<K7Renderer::Environment>()->rotation, 0.0f);
    // The first box changes its rotation and updates, but it no longer owns the tag, so neither
    // the rays nor the rotation may reach it.
    sky.setRotation(0.5f);
    sky.update(*context);
    EXPECT_EQ(registry.tryTag<K7Renderer::Environment>()->lightRays, nullptr);
    EXPECT_EQ(registry.tryTag<K7Renderer::Environment>()->rotation, 0.0f);

    // Destroyed, a sky box takes its entities and the tag it holds with it.
    const ecs::Entity secondEntities[] = { second.renderableEntity(), second.environmentEntity() };
    skyBoxes.pop_back();
    for (const ecs::Entity gone : secondEntities)
        EXPECT_FALSE(registry.valid(gone));
    EXPECT_FALSE(registry.hasTag<K7Renderer::Environment>());
    // An update while no entity holds the tag has to work too; the first box doesn't need to own
    // it.
    sky.update(*context);
    EXPECT_TRUE(registry.valid(sky.renderableEntity()));
    // From here on sky is a dangling reference, so the last check uses the entity saved earlier.
    skyBoxes.clear();
    EXPECT_FALSE(registry.valid(entity));
}

TEST_F(SkyBoxTest, AUrlIsLoadedOnceFailedUrlsAreNotRetriedAndAnEmptyUrlClearsTheSky)
{
    // An 8-bit PNG loads, but with the "isn't an HDRI image" warning, which makes that warning a
    // counter of the loads.
    const QString url = makeImage({ "-size", "64x32", "xc:orange", "-depth", "8", "sunset.png" });
    ASSERT_FALSE(url.isEmpty());
    SkyBox& sky = addSkyBox(QString());
    const QString notHdr = QStringLiteral("The environment map isn't an HDRI image");
    const QString failed = QStringLiteral("Environment map loading failed");
    const QString empty = QStringLiteral("Trying to load an environment map with an empty url.");
    look(Eigen::Vector3f::UnitX());
    {
        // Lives for this block only, so its counts hold the messages of this step and the next
        // block starts from zero.
        QtMessages messages;
        sky.setUrl(url);
        sky.setRotation(0.375f);
        sky.update(*context);
        ASSERT_TRUE(sky.isValid());
        const K7Renderer::Environment* tag = world.registry.tryTag<K7Renderer::Environment>();
        EXPECT_EQ(tag->lightRays, &sky.data()->environment.lightRays);
        // A real picture yields light rays, unlike the empty environment of a new box.
        EXPECT_FALSE(tag->lightRays->empty());
        EXPECT_EQ(tag->rotation, 0.375f);
        // The same URL again loads nothing.
        sky.setUrl(url);
        sky.update(*context);
        // Two setUrl calls with the same URL and two updates, yet a single warning: the second
        // round did not load the picture.
        EXPECT_EQ(messages.count(notHdr), 1);
    }
    const std::vector<float> shown = render();
    // Orange is red 255, green 165: encoded about 1.0 and 0.65. The bounds sit well below that and
    // far above the black background.
    EXPECT_GT(pixel(shown, kSize / 2, kSize / 2)[0], 0.9f);
    EXPECT_GT(pixel(shown, kSize / 2, kSize / 2)[1], 0.3f);

    {
        QtMessages messages;
        sky.setUrl(QStringLiteral("resource://shelf/absent.hdr"));
        // Three updates after one failure give one message, so a missing file is not looked up
        // again in each frame.
        for (int frame = 0; frame < 3; ++frame)
            sky.update(*context);
        EXPECT_EQ(messages.count(failed), 1);
        EXPECT_FALSE(sky.isValid());
        EXPECT_EQ(pixel(render(), kSize / 2, kSize / 2)[0], 0.0f);
    }
    // A failure doesn't block the box: going back to the good URL loads the sky again.
    sky.setUrl(url);
    sky.update(*context);
    EXPECT_TRUE(sky.isValid());
    {
        QtMessages messages;
        sky.setUrl(QString());
        // Two updates with the empty URL, reported once. The earlier sky has to be gone from the
        // box, the tag's rays and the picture.
        sky.update(*context);
        sky.update(*context);
        EXPECT_EQ(messages.count(empty), 1);
        EXPECT_FALSE(sky.isValid());
        // The tag still points at the rays of this box; only their contents are gone.
        EXPECT_TRUE(world.registry.tryTag<K7Renderer::Environment>()->lightRays->empty());
        EXPECT_EQ(pixel(render(), kSize / 2, kSize / 2)[0], 0.0f);
    }
}

} // namespace
} // namespace Qvx
