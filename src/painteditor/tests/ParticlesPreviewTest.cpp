/*
 * Checks how a preview of a physics brush's particles collects positions, takes its point size
 * from the tool and draws soft dots into the 3D and texture viewers. FakeMirror supplies the
 * particles through a reader callback that answers for one emitter uid, which SetUp takes from the
 * brush's stampsEmitter. Tests that read particles install that reader and fill the mirror's
 * vectors, in either order, before calling readParticles; rendering comes after that call, since
 * it draws the lists the call filled. The drawing tests render into an OverlayFrame, and skip when
 * no valid frame can be made.
 */
#include "painteditor/src/ParticlesPreview.h"

#include "OverlayFrame.h"
#include "data/src/DataContext.h"
#include "data/src/Object.h"
#include "data/src/Primitive.h"
#include "datautils/src/ActionBuilders.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <vector>

namespace Qvx {
namespace {

// Particles as the engine's emitter mirror would hold them: positions and, for the first `withUv`, texture
// coordinates, in one batch.
struct FakeMirror
{
    // Zero until SetUp stores the real uid.
    uint64_t emitter = 0;
    std::vector<float> positions;
    std::vector<float> uvs;
    int reads = 0;

    // The callback captures this mirror by address, so the mirror must stay in place while a
    // preview holds the reader. The vectors are looked at on each call, so a test can refill them
    // without installing the reader again.
    EmitterMirrorReader reader()
    {
        return [this](uint64_t uid, const std::function<void(const ParticleBatch&)>& visit) {
            // An unknown emitter is reported by false without a visit. A known one gives true even
            // with no particles, after a visit with a count of 0.
            if (uid != emitter)
                return false;
            ++reads;
            ParticleBatch batch;
            // Three floats make a particle, so the six floats of the first test give a count of 2.
            batch.count = uint32_t(positions.size() / 3);
            batch.positions = positions.data();
            // Strides count bytes: three packed floats of four bytes each.
            batch.positionStride = 12;
            visit(batch);
            if (!uvs.empty()) {
                // A second batch whose particles carry texture coordinates, strided with padding.
                ParticleBatch textured;
                textured.count = uint32_t(uvs.size() / 4);
                // Positions and texture coordinates start at the same float, so one record of four
                // serves as both. From 0.25, 0.75, 9, 9 the position is (0.25, 0.75, 9) and the
                // coordinates are (0.25, 0.75); the 16-byte stride steps over the last float.
                textured.positions = uvs.data();
                textured.positionStride = 16;
                textured.uvs = uvs.data();
                textured.uvStride = 16;
                visit(textured);
            }
            return true;
        };
    }
};

class ParticlesPreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PaintData::registerPaintDataClasses();
        tool = context.createObject("DataActionPaint");
        Object brush = createBrush(context);
        ASSERT_TRUE(brush.isValid());
        brush.setObject("stampsEmitter", createPhysicsEmitter(context, nullptr, nullptr));
        tool.setObject("brush", brush);
        mirror.emitter = brush.getObject("stampsEmitter").uid();
        // A uid of 0 would equal the mirror's default, and a match would then prove nothing.
        ASSERT_NE(mirror.emitter, 0u);
    }

    DataContext context;
    Object tool;
    FakeMirror mirror;
};

} // namespace

