// The clone source marker on the software renderer: four dashed corner brackets at the brush footprint's size,
// white where the source falls on the paintable mesh and light red beside it, twice as large for a brush twice
// as large, hidden with its visibility; a tool without a usable brush is logged and keeps the placement.
#include "painteditor/src/CloneToolPreview.h"

#include "GuiFixture.h"
#include "OverlayFrame.h"
#include "PaintEditorTestSupport.h"
#include "ThreeMaterialsMesh.h"
#include "data/src/DataContext.h"
#include "datautils/src/ActionBuilders.h"
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/ViewportMeshSet.h"
#include "renderer/src/Handle.h"
#include "renderer/src/MeshHit.h"
#include "renderer/src/Renderable.h"
#include "renderer/src/SceneMeshes.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

class CloneToolPreviewTest : public test::DocumentFixture
{
protected:
    static constexpr int kSize = 200;

    void SetUp() override
    {
        test::DocumentFixture::SetUp();
        PaintData::registerPaintDataClasses();
        frame = std::make_unique<OverlayFrame>(kSize, kSize, 4);
        ASSERT_TRUE(frame->isValid()) << frame->error().toStdString();
        // The mesh in the frame's world, pickable by the clone source (bit 64); its shading stays out of the
        // frame, whose context does not hold its buffers.
        const QString failure = mesh.start({});
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        meshes = ViewportMeshSet::create(frame->world, mesh.scene.get());
        SceneMeshEntities* entities = meshes->renderableMeshes();
        ASSERT_NE(entities, nullptr);
        for (uint64_t uid : entities->names()) {
            entities->setMaskBits(uid, 64, true);
            frame->world.registry.remove<ecs::Handle<K7Renderer::Renderable>>(entities->entity(uid));
        }
        ASSERT_TRUE(frame->makeCurrent());
        ASSERT_TRUE(pickMesh(frame->camera(), QPoint(kSize / 2, kSize / 2), 64).valid) << "the mesh under the centre";
        preview = std::make_unique<CloneToolPreview>(frame->world);
        tool = makeTool(2.f);
    }
    void TearDown() override
    {
        if (frame)
            frame->makeCurrent();
        preview.reset();
        meshes.reset();
        if (frame)
            frame->makeCurrent();
        frame.reset();
        mesh.stop();
        test::DocumentFixture::TearDown();
    }

    // A clone tool whose brush is `size` world units across, facing the camera.
    Object makeTool(float size)
    {
        Object clone = context.createObject("DataActionClone");
        Object brush = createBrush(context);
        brush.as<PaintData::DataBrush>()->brushSize = size;
        brush.as<PaintData::DataBrush>()->alignment = PaintData::DataBrushAlignment_Camera;
        clone.setObject("brush", brush);
        return clone;
    }

    struct Marker
    {
        int white = 0; // lit pixels of (1, 1, 1)
        int red = 0; // of (1, 0.6, 0.6)
        int halfWidth = 0; // the largest distance of a lit pixel from the centre along x
    };

    // Draws the marker for a source at view-square coordinates (u, v) over black.
    Marker drawAt(const Object& withTool, float u, float v)
    {
        preview->setVisible(true);
        preview->update(frame->camera(), false, withTool, { u, v });
        frame->render({ 0.f, 0.f, 0.f, 1.f });
        Marker marker;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // The dashes' brightness varies with the filtered dash texture: the hue tells the colours apart.
                const float r = float(frame->at(x, y, 0)), g = float(frame->at(x, y, 1)), b = float(frame->at(x, y, 2));
                if (r < 60.f)
                    continue;
                if (g > 0.9f * r && b > 0.9f * r)
                    ++marker.white;
                else if (std::abs(g / r - 0.6f) < 0.1f && std::abs(b / r - 0.6f) < 0.1f)
                    ++marker.red;
                marker.halfWidth = std::max(marker.halfWidth, std::abs(x - kSize / 2));
            }
        return marker;
    }

    test::ThreeMaterialsScene mesh;
    std::unique_ptr<OverlayFrame> frame;
    std::unique_ptr<ViewportMeshSet> meshes;
    std::unique_ptr<CloneToolPreview> preview;
    DataContext context;
    Object tool;
};

TEST_F(CloneToolPreviewTest, TheMarkerIsWhiteOnTheMeshAndLightRedBesideIt)
{
    const Marker onMesh = drawAt(tool, 0.5f, 0.5f);
    EXPECT_TRUE(preview->isSourceOnMesh());
    EXPECT_GT(onMesh.white, 60);
    EXPECT_EQ(onMesh.red, 0);

    // High above the mesh (normalised into y -1/3 .. 1/3): the plane through the origin, light red.
    const Marker beside = drawAt(tool, 0.5f, 0.9f);
    EXPECT_FALSE(preview->isSourceOnMesh());
    EXPECT_GT(beside.red, 60);
    EXPECT_EQ(beside.white, 0);

    // Hidden: nothing drawn, the GL objects kept for the next time.
    preview->setVisible(false);
    frame->render({ 0.f, 0.f, 0.f, 1.f });
    EXPECT_EQ(frame->at(kSize / 2 - onMesh.halfWidth, kSize / 2 - onMesh.halfWidth), 0);
    EXPECT_GT(drawAt(tool, 0.5f, 0.5f).white, 60);
}

TEST_F(CloneToolPreviewTest, ABrushTwiceAsLargeDoublesTheMarker)
{
    const Marker small = drawAt(tool, 0.5f, 0.5f);
    // A footprint of radius 1 at distance 5 with a 0.8 rad field of view: 47 pixels.
    EXPECT_NEAR(small.halfWidth, kSize / (2.f * 5.f * std::tan(0.4f)), 2.f);
    const Marker large = drawAt(makeTool(4.f), 0.5f, 0.5f);
    EXPECT_NEAR(float(large.halfWidth) / float(small.halfWidth), 2.f, 0.1f);
}

TEST_F(CloneToolPreviewTest, AToolWithoutAUsableBrushIsLoggedAndKeepsThePlacement)
{
    drawAt(tool, 0.5f, 0.5f);
    const Eigen::Matrix4f placed = preview->markerMatrix();
    test::QtMessageCapture messages;
    const auto toolPreviewLines = [&] { return messages.taken().filter(QStringLiteral("[Tool Preview]")); };

    Object noBrush = context.createObject("DataActionClone");
    noBrush.setObject("brush", Object());
    // A tool of a kind without brush.
    const Object fill = createFillAction(context, 1, false, {});
    for (const Object& broken : { noBrush, fill }) {
        preview->update(frame->camera(), false, broken, { 0.5f, 0.9f });
        EXPECT_EQ(toolPreviewLines().size(), 1);
        EXPECT_EQ(preview->markerMatrix(), placed);
        EXPECT_TRUE(preview->isSourceOnMesh());
    }
    // No tool at all changes nothing and logs nothing.
    preview->update(frame->camera(), false, Object(), { 0.5f, 0.9f });
    EXPECT_TRUE(toolPreviewLines().isEmpty());
    EXPECT_EQ(preview->markerMatrix(), placed);
}

} // namespace
} // namespace Qvx
