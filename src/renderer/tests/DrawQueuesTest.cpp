// The render-list driver on the software renderer: the order in which each bucket is drawn (recorded by the
// items' uniform setters), the change bits a setter sees, the two-sided split, the state hook and the records
// the one-queue drivers hand over.

#include "renderer/src/DrawQueues.h"

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "renderer/src/BlitCompositor.h"
#include "testsupport/src/GlTestContext.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx {
namespace K7Renderer {
namespace {

// One entry is written per call of an item's uniform setter. The tables below write it as id, face
// sign and change bits, with the flag and the record left at their defaults.
struct Draw
{
    Draw() = default;
    Draw(int drawn, int32_t sign, uint32_t changed, bool flagged = false, FrameRenderParameters record = {})
        : id(drawn)
        , faceSign(sign)
        , changes(changed)
        , flag(flagged)
        , pass(record)
    {
    }

    int id = 0;
    int32_t faceSign = 0;
    uint32_t changes = 0;
    bool flag = false;
    // This is a copy of the record the setter was pointed to, so it can be checked after the
    // driver has returned.
    FrameRenderParameters pass;

    // The flag and the pass record are left out of the comparison, so a table row need not state
    // them. Tests that care about them check them separately.
    bool operator==(const Draw& o) const { return id == o.id && faceSign == o.faceSign && changes == o.changes; }
};

std::vector<int> ids(const std::vector<Draw>& draws)
{
    std::vector<int> out;
    for (const Draw& d : draws)
        out.push_back(d.id);
    return out;
}

class DrawQueuesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
        ASSERT_TRUE(OglUtils::initializeGl());
        // The context data needs loaded GL functions. The target is attached once here and the
        // drivers draw into whatever is bound, so the framebuffer is checked before any test
        // draws.
        context = std::make_unique<OglUtils::OglContextData>();
        target = OglUtils::OglTexture { OglUtils::createTexture(GL_TEXTURE_2D), { 8, 8, 2, GL_RGBA8 } };
        target.setTextureData();
        context->framebufferBinder.attachTextures(target, 0, OglUtils::OglTexture {});
        ASSERT_TRUE(context->framebuffer.isComplete());
        camera.viewport = Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(8, 8));
        program = copyProgram(*context);
        ASSERT_TRUE(program->isLinked());
    }
    void TearDown() override
    {
        // The program belongs to the context data and is just borrowed by the fixture, so it is
        // not deleted here.
        context.reset();
        glDeleteTextures(1, &target.id);
    }

    // A full-screen triangle whose bounds lie `depth` in front of the camera (its view-depth key).
    RenderItem item(int id, float depth, uint64_t key = 0, uint32_t refreshMask = 4)
    {
        RenderItem made;
        made.program = program;
        made.useCount = true;
        made.count = 3;
        // Key 0 means that the item shares its uniforms with no other, so its setter runs for each
        // draw. With an equal non-zero key the refresh mask decides which changes still call the
        // setter.
        made.uniformKey = key;
        made.refreshMask = refreshMask;
        // A depth of 0 leaves the bounds empty, which is a case of its own for sorting. Otherwise
        // the box is centred at z = -depth, so item(5, 5) lies farther away than item(1, 1).
        if (depth > 0.f) {
            made.bounds.extend(Eigen::Vector3f(-0.1f, -0.1f, -depth - 0.1f));
            made.bounds.extend(Eigen::Vector3f(0.1f, 0.1f, -depth + 0.1f));
        }
        // The setter is the only witness of a draw: when the driver skips it because of a shared
        // key, the list gets no entry. The lambda keeps a pointer to the fixture, so items must
        // not outlive it.
        made.setUniforms = [this, id](OglUtils::OglProgram::Binder&, TexturesBinder&, const RendererParameters& p) {
            draws.push_back(Draw { id, p.faceSign, p.changes, p.flag, *p.passParameters });
        };
        return made;
    }

    // The range excludes its end: 0 to 1 draws bucket 0 alone, and 3 to 3 draws nothing. The hook
    // is moved on, so this helper keeps no reference to what it captured.
    void draw(const RenderQueues& queues, int first, int last, StateHook hook = StateHook())
    {
        const float ratio[2] = { 1.f, 1.f };
        const FrameDescription frame(target.desc, ratio);
        drawQueues(queues, first, last, camera, frame, FrameRenderParameters(), *context, std::move(hook));
    }

    GlTestContext gl;
    std::unique_ptr<OglUtils::OglContextData> context;
    OglUtils::OglTexture target;
    Camera camera;
    const OglUtils::OglProgram* program = nullptr;
    std::vector<Draw> draws;
};