TEST_F(ParticlesPreviewTest, APhysicsStrokeIsReadBackAndAnythingElseEmptiesTheLists)
{
    ecs::World world;
    ParticlesPreview preview(world);
    QSignalSpy updates(&preview, &ParticlesPreview::updateViewers);
    mirror.positions = { 1, 2, 3, 4, 5, 6 };
    // Texture-coordinate particles: x, y = u, v and two more floats each.
    mirror.uvs = { 0.25f, 0.75f, 9, 9 };

    // Without the engine's mirrors nothing is found.
    preview.readParticles(tool);
    EXPECT_TRUE(preview.positions3D().empty());
    EXPECT_EQ(updates.count(), 0);

    preview.setMirrorReader(mirror.reader());
    preview.readParticles(tool);
    // Both batches land in the 3D list in visiting order: two plain particles, then the textured
    // one with its third float as z.
    EXPECT_EQ(preview.positions3D(), (std::vector<float> { 1, 2, 3, 4, 5, 6, 0.25f, 0.75f, 9 }));
    // Plain particles have no texture coordinates and stay out of the 2D list, where z is filled
    // with 0.
    EXPECT_EQ(preview.positions2D(), (std::vector<float> { 0.25f, 0.75f, 0 }));
    EXPECT_EQ(updates.count(), 1);

    // A stroke emitter, and no tool: the lists empty and nothing is announced.
    Object strokeTool = context.createObject("DataActionPaint");
    strokeTool.setObject("brush", createBrush(context));
    // The second entry is an invalid Object, the "no tool" case. The lists are already empty by
    // then, so it checks that they stay so.
    for (const Object& other : { strokeTool, Object() }) {
        preview.readParticles(other);
        EXPECT_TRUE(preview.positions3D().empty());
        EXPECT_TRUE(preview.positions2D().empty());
    }
    EXPECT_EQ(updates.count(), 1);
}

TEST_F(ParticlesPreviewTest, TheToolGivesTheSizeOfThePoints)
{
    ecs::World world;
    ParticlesPreview preview(world);
    Object brush = tool.getObject("brush");
    brush.setPrimitive("brushSize", Primitive(0.2f));
    brush.setPrimitive("brushSizeSpace", Primitive(PaintData::EnumBase(1)));
    preview.updateFromTool(tool, 0.5f, 0.25f);
    // The 0.2 brush size times the 0.25 passed as third argument gives 0.05, while the second
    // argument comes back as the opacity.
    EXPECT_FLOAT_EQ(preview.toolSize(), 0.05f);
    EXPECT_FLOAT_EQ(preview.opacity(), 0.5f);
    EXPECT_EQ(preview.brushSizeSpace(), 1);

    // A tool that is none changes nothing.
    preview.updateFromTool(context.createObject("DataObjectBase"), 1.f, 1.f);
    // Had the call been taken, its scale of 1 would have given 0.2 here.
    EXPECT_FLOAT_EQ(preview.toolSize(), 0.05f);
}

