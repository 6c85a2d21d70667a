/*
 * Pins down how a node of the engine's own graph serves as a source: the description taken from
 * it, with its equality and hash, the renderer given when the reference cannot be read, and the
 * list that links sources to a container. A description starts from the feeding node and optional
 * levels, and the test fills the request fields by hand. Equality and hash must agree, since
 * descriptions that compare equal have to hash equal. The unreadable case goes through the
 * factory's findOrCreate, which asks each renderer whether it matches before making another.
 */
#include "paintdata/src/DataSharedValues.h"
#include "paintengine/src/actions/EngineSourcesList.h"
#include "paintengine/src/mirrors/EngineReferenceSourceDescOf.h"
#include "paintengine/src/mirrors/EngineSourceFactoryBase.h"
#include "paintengine/src/mirrors/EngineSourceRender.h"
#include "paintengine/src/mirrors/EngineSourceRendererDummy.h"
#include "paintengine/tests/support/EngineTestDoubles.h"

#include <boost/functional/hash.hpp>
#include <functional>
#include <gtest/gtest.h>

namespace Qvx::PaintEngine {
namespace {

using namespace PaintData;

// Spells out the values a description gets when there are no levels. The clamp keeps its default,
// which has to come out as 0 for the "identity levels object" row to compare equal.
std::unique_ptr<DataLevels> identityLevels()
{
    auto l = std::make_unique<DataLevels>();
    l->inputMinimum = Float3(0, 0, 0);
    l->inputMaximum = Float3(1, 1, 1);
    l->gamma = Float3(1, 1, 1);
    l->outputMinimum = Float3(0, 0, 0);
    l->outputMaximum = Float3(1, 1, 1);
    return l;
}

// Boost's own combination over the fields in their order, with boost's float hash.
std::size_t boostHash(const EngineReferenceSourceDesc& d)
{
    // The node id is the starting seed and is not itself combined, so starting from 0 and
    // combining the id would give another hash.
    std::size_t seed = d.nodeId;
    boost::hash_combine(seed, d.nodeVersion);
    boost::hash_combine(seed, d.nodeTag);
    boost::hash_combine(seed, d.layout);
    boost::hash_combine(seed, d.colorSpace);
    boost::hash_combine(seed, d.alphaType);
    // Each float is hashed by value, so -0 and +0 add the same amount; hashing the raw bytes would
    // tell them apart.
    for (float f : d.levels)
        boost::hash_combine(seed, boost::hash<float>()(f));
    boost::hash_combine(seed, uint32_t(d.clamp));
    boost::hash_combine(seed, uint32_t(d.alphaMatte));
    return seed;
}

TEST(EngineReferenceSourceDesc, TakenFromTheFeedingNodeWithIdentityLevelsWithoutLevels)
{
    Testing::TestGraph graph;
    auto node = graph.node(0, 0x4u);
    // The 7 passed to evaluate comes back as nodeTag, while nodeVersion carries the channel mask
    // 0x4 and is no counter.
    node->invalidateChannels({ 0, 0x4 });
    node->evaluate(7);
    const EngineReferenceSourceDesc d = referenceSourceDesc(*node, nullptr, DataAlphaMatte_ExtractAlpha);
    EXPECT_EQ(d.nodeId, graph.owner.treeKey());
    EXPECT_EQ(d.nodeVersion, 0x4u);
    EXPECT_EQ(d.nodeTag, 7u);
    EXPECT_EQ(d.alphaMatte, int32_t(DataAlphaMatte_ExtractAlpha));
    // Five groups of three: input minimum, input maximum, gamma, output minimum, output maximum.
    // Gamma therefore sits at indices 6 to 8, which is where 0.5 and 2 are looked for below.
    const std::array<float, 15> identity = { 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1 };
    EXPECT_EQ(d.levels, identity);
    EXPECT_EQ(d.clamp, 0);

    auto levels = identityLevels();
    levels->gamma = Float3(0.5f, 2.f, 1.f);
    levels->clamp = DataLevelsClamp_InputSaturate;
    const EngineReferenceSourceDesc withLevels = referenceSourceDesc(*node, levels.get(), DataAlphaMatte_Passthru);
    EXPECT_EQ(withLevels.levels[6], 0.5f);
    EXPECT_EQ(withLevels.levels[7], 2.f);
    EXPECT_EQ(withLevels.clamp, int32_t(DataLevelsClamp_InputSaturate));
}

// Equality field by field, floats as floats; the hash follows boost's combination in field order.
TEST(EngineReferenceSourceDesc, EqualityAndHash)
{
    Testing::TestGraph graph;
    auto node = graph.node(0, 0x1u);
    auto identity = identityLevels();
    EngineReferenceSourceDesc base = referenceSourceDesc(*node, nullptr, DataAlphaMatte_Passthru);
    // Set to values that the rows below change, so that each of these fields is seen to count:
    // layout goes from 3 to 4, colorSpace from 1 to 0, alphaType from 2 to 0.
    base.layout = 3;
    base.colorSpace = 1;
    base.alphaType = 2;

    struct Row
    {
        const char* name;
        std::function<void(EngineReferenceSourceDesc&)> edit;
        bool equal;
    };
    // Some trace names differ from the field they edit: nodeChannels changes nodeVersion,
    // nodeStamp changes nodeTag, and request0, request1 and request3 change layout, colorSpace and
    // alphaType. The level row edits index 14, the last one, so a loop that stops short is caught.
    const Row rows[] = {
        { "identity levels object",
            [&](EngineReferenceSourceDesc& d) {
                EngineReferenceSourceDesc o = referenceSourceDesc(*node, identity.get(), DataAlphaMatte_Passthru);
                d.levels = o.levels;
                d.clamp = o.clamp;
            },
            true },
        { "-0 for +0", [](EngineReferenceSourceDesc& d) { d.levels[0] = -0.0f; }, true },
        { "objectKey", [](EngineReferenceSourceDesc& d) { d.nodeId ^= 1; }, false },
        { "nodeChannels", [](EngineReferenceSourceDesc& d) { d.nodeVersion = 2; }, false },
        { "nodeStamp", [](EngineReferenceSourceDesc& d) { d.nodeTag = 9; }, false },
        { "request0", [](EngineReferenceSourceDesc& d) { d.layout = 4; }, false },
        { "request1", [](EngineReferenceSourceDesc& d) { d.colorSpace = 0; }, false },
        { "request3", [](EngineReferenceSourceDesc& d) { d.alphaType = 0; }, false },
        { "a level", [](EngineReferenceSourceDesc& d) { d.levels[14] = 0.75f; }, false },
        { "clamp", [](EngineReferenceSourceDesc& d) { d.clamp = 1; }, false },
        { "alphaMatte", [](EngineReferenceSourceDesc& d) { d.alphaMatte = 2; }, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EngineReferenceSourceDesc other = base;
        row.edit(other);
        // Compared both ways round, because equality has to be symmetric.
        EXPECT_EQ(sourceDescEquals(base, other), row.equal);
        EXPECT_EQ(sourceDescEquals(other, base), row.equal);
        if (row.equal)
            EXPECT_EQ(sourceDescHash(base), sourceDescHash(other));
        else
            EXPECT_NE(sourceDescHash(base), sourceDescHash(other));
        EXPECT_EQ(sourceDescHash(other), boostHash(other));
    }
}

// A reference that cannot be read: every request gets a new stand-in, transparent black in the request's layout
// and channel.
class UnreadableReference : public EngineSourceFactoryBase
{
public:
    std::unique_ptr<EngineSourceRendererBase> createRenderer(const EngineSourceRequest& request) override
    {
        return std::make_unique<EngineSourceRendererDummy>(request);
    }
};

TEST(EngineSourceReference, AnUnreadableReferenceIsTransparentBlackAndNeverReused)
{
    UnreadableReference source;
    EngineSourceRequest request;
    request.layout = 2;
    request.channelType = 0x8;
    EngineSourceRendererBase* first = source.findOrCreate(request);
    EngineSourceRendererBase* second = source.findOrCreate(request);
    ASSERT_NE(first, nullptr);
    // The factory still holds both renderers, so two addresses mean two objects and not one
    // allocation used again.
    EXPECT_NE(first, second) << "the same request makes a second stand-in";
    EXPECT_EQ(source.rendererCount(), 2u);
    auto* dummy = dynamic_cast<EngineSourceRendererDummy*>(first);
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->layout, 2);
    EXPECT_EQ(dummy->channelType, 0x8);
    EXPECT_EQ(dummy->kind(), 0u);
    // Refusing even the request it was made for is what forces a new renderer each time.
    EXPECT_FALSE(dummy->matches(request));
    // A null context is enough here, as the result is a plain colour with no surface.
    const auto render = dummy->render(nullptr, {}, {});
    EXPECT_EQ(render->surface(), nullptr);
    EXPECT_EQ(render->color, (std::array<float, 4> { 0, 0, 0, 0 }));
}

class TestSourcesContainer : public EngineSourcesContainer
{
public:
    void sourcesChanged(const MemberChange&) override { }
    std::size_t sourceCount() const override { return 0; }
    EngineSourceBase* sourceAt(std::size_t) const override { return nullptr; }
};

class TestListener : public EngineSourcesContainer::Listener
{
public:
    // Handing firstFree back unchanged says that this listener took no inputs.
    uint32_t addInputs(EngineDagNodeBase&, uint32_t, uint32_t firstFree) override { return firstFree; }
};

// The container keeps registered reference sources in a list it unlinks, without deleting them, when it goes; a
// source that goes first leaves the list by itself.
TEST(EngineSourceReference, RegisteredSourcesOutliveTheirContainer)
{
    // Lives on the stack and is declared before the container, so it outlasts it; a container that
    // deleted its listeners would corrupt memory here.
    TestListener stays;
    auto container = std::make_unique<TestSourcesContainer>();
    EXPECT_FALSE(container->hasListeners());
    container->registerSource(stays);
    {
        // Destroyed while the container is alive: its destructor has to unlink it, or the list
        // would keep a dangling entry. The container still reports listeners afterwards because of
        // the other one.
        TestListener leaves;
        container->registerSource(leaves);
    }
    EXPECT_TRUE(container->hasListeners());
    EXPECT_TRUE(stays.is_linked());
    container.reset();
    EXPECT_FALSE(stays.is_linked());
}

} // namespace
} // namespace Qvx::PaintEngine
