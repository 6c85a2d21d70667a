/*
 * Checks the building blocks of an entity world through their public use: owned entities,
 * component defaults, layer bits, composed matrices, camera setup, polymorphic handles and event
 * connections. Tests that need a world declare it before the entities, gizmos and connections that
 * refer to it, so those are destroyed while it still exists. Entities are referred to by index and
 * version, which is how a reference to a destroyed one is told from a later entity in the same
 * slot. The two layer bits taken before main are the only state the tests share; the rest is local
 * to one test.
 */
#include "renderer/src/Camera.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/Events.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/ScopedEventConnection.h"
#include "renderer/src/Transform.h"
#include "renderer/src/Transform2D.h"
#include "renderer/src/WorldMatrix.h"

#include <Eigen/Geometry>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using namespace Qvx;
using namespace Qvx::ecs;

namespace {

// The system takes its private render-layer bits during static initialisation; so does this test.
const std::uint32_t g_firstBit = Mask::allocateBit();
// Within one source file, variables are initialised in the order of their definitions, so this
// call runs after the one above and gets the higher bit.
const std::uint32_t g_secondBit = Mask::allocateBit();

TEST(WorldTest, ScopedEntityOwnsItsEntity)
{
    World world;
    Entity first;
    {
        ScopedEntity owner(world);
        first = owner.entity();
        EXPECT_TRUE(world.registry.valid(first));
        world.registry.emplace<Mask>(owner.entity());
        // The move hands the entity over and leaves `owner` without a world, so the reset below
        // destroys nothing. The entity dies with `moved` at the end of the block.
        ScopedEntity moved(std::move(owner));
        EXPECT_EQ(owner.world(), nullptr);
        owner.reset(); // holds nothing: ignored
        EXPECT_TRUE(world.registry.valid(first));
        EXPECT_TRUE((EntityRef { &world, first }.valid()));
    }
    EXPECT_FALSE(world.registry.valid(first));
    EXPECT_FALSE((EntityRef { &world, first }.valid()));
    ScopedEntity again(world);
    // The new entity takes the freed index, but its version is 1. That difference keeps `first`
    // invalid although both have the same index.
    EXPECT_EQ(entityIndex(again.entity()), entityIndex(first));
    EXPECT_EQ(entityVersion(again.entity()), 1u);
    // The Mask given to the first entity must not show up on the next one in its slot.
    EXPECT_FALSE(world.registry.has<Mask>(again.entity()));
}

TEST(WorldTest, ComponentDefaults)
{
    const Camera camera;
    EXPECT_EQ(camera.kind, 0);
    EXPECT_TRUE(camera.projection.isIdentity());
    EXPECT_EQ(camera.zNear + camera.zFar + camera.fovY + camera.width + camera.height + camera.aspect, 0.f);
    // An empty box is inverted: its minimum is the largest int and its maximum the smallest. No
    // point can lie inside it, not even one made of those two extremes, as the last containment
    // check tries.
    EXPECT_EQ(camera.viewport.min(), Eigen::Vector2i(INT_MAX, INT_MAX));
    EXPECT_EQ(camera.viewport.max(), Eigen::Vector2i(INT_MIN, INT_MIN));
    EXPECT_FALSE(camera.viewportContains(0, 0));
    EXPECT_FALSE(camera.viewportContains(INT_MAX, INT_MIN));
    EXPECT_EQ(camera.order, 0);

    const Mask mask;
    EXPECT_TRUE(mask.enabled);
    EXPECT_EQ(mask.bits, 0xFFFFFFFFu);
    EXPECT_EQ(Mask(9).bits, 9u);
    EXPECT_TRUE(Mask(9).enabled);

    const Transform<> transform;
    EXPECT_FALSE(transform.parent);
    EXPECT_TRUE(transform.local.isIdentity());
    const Transform2D transform2D;
    EXPECT_TRUE(transform2D.local.isIdentity());
    EXPECT_EQ(transform2D.z, 0.f);
}

TEST(WorldTest, MaskBitsAndFilters)
{
    // The private bits are 1 << 9 and 1 << 10, above the highest named layer checked here (32), so
    // they overlap none of the values below.
    EXPECT_EQ(g_firstBit, 512u);
    EXPECT_EQ(g_secondBit, 1024u);
    EXPECT_EQ(Viewer2D, 1u);
    EXPECT_EQ(Overlay2D, 32u);
    // Each filter joins the scene and overlay layers of one viewer kind without the viewer's own
    // bit: 40 is 8 + 32 for kind 1, and 20 is 4 + 16 for kind 2. Another kind yields no layer.
    EXPECT_EQ(interactiveFilter(1), 40u);
    EXPECT_EQ(interactiveFilter(2), 20u);
    EXPECT_EQ(interactiveFilter(3), 0u);
}

TEST(WorldTest, WorldMatricesComposeParentsAtUseAndKeepTheirOwnDepth)
{
    World world;
    ScopedEntity parent(world);
    ScopedEntity child(world);
    // `p` is written before the child gets its component. Later changes fetch the component again,
    // so the test does not rely on a reference outliving another emplace.
    auto& p = world.registry.emplace<Transform<>>(parent.entity());
    p.local = (Eigen::Affine3f(Eigen::Translation3f(1, 2, 3)) * Eigen::Scaling(2.f)).matrix();
    world.registry.emplace<Transform<>>(child.entity()).parent = parent.ref();
    world.registry.get<Transform<>>(child.entity()).local = Eigen::Affine3f(Eigen::Translation3f(1, 0, 0)).matrix();
    // The parent scales the child's (1, 0, 0) to (2, 0, 0), then adds (1, 2, 3), which gives (3,
    // 2, 3). In the opposite order the offset would be wrong.
    EXPECT_TRUE(worldMatrix(child).col(3).isApprox(Eigen::Vector4f(3, 2, 3, 1)));
    // A later change of the parent shows at once.
    world.registry.get<Transform<>>(parent.entity()).local = Eigen::Matrix4f::Identity();
    EXPECT_TRUE(worldMatrix(child).col(3).isApprox(Eigen::Vector4f(1, 0, 0, 1)));
    EXPECT_TRUE((viewMatrix(child) * worldMatrix(child)).isIdentity(1e-6f));
    // A parent that is gone counts as none.
    parent.reset();
    // The child's parent reference still names the destroyed entity, so the result has to come
    // from the child's local matrix alone.
    EXPECT_TRUE(worldMatrix(child).col(3).isApprox(Eigen::Vector4f(1, 0, 0, 1)));

    ScopedEntity parent2D(world);
    ScopedEntity child2D(world);
    auto& p2 = world.registry.emplace<Transform2D>(parent2D.entity());
    // A 2D local is a homogeneous 3 x 3 matrix: column 2 holds the translation and the diagonal
    // the scale.
    p2.local(0, 2) = 10.f;
    p2.local(0, 0) = 2.f;
    p2.z = 5.f;
    auto& c2 = world.registry.emplace<Transform2D>(child2D.entity());
    c2.parent = parent2D.ref();
    c2.local(1, 2) = 1.f;
    // The parent's x scale of 2 acts on a child offset of 0, so x stays at 10; y is the child's 1.
    // The 2D translation moves to column 3 of the 4 x 4 matrix.
    const Eigen::Matrix4f m = worldMatrix(child2D);
    Eigen::Matrix4f expected;
    expected << 2, 0, 0, 10, //
        0, 1, 0, 1, //
        0, 0, 1, 0, // the child's z (0), not the parent's 5
        0, 0, 0, 1;
    EXPECT_TRUE(m.isApprox(expected)) << m;
}

TEST(WorldTest, CameraSetupsAndProjections)
{
    World world;
    ScopedEntity camera3D(world);
    world.registry.emplace<Mask>(camera3D.entity(), 0xFu);
    // The setup replaces the mask that is already there: the result is 6, whereas merging with 0xF
    // would leave 15.
    K7Renderer::setupCamera3D(camera3D, Viewer3D | Scene3D);
    EXPECT_EQ(world.registry.get<Mask>(camera3D.entity()).bits, 6u);
    EXPECT_TRUE(world.registry.has<Camera>(camera3D.entity()));
    world.registry.get<Transform<>>(camera3D.entity()).local(0, 3) = 4.f;
    K7Renderer::addCamera3D(camera3D, 6); // resets the transform
    EXPECT_TRUE(world.registry.get<Transform<>>(camera3D.entity()).local.isIdentity());
    EXPECT_FALSE(world.registry.has<Transform2D>(camera3D.entity()));

    ScopedEntity camera2D(world);
    K7Renderer::setupCamera2D(camera2D, Viewer2D | Overlay2D);
    EXPECT_EQ(world.registry.get<Mask>(camera2D.entity()).bits, 33u);
    EXPECT_TRUE(world.registry.has<Transform2D>(camera2D.entity()));

    const float pi = 3.14159265358979f;
    // With a 90 degree field the half height at the near plane 1 is tan 45 = 1, so height is 2 and
    // width 2 * 2 = 4. The depth terms are -(3 + 1) / (3 - 1) = -2 and -2 * 3 * 1 / (3 - 1) = -3.
    const CameraProjection p = K7Renderer::makePerspective(pi / 2, 2.f, 1.f, 3.f);
    EXPECT_EQ(p.kind, CameraProjection::Perspective);
    EXPECT_NEAR(p.projection(0, 0), 0.5f, 1e-6f);
    EXPECT_NEAR(p.projection(1, 1), 1.f, 1e-6f);
    EXPECT_FLOAT_EQ(p.projection(2, 2), -2.f);
    EXPECT_FLOAT_EQ(p.projection(2, 3), -3.f);
    EXPECT_EQ(p.projection(3, 2), -1.f);
    EXPECT_EQ(p.projection(3, 3), 0.f);
    EXPECT_NEAR(p.width, 4.f, 1e-6f);
    EXPECT_NEAR(p.height, 2.f, 1e-6f);
    EXPECT_EQ(p.aspect, 2.f);
    EXPECT_EQ(p.fovY, pi / 2);

    const CameraProjection o = K7Renderer::makeOrthographic(0, 200, 0, 100, 0, 1);
    EXPECT_EQ(o.kind, CameraProjection::Orthographic);
    EXPECT_EQ(o.width, 200.f);
    EXPECT_EQ(o.height, 100.f);
    EXPECT_EQ(o.aspect, 2.f);
    EXPECT_EQ(o.fovY, 0.f);
    // The box corners map onto the clip cube.
    EXPECT_TRUE((o.projection * Eigen::Vector4f(0, 0, 0, 1)).isApprox(Eigen::Vector4f(-1, -1, -1, 1)));
    // The camera looks down -z, so the far plane at distance 1 is z = -1 and maps to depth +1.
    EXPECT_TRUE((o.projection * Eigen::Vector4f(200, 100, -1, 1)).isApprox(Eigen::Vector4f(1, 1, 1, 1)));
}

struct Shape
{
    virtual ~Shape() = default;
    virtual int id() const = 0;
};
// Reports its destruction through a counter, which must outlive it; the test therefore declares
// the counter before any shape.
struct CountedShape : Shape
{
    explicit CountedShape(int* deaths)
        : deaths_(deaths)
    {
    }
    ~CountedShape() override { ++*deaths_; }
    int id() const override { return 7; }
    int* deaths_;
};

TEST(WorldTest, HandlesBorrowOwnOrShare)
{
    int deaths = 0;
    World world;
    // Lives on the stack, so a borrowing handle that deleted it would be an error. It also
    // outlasts the final count, which therefore excludes it.
    CountedShape kept(&deaths);
    auto shared = std::make_shared<CountedShape>(&deaths);
    {
        ScopedEntity a(world), b(world), c(world);
        world.registry.emplace<Handle<Shape>>(a.entity(), Handle<Shape>::borrowed(&kept));
        world.registry.emplace<Handle<Shape>>(
            b.entity(), Handle<Shape>::owned(std::make_unique<CountedShape>(&deaths)));
        world.registry.emplace<Handle<Shape>>(c.entity(), Handle<Shape>::shared(shared));
        int sum = 0;
        world.registry.view<Handle<Shape>>().each([&](Entity, Handle<Shape>& handle) { sum += handle->id(); });
        // Three handles, each reaching a shape whose id is 7.
        EXPECT_EQ(sum, 21);
        world.registry.remove<Handle<Shape>>(a.entity()); // swap-remove moves the owned handle
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1); // the owned one; the shared one lives on in `shared`
    // Destroying the third entity gave back its share, which leaves the local pointer as the sole
    // owner.
    EXPECT_EQ(shared.use_count(), 1);
}

// A gizmo that listens to redraws and, on a chosen one, destroys another gizmo from inside the handler.
struct Gizmo
{
    // The connection is the last member: it subscribes once the log and id are set, and it ends
    // first on destruction. It is bound to `this`, so a gizmo must stay at its address; the test
    // keeps each in a unique_ptr.
    Gizmo(World& world, std::vector<int>* log, int id)
        : log_(log)
        , id_(id)
        , connection_(ScopedEventConnection::connect<RedrawEvent, &Gizmo::onRedraw>(world.dispatcher, this))
    {
    }
    // Logs the gizmo and the viewer kind as one number, for example 32 for gizmo 3 and kind 2, and
    // only then destroys the victim.
    void onRedraw(const RedrawEvent& event)
    {
        log_->push_back(id_ * 10 + event.viewerKind);
        if (victim)
            victim->reset();
    }
    std::vector<int>* log_;
    int id_;
    std::unique_ptr<Gizmo>* victim = nullptr;
    ScopedEventConnection connection_;
};

TEST(WorldTest, GizmoDestroyedInsideAHandlerIsNeverCalled)
{
    World world;
    std::vector<int> log;
    auto first = std::make_unique<Gizmo>(world, &log, 1);
    auto second = std::make_unique<Gizmo>(world, &log, 2);
    auto third = std::make_unique<Gizmo>(world, &log, 3);
    third->victim = &first; // the third runs first and destroys the first, which would run last
    world.dispatcher.publish(RedrawEvent { 2 });
    EXPECT_EQ(log, (std::vector<int> { 32, 22 }));
    EXPECT_EQ(first, nullptr);

    log.clear();
    // The subscription follows the moved connection, not the gizmo: `second` still receives the
    // next event although its own member reports no connection.
    ScopedEventConnection moved = std::move(second->connection_);
    EXPECT_FALSE(second->connection_.connected());
    world.dispatcher.publish(RedrawEvent { 1 });
    EXPECT_EQ(log, (std::vector<int> { 31, 21 }));
    // The first reset ends the subscription of `second`; the repeated one finds nothing to end.
    // After that only the third gizmo logs.
    moved.reset();
    moved.reset();
    log.clear();
    world.dispatcher.publish(RedrawEvent { 1 });
    EXPECT_EQ(log, (std::vector<int> { 31 }));

    ViewerAboutToDrawEvent draw;
    EXPECT_FALSE(draw.toolPreviewVisible);
    EXPECT_FALSE(draw.editing);
    EXPECT_EQ(draw.camera.world, nullptr);
}

} // namespace