TEST_F(DrawQueuesTest, EachBucketIsDrawnInItsOrder)
{
    auto depthTested = [](RenderItem made) {
        made.setStates = [](OglUtils::OglStates* states) { states->set(OglUtils::OglStates::DepthTest, true); };
        return made;
    };
    // Culling is added to the depth test so that the item qualifies for the face sweeps and
    // differs from a plain depth-tested one in culling alone.
    auto enablesCulling = [](RenderItem made) {
        made.setStates = [](OglUtils::OglStates* states) {
            states->set(OglUtils::OglStates::DepthTest, true);
            states->set(OglUtils::OglStates::CullFace, true);
        };
        return made;
    };
    // The items have no key, so each sweep shows up in the list. In the culling row the sweeps are
    // 5, 1, then 5, then 5, 1: the middle one draws back faces and passes over item 1. In the last
    // row items 1 and 3 appear in the first sweep, and the other two sweeps hold item 5 alone.
    const struct
    {
        const char* name;
        int bucket;
        std::vector<RenderItem> items;
        std::vector<int> order;
    } rows[] = {
        { "insertion order", 0, { item(1, 1), item(5, 5), item(3, 3) }, { 1, 5, 3 } },
        { "nearest first", 2, { item(1, 1), item(5, 5), item(3, 3) }, { 1, 3, 5 } },
        { "equal keys backwards", 2, { item(10, 2), item(11, 2) }, { 11, 10 } },
        { "empty bounds sort as 0", 2, { item(3, 3), item(0, 0) }, { 0, 3 } },
        { "three sweeps by view depth", 6,
            { depthTested(item(1, 1)), depthTested(item(5, 5)), depthTested(item(3, 3)) },
            { 5, 3, 1, 5, 3, 1, 5, 3, 1 } },
        { "three sweeps by box distance", 3,
            { depthTested(item(1, 1)), depthTested(item(5, 5)), depthTested(item(3, 3)) },
            { 5, 3, 1, 5, 3, 1, 5, 3, 1 } },
        { "a culled item skips the back-face sweep", 3, { enablesCulling(item(1, 1)), depthTested(item(5, 5)) },
            { 5, 1, 5, 5, 1 } },
        // Without the depth test nothing would stop the face sweeps from blending an overlay again.
        { "an item without the depth test is drawn in its own sweep only", 6,
            { item(1, 1), depthTested(item(5, 5)), item(3, 3) }, { 5, 3, 1, 5, 5 } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        draws.clear();
        RenderQueues queues;
        for (const RenderItem& made : row.items)
            queues.add(row.bucket, made);
        // The range covers all the buckets the rows use, and the queues are new for each row, so
        // nothing from an earlier row is drawn again.
        draw(queues, 0, 8);
        EXPECT_EQ(ids(draws), row.order);
    }
    // GL keeps an error until it is asked for, so one check at the end covers all the rows.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DrawQueuesTest, ChangeBitsTellTheSetterWhatDiffers)
{
    // Culling front faces leaves the back faces, so the item is drawn once and its setter sees
    // face sign -1.
    auto culledFront = [](RenderItem made) {
        made.setStates = [](OglUtils::OglStates* states) {
            states->set(OglUtils::OglStates::CullFace, true);
            states->cullFace = GL_FRONT;
        };
        return made;
    };
    // 7 means that everything differs. Bit 1 stands for the face sign and bit 2 for the flag. A
    // mask of 5 contains bit 1, so without culling the item is drawn once per face. In that row
    // item 1 gets 7 for both faces, while item 2 has the same key and is told just 1, as nothing
    // but the sign has changed.
    const struct
    {
        const char* name;
        std::vector<RenderItem> items;
        std::vector<Draw> seen;
    } rows[] = {
        { "a shared key skips the second setter", { item(1, 0, 42), item(2, 0, 42) }, { { 1, 1, 7 } } },
        { "no key: every setter with everything", { item(1, 0), item(2, 0) }, { { 1, 1, 7 }, { 2, 1, 7 } } },
        { "another key: everything again", { item(1, 0, 42), item(2, 0, 43) }, { { 1, 1, 7 }, { 2, 1, 7 } } },
        { "two-sided: front then back, the face sign changes", { item(1, 0, 42, 5), item(2, 0, 42, 5) },
            { { 1, 1, 7 }, { 1, -1, 7 }, { 2, 1, 1 }, { 2, -1, 1 } } },
        { "culling on: once, with the sign of the cull face", { culledFront(item(1, 0, 42, 5)) }, { { 1, -1, 7 } } },
        { "the flag bit alone: after the first item the flag never changes in a bucket",
            { item(1, 0, 42, 2), item(2, 0, 42, 2) }, { { 1, 1, 7 } } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        draws.clear();
        RenderQueues queues;
        for (const RenderItem& made : row.items)
            queues.add(0, made);
        draw(queues, 0, 1);
        EXPECT_EQ(draws, row.seen);
    }
}

TEST_F(DrawQueuesTest, TheHookSeesTheItemsStateCanSkipItAndIsConsumed)
{
    RenderQueues queues;
    RenderItem blended = item(1, 0);
    blended.setStates = [](OglUtils::OglStates* states) { states->set(OglUtils::OglStates::Blend, true); };
    queues.add(0, blended);
    queues.add(0, item(2, 0));
    // The hook captures a copy of this pointer, so its use count tells whether any copy of the
    // hook is still alive, and its value counts the calls.
    auto token = std::make_shared<int>(0);
    // The hook runs after the item's own setStates, or it could not see the blending. It is called
    // for both items and skips the first, which gives two calls and one draw.
    draw(queues, 0, 1, [token](OglUtils::OglStates& states, bool& skip) {
        skip = states.has(OglUtils::OglStates::Blend);
        ++*token;
    });
    EXPECT_EQ(ids(draws), std::vector<int> { 2 });
    EXPECT_EQ(*token, 2);
    EXPECT_EQ(token.use_count(), 1) << "the driver let go of the hook";

    draws.clear();
    // With no bucket in the range the hook is not called, so the count stays at 2.
    draw(queues, 3, 3, [token](OglUtils::OglStates&, bool&) { ++*token; });
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(*token, 2);
    EXPECT_EQ(token.use_count(), 1) << "an empty range consumes the hook too";
}

TEST_F(DrawQueuesTest, OneQueueDriversHandTheirOwnRecords)
{
    const float ratio[2] = { 1.f, 1.f };
    const FrameDescription frame(target.desc, ratio);
    RenderQueues queues;
    queues.add(2, item(1, 1));
    queues.add(2, item(2, 2));
    queues.add(3, item(5, 5));
    queues.add(3, item(3, 3));
    // An item in bucket 0 shows that both drivers keep to their own buckets, since 9 appears in
    // neither list.
    queues.add(0, item(9, 9));
    // Bucket 2 alone is drawn here, and the items stay in the queues for the second driver. The 7
    // is handed on as the frame index of the record.
    drawNearToFar(queues, camera, frame, 7, *context);
    ASSERT_EQ(ids(draws), (std::vector<int> { 1, 2 }));
    EXPECT_EQ(draws[0].pass.frameIndex, 7);
    EXPECT_EQ(draws[0].pass.subsurfaceSampleCount, 16);

    draws.clear();
    // Bucket 2 comes first and then bucket 3. The flag is false for the first and true for the
    // second, which is why entries 0 and 2 are checked.
    drawSortedQueues(queues, camera, frame, *context);
    ASSERT_EQ(ids(draws), (std::vector<int> { 1, 2, 5, 3 })) << "queue 3 once, farthest first";
    EXPECT_FALSE(draws[0].flag);
    EXPECT_TRUE(draws[2].flag);
    EXPECT_EQ(draws[2].pass.frameIndex, 0) << "the default record, not the sorted queue";
    EXPECT_EQ(draws[2].pass.subsurfaceSampleCount, 16);
    EXPECT_EQ(draws[2].pass.shadowTexture, 0);
}

TEST(DepthKeys, BoxDistanceIsZeroInsideAndViewDepthFollowsTheViewingDirection)
{
    // A new item has empty bounds, and both keys answer 0 for it instead of a value computed from
    // an inverted box.
    RenderItem made;
    EXPECT_EQ(boxDistanceKey(made, Eigen::Vector3f(1, 2, 3)), 0.f);
    EXPECT_EQ(viewDepthKey(made, Eigen::Matrix4f::Identity()), 0.f);
    made.bounds = Eigen::AlignedBox3f(Eigen::Vector3f(0, 0, 0), Eigen::Vector3f(2, 2, 2));
    EXPECT_EQ(boxDistanceKey(made, Eigen::Vector3f(1, 1, 1)), 0.f);
    // The key is the squared distance to the box: x is 3 beyond the side at 2, y is 1 below 0 and
    // z lies inside, giving 9 + 1 + 0. Squaring keeps the order and needs no root.
    EXPECT_FLOAT_EQ(boxDistanceKey(made, Eigen::Vector3f(5, -1, 1)), 9.f + 1.f);
    // A camera at (0, 0, 10) looking down -z: the box centre (1, 1, 1) is 9 in front of it.
    Eigen::Matrix4f world = Eigen::Matrix4f::Identity();
    world(2, 3) = 10.f;
    // The matrix set up above places the camera in the world, and the functions take its inverse.
    // cameraPosition has to undo that inversion to return (0, 0, 10).
    const Eigen::Matrix4f view = world.inverse();
    EXPECT_TRUE(cameraPosition(view).isApprox(Eigen::Vector3f(0, 0, 10)));
    // The viewing direction (0, 0, -1) times the centre (1, 1, 1) gives -1, and adding the
    // camera's own 10 would give the true depth of 9. That offset is the same for each item, so
    // leaving it out does not change the order.
    EXPECT_FLOAT_EQ(viewDepthKey(made, view), -1.f) << "d . centre, the camera offset left out";
}

} // namespace
} // namespace K7Renderer
} // namespace Qvx
