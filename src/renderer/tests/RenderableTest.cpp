// The renderable base: simple renderables draw in the default technique only, draw items start with their
// defaults and move their functions, the draw list's eight buckets, entity registration and program loading.

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/RenderableEntity.h"
#include "renderer/src/SimpleRenderable.h"
#include "renderer/src/Transform.h"
#include "renderer/src/Transform2D.h"
#include "renderer/src/World.h"
#include "testsupport/src/GlTestContext.h"

#include <gtest/gtest.h>

namespace Qvx {
namespace K7Renderer {
namespace {

// Appends one item to bucket 6 per draw, tagged with the count of draws so far.
class Overlay : public SimpleRenderable
{
public:
    // Runs on across render() calls and is never reset, so a test can tell how often draw() was
    // reached, not just what ended up in a list.
    int draws = 0;

protected:
    void draw(DrawList& list, const DrawParameters&, OglUtils::OglContextData&) override
    {
        DrawItem item;
        item.primitive = 1; // GL_LINES
        // Counts up before storing, so the first item carries 1 and the second 2.
        item.count = ++draws;
        item.setStates = [](OglUtils::OglStates*) {};
        list.add(6, std::move(item));
    }
};

TEST(DrawItem, StartsWithItsDefaults)
{
    const DrawItem item;
    // Has to stop the test on failure: std::get<0> on the next line throws if the variant holds
    // another alternative.
    ASSERT_EQ(item.geometry.index(), 0u);
    EXPECT_EQ(std::get<0>(item.geometry), nullptr);
    EXPECT_EQ(item.primitive, 4u);
    EXPECT_FALSE(item.useCount);
    EXPECT_EQ(item.count, 0);
    EXPECT_TRUE(item.bounds.isEmpty());
    // An empty box is inside out, with min at the largest float and max at the lowest, so that the
    // first point it is extended by becomes both corners.
    EXPECT_EQ(item.bounds.min().x(), 3.4028235e38f);
    EXPECT_EQ(item.bounds.max().z(), -3.4028235e38f);
    EXPECT_EQ(item.program, nullptr);
    EXPECT_FALSE(item.setUniforms);
    EXPECT_FALSE(item.setStates);
    EXPECT_EQ(item.refreshMask, 4u);
    EXPECT_EQ(item.uniformKey, 0u);
    EXPECT_FALSE(item.gatherFlag);
}

TEST(DrawItem, MovingTakesTheFunctionsAlong)
{
    int calls = 0;
    DrawItem source;
    // Both functions raise the same counter, so the final value of 1 also shows that adding the
    // item to the list ran neither of them.
    source.setStates = [&](OglUtils::OglStates*) { ++calls; };
    source.setUniforms = [&](OglUtils::OglProgram::Binder&, TexturesBinder&, const RendererParameters&) { ++calls; };
    source.count = 7;
    source.bounds.extend(Eigen::Vector3f(1, 2, 3));
    DrawList list;
    list.add(6, std::move(source));
    // Looking at the moved-from item is deliberate: both functions must have left it, which a copy
    // would not achieve.
    EXPECT_FALSE(source.setStates);
    EXPECT_FALSE(source.setUniforms);
    ASSERT_EQ(list.buckets[6].size(), 1u);
    const DrawItem& moved = list.buckets[6][0];
    EXPECT_EQ(moved.count, 7);
    EXPECT_TRUE(moved.bounds.contains(Eigen::Vector3f(1, 2, 3)));
    ASSERT_TRUE(moved.setStates);
    // A null argument will do, because the lambda ignores it.
    moved.setStates(nullptr);
    EXPECT_EQ(calls, 1);
    // Buckets are numbered 0 to 7, so 8 is the first index past the end and must throw instead of
    // writing there.
    EXPECT_THROW(list.add(8, DrawItem()), std::out_of_range);
}

TEST(SimpleRenderable, DrawsInTheDefaultTechniqueOnly)
{
    GlTestContext gl;
    ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
    ASSERT_TRUE(OglUtils::initializeGl());
    OglUtils::OglContextData context;
    Overlay overlay;
    EXPECT_FALSE(overlay.boundingBox().has_value());
    DrawParameters parameters;
    // Technique 0 comes first and last, so the final pass also shows that the refused techniques
    // in between did not stop later drawing. The counter goes 1, 1, 1, 2.
    for (uint32_t technique : { 0u, 1u, 2u, 0u }) {
        DrawList list;
        list.technique = RenderTechnique(technique);
        overlay.render(list, parameters, context);
        size_t items = 0;
        // Adds up all buckets, so an item drawn under technique 1 or 2 would be noticed wherever
        // it landed.
        for (const auto& bucket : list.buckets)
            items += bucket.size();
        EXPECT_EQ(items, technique == 0 ? 1u : 0u) << "technique " << technique;
    }
    // Two, not four: under techniques 1 and 2 draw() is not called at all, as opposed to being
    // called and its items dropped.
    EXPECT_EQ(overlay.draws, 2);
}

TEST(RenderableEntity, RegistersAVisibleHandleMaskAndTransforms)
{
    ecs::World world;
    // Declared outside the block so that they outlive the entities, whose handles hold their
    // addresses.
    Overlay flat, deep;
    {
        ecs::ScopedEntity flatEntity = registerRenderable(world, &flat, 8);
        ecs::ScopedEntity deepEntity = registerRenderable(world, &deep, 12, RenderableSpace::Also3D);
        ecs::Registry& registry = world.registry;
        EXPECT_EQ(registry.alive(), 2u);
        EXPECT_EQ(registry.get<ecs::Handle<Renderable>>(flatEntity.entity()).get(), &flat);
        EXPECT_TRUE(registry.get<ecs::Mask>(flatEntity.entity()).enabled);
        EXPECT_EQ(registry.get<ecs::Mask>(flatEntity.entity()).bits, 8u);
        EXPECT_TRUE(registry.has<ecs::Transform2D>(flatEntity.entity()));
        EXPECT_FALSE(registry.has<ecs::Transform<>>(flatEntity.entity())) << "the 3D iteration skips it";
        EXPECT_TRUE(registry.get<ecs::Transform2D>(flatEntity.entity()).local.isIdentity());
        EXPECT_EQ(registry.get<ecs::Handle<Renderable>>(deepEntity.entity()).get(), &deep);
        EXPECT_EQ(registry.get<ecs::Mask>(deepEntity.entity()).bits, 12u);
        EXPECT_TRUE(registry.has<ecs::Transform<>>(deepEntity.entity()));
    }
    EXPECT_EQ(world.registry.alive(), 0u) << "the entities go with their owners";
}

TEST(RenderableEntity, ProgramsComeFromTheResourcesThroughTheContextsCache)
{
    GlTestContext gl;
    ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
    ASSERT_TRUE(OglUtils::initializeGl());
    OglUtils::OglContextData context;
    const OglUtils::OglProgram* program = loadRenderableProgram(QStringLiteral("flatColor"), context);
    ASSERT_NE(program, nullptr);
    // Compares addresses: a second program built from the same source would fail here.
    EXPECT_EQ(loadRenderableProgram(QStringLiteral("flatColor"), context), program) << "built once per context";
    // OpenGL gives -1 as the location of an attribute the linked program does not use, so zero or
    // more means the position input is live.
    EXPECT_GE(program->attributeLocations()[OglUtils::Position], 0);
    EXPECT_EQ(loadRenderableProgram(QStringLiteral("noSuchProgram"), context), nullptr);
}

} // namespace
} // namespace K7Renderer
} // namespace Qvx
