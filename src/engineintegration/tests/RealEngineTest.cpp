// The integration over the paint engine's own front end instead of the fake: a 256 x 256 texture set with
// two channels is registered, rendered on the engine thread and published; the change list of an edit reaches
// the engine as change records resolved in the reflection tables.

#include "RealEngineFixture.h"
#include "data/src/UidIndex.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "paintengine/src/core/EngineBackEnd.h"
#include "paintengine/src/core/EngineFrontEnd.h"
#include "paintengine/src/mirrors/EngineMaterial.h"

using namespace EngineIntegrationTest;

namespace {

class RealEngineTest : public RealEngineFixture
{
protected:
    void SetUp() override
    {
        RealEngineFixture::SetUp();
        material.setPrimitive("resolutionLog2", Primitive(Int2(8, 8)));
    }
};

TEST_F(RealEngineTest, BothChannelsOfA256DocumentAreRenderedAndPublished)
{
    build(1, EngineIntegration::TiledOutputs, realServices());
    ASSERT_NE(real, nullptr);
    integration->processChanges();
    ASSERT_TRUE(frameEnds());
    EXPECT_EQ(real->frontEnd().backEnd()->frameCounter(), 1u);
    EXPECT_EQ(real->frontEnd().backEnd()->outputs().size(), 2u);

    const RenderResults& published = integration->publishedResults();
    const StackKey key { 101, QString() };
    ASSERT_EQ(published.count(key), 1u);
    ASSERT_EQ(published.at(key).size(), 2u);
    for (const auto& [channel, result] : published.at(key)) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(result->size(), QSize(256, 256));
        // The stack holds no layer: each channel is a whole-texture output with no surface to read.
        EXPECT_EQ(result->result()->status(), int(IEngineResult::NoSurface));
        EXPECT_FALSE(result->result()->isDirty());
    }
    // Up to date: nothing more to register or render.
    integration->processChanges();
    EXPECT_FALSE(integration->isEngineBusy());
}

// An edit of the texture set's resolution reaches the engine's mirror as a change record of the declaring
// class, pushed by the integration before its next pass.
TEST_F(RealEngineTest, AnEditReachesTheEnginesMirrorAsAChangeRecord)
{
    build(1, EngineIntegration::TiledOutputs, realServices());
    integration->processChanges();
    ASSERT_TRUE(frameEnds());
    const auto* mirror
        = dynamic_cast<const PaintEngine::EngineMaterial*>(real->frontEnd().findEngineObject(material.uid()));
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(mirror->settings().resolutionLog2, Int2(8, 8));

    material.setPrimitive("resolutionLog2", Primitive(Int2(9, 9)));
    integration->processChanges();
    ASSERT_TRUE(frameEnds());
    EXPECT_EQ(mirror->settings().resolutionLog2, Int2(9, 9));

    const PaintEngine::EngineChangeBatch batch
        = EngineFrontEndBinding::changeBatch({ { material.uid(), PaintData::DataMaterial::staticDescriptor(), 3 } });
    ASSERT_EQ(batch.size(), 1u);
    EXPECT_EQ(batch[0].objectUid, material.uid());
    EXPECT_STREQ(batch[0].descriptor->fields[batch[0].field].name, "resolutionLog2");
}

} // namespace
