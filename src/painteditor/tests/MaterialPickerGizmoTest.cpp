// The material picker's preview: the sphere loaded once from "qt:///half-sphere.obj", the box above and left of
// the cursor, every item in bucket 7 with the shadow first, the sphere only once it has a material and reading
// its textures through the picker's group, nothing when the box misses the scissor rectangle; the shadow image
// as an outside reader sees it.
#include "painteditor/src/MaterialPickerGizmo.h"

#include "ThreeMaterialsMesh.h"
#include "archive/src/ArchiveSchemes.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OpenGlManager.h"
#include "oglutils/src/ScreenQuad.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/Mask.h"
#include "renderer/src/RenderableMeshes.h"
#include "renderer/src/RenderableMeshesMaterial.h"
#include "renderer/src/TexturesGroup.h"
#include "renderer/src/World.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

// Shades nothing: records what the sphere's parts hand it.
class RecordingMaterial : public RenderableMeshesMaterial
{
public:
    void setSelectionState(int32_t) override { }
    // Copies the projection and the viewport by value, because the parameters are a local of
    // draw() and are gone when the test looks at them. The textures are kept as a pointer, which
    // is enough to compare it with the gizmo's own group.
    bool prepare(K7Renderer::RenderItem&, int32_t& layer, const K7Renderer::DrawParameters& parameters,
        K7Renderer::RenderTechnique, const TexturesGroup* textures, const RenderableMeshesDrawContext& context,
        OglUtils::OglContextData&) override
    {
        ++prepared;
        seenTextures = textures;
        seenLayer = layer;
        flattened = context.isTextureView;
        projection = parameters.camera.projection;
        viewport = parameters.camera.viewport;
        return true;
    }

    int prepared = 0;
    const TexturesGroup* seenTextures = nullptr;
    // The starting values here and below differ from what the tests expect (layer 7, not
    // flattened), so a call that never came cannot pass for a good one.
    int32_t seenLayer = -1;
    bool flattened = true;
    Eigen::Matrix4f projection = Eigen::Matrix4f::Zero();
    K7Renderer::Camera::Viewport viewport;
};

// Holds a GL scene, the mounted resources and the gizmo, built in that order and taken down in
// reverse, since the gizmo is made on the scene's world.
class MaterialPickerGizmoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // start() returns a message, empty on success. Without a usable scene the tests are
        // skipped, not failed.
        const QString failure = scene.start({});
        if (!failure.isEmpty())
            GTEST_SKIP() << failure.toStdString();
        // The screen quad is held outside the fixture, so it is reset around each scene: forgotten
        // here and released in TearDown().
        OGLHelpers::forgetScreenQuad();
        // Start-up mounts the Qt resources, where the sphere lies.
        qt = createQtScheme();
        gizmo = std::make_unique<MaterialPickerGizmo>(scene.world);
    }
    void TearDown() override
    {
        gizmo.reset();
        qt.reset();
        // TearDown() also runs after a skipped SetUp(), when the manager may be missing. The quad
        // is released inside the context and before the scene stops.
        if (scene.manager)
            scene.manager->runInContext([] { OGLHelpers::releaseScreenQuad(); });
        scene.stop();
    }

    // The items of one draw of a 2D viewer 400 x 600, with the given scissor box (device pixels).
    K7Renderer::DrawList draw(const K7Renderer::Region& scissor = K7Renderer::Region())
    {
        K7Renderer::DrawList list(K7Renderer::Shading);
        OpenGlManager::runWithContextData([&](OglUtils::OglContextData& context) {
            // With a ratio of 1 the cursor positions and the device pixels of the boxes use the
            // same scale.
            const float ratio[2] = { 1.f, 1.f };
            K7Renderer::FrameDescription frame(OglUtils::OglTextureDesc { 400, 600, 0, GL_RGBA8 }, ratio);
            frame.scissor = scissor;
            K7Renderer::DrawParameters parameters;
            // The parameters keep the address of the frame, so the frame has to live until
            // render() returns.
            parameters.frame = &frame;
            parameters.camera.viewport = K7Renderer::Camera::Viewport(Eigen::Vector2i(0, 0), Eigen::Vector2i(400, 600));
            parameters.camera.visibilityMask = 8; // the 2D viewer
            gizmo->render(list, parameters, context);
        });
        return list;
    }

    // Lets a test show that nothing went astray, which a look at bucket 7 alone would not reveal.
    static size_t itemsOutsideBucket7(const K7Renderer::DrawList& list)
    {
        size_t count = 0;
        for (size_t b = 0; b < list.buckets.size(); ++b)
            if (b != 7)
                count += list.buckets[b].size();
        return count;
    }

    test::ThreeMaterialsScene scene;
    std::unique_ptr<AbstractArchive> qt;
    std::unique_ptr<MaterialPickerGizmo> gizmo;
};

