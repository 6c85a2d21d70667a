// The viewport's and the tool textures' roads to the material sampler: a preset's channel textures come later
// and then at once, a source's first texture is handed over at the sampled size, and what cannot be sampled
// answers at once with nothing.
#include "k7paint/src/SceneSamplerAdapter.h"
#include "k7paint/src/ToolTextureSamplerAdapter.h"
#include "previewengines/tests/SamplerFixture.h"

#include <QTest>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

// An upper bound, not a delay: qWaitFor processes events and returns as soon as its condition
// holds.
constexpr int kWaitMs = 60000;

using SamplerAdaptersTest = SamplerTest::SamplerFixture;

TEST_F(SamplerAdaptersTest, ThePresetOfAShaderParameterComesLaterThenAtOnce)
{
    SceneSamplerAdapter adapter;
    EXPECT_FALSE(adapter.imageTexture(nullptr));
    QObject notAResource;
    // An object that is no resource gives an empty optional, the same answer as a result still to
    // come; the callback passed here is empty.
    EXPECT_FALSE(adapter.materialTextures(&notAResource, {}, QSize(5, 5), 1).has_value());

    ResourcePreset* target = preset(QStringLiteral("red"), PaintData::Float3(1.f, 0.f, 0.f));
    std::vector<IResourceSamplerService::ChannelTextures> completed;
    const auto complete
        = [&](const IResourceSamplerService::ChannelTextures& textures) { completed.push_back(textures); };
    // No value means the textures will arrive through the callback, so the wait below must run
    // events.
    EXPECT_FALSE(adapter.materialTextures(target, complete, QSize(5, 5), 1).has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed.size() == 1; }, kWaitMs));
    // The single key is the channel type passed as the last argument. The texture is 32 wide
    // although 5 x 5 was asked for, so the requested size is not taken literally.
    ASSERT_EQ(completed[0].keys(), QList<int> { 1 });
    EXPECT_EQ(completed[0].value(1)->desc().width, 32u);
    const std::optional<IResourceSamplerService::ChannelTextures> now
        = adapter.materialTextures(target, complete, QSize(5, 5), 1);
    ASSERT_TRUE(now.has_value());
    // The second answer holds the very texture the callback received, not a new one of equal
    // content.
    EXPECT_EQ(now->value(1), completed[0].value(1));
    // The textures are let go inside the manager's context, so the vector is already empty when it
    // goes out of scope here.
    manager->runInContext([&] { completed.clear(); });
}

TEST_F(SamplerAdaptersTest, AToolSourceIsHandedOverAsItsFirstTexture)
{
    ToolTextureSamplerAdapter adapter;
    EXPECT_TRUE(adapter.thumbnailSize().isValid());
    ToolTextureRequest request;
    request.source = uniformSource(data, 1, PaintData::Float3(0.f, 1.f, 0.f));
    request.channelTypes = 1;
    // Sizes are powers of two: 2^6 = 64 wide and 2^5 = 32 high, as checked on the result.
    request.log2Width = 6;
    request.log2Height = 5;
    std::vector<ToolTexture> done;
    EXPECT_FALSE(adapter.sample(request, [&](ToolTexture texture) { done.push_back(texture); }).has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 1; }, kWaitMs));
    ASSERT_TRUE(done[0]);
    EXPECT_EQ(done[0]->desc.width, 64u);
    EXPECT_EQ(done[0]->desc.height, 32u);
    manager->runInContext([&] { done.clear(); });

    // Nothing to sample: answered at once, never later.
    struct Row
    {
        const char* what;
        Object source;
    };
    const Row rows[] = {
        { "no source", Object() },
        { "no channel types", data.createObject("DataChannel") },
    };
    for (const Row& row : rows) {
        request.source = row.source;
        const std::optional<ToolTexture> now
            = adapter.sample(request, [&](ToolTexture texture) { done.push_back(texture); });
        // Two levels are checked: the optional holds a value, so the answer is final, and the
        // texture inside is null.
        ASSERT_TRUE(now.has_value()) << row.what;
        EXPECT_FALSE(*now) << row.what;
    }
    // Runs events for a while, so that a late callback would have its chance to fill the vector
    // emptied above.
    QTest::qWait(50);
    EXPECT_TRUE(done.empty());
}

} // namespace
} // namespace Qvx