// 16 particles at 10 pixels (texture size space) in the 3D view; only the 5 with texture coordinates in the
// texture view.
TEST_F(ParticlesPreviewTest, ParticlesDrawAsSoftWhitePoints)
{
    constexpr int width = 200, height = 200;
    // 4 is the 3D view and 8 the texture view, as is2D below reads them.
    for (const uint32_t viewer : { 4u, 8u }) {
        OverlayFrame frame(width, height, viewer);
        if (!frame.isValid())
            GTEST_SKIP() << frame.error().toStdString();
        ParticlesPreview preview(frame.world);
        preview.setMirrorReader(mirror.reader());
        tool.getObject("brush").setPrimitive("brushSizeSpace", Primitive(PaintData::EnumBase(2)));
        preview.updateFromTool(tool, 1.f, 0.25f);
        mirror.positions.clear();
        // Rows and columns lie at -0.9, -0.3, 0.3 and 0.9. The textured particles below lie on y =
        // 0, between two rows, so no two centres coincide.
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                mirror.positions.insert(mirror.positions.end(), { -0.9f + 0.6f * i, -0.9f + 0.6f * j, 0.f });
        mirror.uvs.clear();
        for (int k = 0; k < 5; ++k)
            mirror.uvs.insert(mirror.uvs.end(), { -0.6f + 0.3f * k, 0.f, 0, 0 });
        // The textured batch adds to the 3D list too: 21 particles there.
        preview.readParticles(tool);

        const bool is2D = viewer == 8u;
        // The pixel of a world point through the viewer's camera.
        const ecs::Camera& camera = frame.cameraComponent();
        // The view matrix is the inverse of the camera's world transform. Calling eval() turns
        // both branches into plain matrices, so the conditional has one type and no lazy
        // expression refers to a temporary that is gone.
        const Eigen::Matrix4f view = is2D
            ? frame.world.registry.get<ecs::Transform2D>(frame.camera().entity).world4().inverse().eval()
            : frame.world.registry.get<ecs::Transform3D>(frame.camera().entity).world().inverse().eval();
        // Clip coordinates from -1 to 1 become pixels from 0 to 200, with y flipped because rows
        // count from the top: a y of 0.5 after the division gives (0.5 - 0.25) * 200 = row 50.
        const auto pixel = [&](float x, float y) {
            const Eigen::Vector4f clip = camera.projection * view * Eigen::Vector4f(x, y, 0.f, 1.f);
            return std::pair<int, int>(
                int((clip.x() / clip.w() * 0.5f + 0.5f) * width), int((0.5f - clip.y() / clip.w() * 0.5f) * height));
        };
        frame.render({ 0.f, 0.f, 0.f, 1.f });
        std::vector<std::pair<int, int>> centres;
        // The 48 floats are the 16 grid particles, expected in the 3D view alone.
        if (!is2D)
            for (size_t p = 0; p + 2 < 48; p += 3)
                centres.push_back(pixel(mirror.positions[p], mirror.positions[p + 1]));
        for (size_t p = 0; p < mirror.uvs.size(); p += 4)
            centres.push_back(pixel(mirror.uvs[p], mirror.uvs[p + 1]));
        for (const auto& [x, y] : centres) {
            EXPECT_GT(frame.at(x, y), 150) << x << " " << y << " viewer " << viewer;
            EXPECT_NEAR(frame.at(x, y, 0), frame.at(x, y, 2), 2) << "white";
            // A dot 10 pixels wide reaches 5 from its centre, so 7 away must still show the black
            // the frame was cleared to.
            EXPECT_EQ(frame.at(x + 7, y), 0) << "10 pixels wide: " << x << " " << y;
            EXPECT_EQ(frame.at(x, y - 7), 0);
        }
        int lit = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                lit += frame.at(x, y) > 40 ? 1 : 0;
        const int expected = int(centres.size());
        // With 21 centres in the 3D view the count must lie between 420 and 2100, with 5 in the
        // texture view between 100 and 500. The threshold of 40 above leaves out the faint rim of
        // each dot.
        EXPECT_GT(lit, expected * 20) << "soft dots, not single pixels";
        EXPECT_LT(lit, expected * 100) << "no dot beyond the 10 x 10 square";
        // 63 floats in the 3D view grow the first 48 once; the texture view draws 15.
        EXPECT_EQ(preview.bufferCapacity(), is2D ? 48u : 96u);
    }
}

TEST_F(ParticlesPreviewTest, TheBufferDoublesOnlyWhenTheParticlesOutgrowIt)
{
    OverlayFrame frame(32, 32, 4u);
    if (!frame.isValid())
        GTEST_SKIP() << frame.error().toStdString();
    ParticlesPreview preview(frame.world);
    preview.setMirrorReader(mirror.reader());
    // All particles sit at the origin, as only their number matters. The preview is shared by the
    // calls, so each result depends on the ones before it.
    const auto drawWith = [&](int particles) {
        mirror.positions.assign(size_t(particles * 3), 0.f);
        mirror.uvs.clear();
        preview.readParticles(tool);
        frame.render();
        return preview.bufferCapacity();
    };
    EXPECT_EQ(drawWith(16), 48u);
    // 17 particles need 51 floats, just over 48.
    EXPECT_EQ(drawWith(17), 96u);
    EXPECT_EQ(drawWith(16), 96u) << "never shrunk";
    // 70 particles need 210 floats, so 96 doubles twice, past 192, to 384.
    EXPECT_EQ(drawWith(70), 384u);
}

} // namespace Qvx