TEST_F(MaterialPickerGizmoTest, TheBoxLiesAboveAndLeftOfTheCursor)
{
    const K7Renderer::Region box = MaterialPickerGizmo::previewBox(QPoint(100, 50), 600);
    // The cursor's y counts from the top and the box's from the bottom: 600 - 50 = 550. The cursor
    // is therefore the lower right corner of a box of 40 x 40 pixels.
    EXPECT_EQ(box.min(), Eigen::Vector2i(60, 550));
    EXPECT_EQ(box.max(), Eigen::Vector2i(100, 590));
}

TEST_F(MaterialPickerGizmoTest, TheShadowComesFirstAndTheSphereFollowsOnceItHasAMaterial)
{
    ASSERT_EQ(gizmo->partCount(), 1) << "one material group in the sphere";
    // The gizmo's entity is the world's only one.
    std::vector<const ecs::Mask*> masks;
    scene.world.registry.view<ecs::Mask>().each([&](ecs::Entity, ecs::Mask& m) { masks.push_back(&m); });
    ASSERT_EQ(masks.size(), 1u);
    // A reference into the registry, so the last check of this test sees the change made by
    // setVisible() without a second lookup.
    const ecs::Mask& mask = *masks.front();
    EXPECT_TRUE(mask.enabled);
    // 12 is 4 + 8, and 8 is the bit that draw() gives its camera.
    EXPECT_EQ(mask.bits, 12u);

    // Before the first preview: only the shadow.
    K7Renderer::DrawList list = draw();
    ASSERT_EQ(list.buckets[7].size(), 1u);
    // std::get throws if the item holds another kind of geometry, so this checks the kind as well
    // as the pointer.
    EXPECT_EQ(std::get<const OglUtils::OglMesh*>(list.buckets[7][0].geometry), OGLHelpers::screenQuad());

    TexturesGroup preview;
    // The key is all that matters here. The texture behind it is an empty handle.
    preview.insert(TexturesGroup::DocumentChannelKey { QString(), 1 },
        TexturesGroup::LazyTexture([] { return OGLHelpers::SharedTexture(); }));
    RecordingMaterial material;
    // The gizmo keeps both pointers and uses them in the next draw, which takes neither as an
    // argument. The group and the material must therefore outlive that draw.
    gizmo->updatePreview(QPoint(100, 50), &preview, &material);
    list = draw();
    ASSERT_GE(list.buckets[7].size(), 2u);
    EXPECT_EQ(std::get<const OglUtils::OglMesh*>(list.buckets[7][0].geometry), OGLHelpers::screenQuad());
    EXPECT_EQ(itemsOutsideBucket7(list), 0u);
    // One call for the single part, so the shadow does not go through the material.
    EXPECT_EQ(material.prepared, 1);
    EXPECT_EQ(material.seenLayer, 7);
    EXPECT_FALSE(material.flattened) << "a sphere in the 2D viewer too";
    // The material sees a camera of the preview's own: its viewport is the box for cursor (100,
    // 50), not the 400 x 600 pixels of the frame.
    EXPECT_EQ(material.viewport.min(), Eigen::Vector2i(60, 550));
    EXPECT_EQ(material.viewport.max(), Eigen::Vector2i(100, 590));
    EXPECT_NEAR(material.projection(0, 0), 7.5f / 1.1f, 1e-4f) << "the frustum of half-width 1.1 at 7.5";
    // The sphere's own group is empty: lookups fall through to the picker's.
    ASSERT_EQ(material.seenTextures, gizmo->sphereTextures());
    EXPECT_TRUE(material.seenTextures->entries().empty());
    // With true as second argument the lookup goes on to the parent group, which is how an empty
    // group can still contain the key.
    EXPECT_TRUE(material.seenTextures->contains(TexturesGroup::DocumentChannelKey { QString(), 1 }, true));

    // Hidden: the passes skip it.
    gizmo->setVisible(false);
    EXPECT_FALSE(gizmo->isVisible());
    // Hiding works through the entity's mask, which was enabled at the start of the test.
    EXPECT_FALSE(mask.enabled);
}

TEST_F(MaterialPickerGizmoTest, NothingIsAddedWhenTheBoxMissesTheScissorRectangle)
{
    RecordingMaterial material;
    TexturesGroup preview;
    // One preview serves all the cases; they differ in the scissor box alone. The box is 60..100
    // by 550..590.
    gizmo->updatePreview(QPoint(100, 50), &preview, &material);
    using Region = K7Renderer::Region;
    struct Case
    {
        Region scissor;
        bool drawn;
    };
    // Upper bounds are exclusive. A scissor starting at x = 100 shares no pixel with a box ending
    // at 100, while one starting at (90, 580) shares 10 x 10 pixels.
    const Case cases[] = {
        { Region(), true }, // no scissor: no culling
        { Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(400, 100)), false }, // below the box
        { Region(Eigen::Vector2i(100, 500), Eigen::Vector2i(400, 600)), false }, // touching its right edge only
        { Region(Eigen::Vector2i(90, 580), Eigen::Vector2i(120, 620)), true }, // its upper right corner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawn);
        const K7Renderer::DrawList list = draw(c.scissor);
        // A missed box leaves the bucket wholly empty, so the shadow is dropped together with the
        // sphere.
        EXPECT_EQ(list.buckets[7].empty(), !c.drawn);
        EXPECT_EQ(itemsOutsideBucket7(list), 0u);
    }
}

TEST(MaterialPickerGizmoResources, TheShadowIsASoftDarkDiscOfSixtyFourPixels)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"),
            QStringLiteral(
                "from PIL import Image; import sys; i = Image.open(sys.argv[1]); c = i.getpixel((32, 32)); "
                "r = i.getpixel((1, 32)); print(i.size[0], i.size[1], i.mode, c[0], c[1], c[2], c[3], r[3])"),
            QStringLiteral(LIMNEX_SOURCE_DIR "/src/painteditor/resources/materialPreviewShadow.png") });
    ASSERT_TRUE(python.waitForFinished(60000));
    const QStringList fields = QString::fromLatin1(python.readAllStandardOutput()).simplified().split(' ');
    // If the script fails it prints no figures, and splitting the empty text gives one field. The
    // test then stops here, before any index is used, and shows the error output.
    ASSERT_EQ(fields.size(), 8) << python.readAllStandardError().toStdString();
    EXPECT_EQ(fields.mid(0, 3), QStringList({ "64", "64", "RGBA" }));
    EXPECT_NEAR(fields[3].toInt(), 61, 4);
    EXPECT_NEAR(fields[4].toInt(), 68, 4);
    EXPECT_NEAR(fields[5].toInt(), 64, 4);
    EXPECT_GT(fields[6].toInt(), 200) << "opaque at the centre";
    // This is the alpha at (1, 32), one pixel in from the left edge at half height.
    EXPECT_LT(fields[7].toInt(), 20) << "nearly transparent at the rim";
}

TEST(MaterialPickerGizmoResources, ThePreviewMeshIsAUnitSphereAsAssimpReadsIt)
{
    QProcess assimp;
    assimp.start(QStringLiteral("assimp"),
        { QStringLiteral("info"), QStringLiteral(LIMNEX_SOURCE_DIR "/src/resources/resources/half-sphere.obj") });
    ASSERT_TRUE(assimp.waitForFinished(60000));
    const QString info = QString::fromLatin1(assimp.readAllStandardOutput());
    // The \b after the number keeps 1 from matching the start of a longer number such as 12.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Meshes:\\s+1\\b")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Faces:\\s+1216\\b"))));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Vertices:\\s+691\\b"))));
    // The bounds run from -1 to 1 on all three axes, so despite the file's name the mesh is as
    // deep as it is wide.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Minimum point\\s+\\(-1\\.0+ -1\\.0+ -1\\.0+\\)"))));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Maximum point\\s+\\(1\\.0+ 1\\.0+ 1\\.0+\\)"))));
}

} // namespace
} // namespace Qvx
