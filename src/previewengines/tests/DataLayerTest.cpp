// The layer thumbnails engine: pushed images kept per object and slot, scaled by its computation (a channel's
// over the checkerboard at exactly the preview size, the whole layer's fitted), served under the channel
// type's decimal text and "__DEFAULT_PREVIEW__", and announced by the previews manager.
#include "previewengines/src/DataLayer.h"

#include "data/src/DataContext.h"
#include "datautils/src/PreviewsUtils.h"
#include "k7widgets/src/ImageHelpers.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "previews/src/IPreviewsComputation.h"
#include "previews/src/PreviewComputationHints.h"
#include "previews/src/PreviewsManager.h"
#include "utils/src/RunningThread.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace Qvx::PreviewEngines {
namespace {

QImage filled(const QSize& size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Runs each test with its own manager, document and layer, while the engine comes from
// DataLayer::instance() and is not created per test. Tests therefore compare with a starting value
// or use the fresh layer.
class DataLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PaintData::registerPaintDataClasses();
        manager = std::make_unique<PreviewsManager_>();
        manager->moveProcessorToThread(&thread);
        manager->setHints(hints);
        engine = DataLayer::instance();
        ASSERT_NE(engine, nullptr);
        layer = document.createObject("DataStackActions");
    }
    void TearDown() override
    {
        // Pending work is finished and the manager released here, while the thread, the document
        // and the layer still exist, since members are destroyed only after TearDown().
        manager->waitUntilIdle();
        manager.reset();
    }

    // Goes straight to the engine on the test's own thread, past the manager, and owns the
    // returned computation.
    QMap<QString, QImage> compute()
    {
        std::unique_ptr<IPreviewsComputation> computation(engine->createComputation(layer, hints));
        return computation->compute(hints);
    }

    // Declared before the manager, so it is destroyed after it; the manager's processor lives on
    // this thread.
    RunningThread thread { "Preview Thread" };
    std::unique_ptr<PreviewsManager_> manager;
    PreviewComputationHints hints { QSize(128, 128), 1, 1 };
    DataLayer* engine = nullptr;
    DataContext document;
    Object layer;
};

TEST(LayerPreviewSlotTest, TheChannelCountsOnlyForChannelSlots)
{
    // With 3 as the first number the second is ignored, with 1 it counts. Ordering has to agree
    // with equality, or a sorted container would hold one slot twice.
    EXPECT_EQ((LayerPreviewSlot { 3, 5 }), (LayerPreviewSlot { 3, 7 }));
    EXPECT_NE((LayerPreviewSlot { 1, 5 }), (LayerPreviewSlot { 1, 7 }));
    EXPECT_FALSE((LayerPreviewSlot { 3, 5 }) < (LayerPreviewSlot { 3, 7 }));
    EXPECT_TRUE((LayerPreviewSlot { 1, 5 }) < (LayerPreviewSlot { 1, 7 }));
}

TEST_F(DataLayerTest, AnObjectWithoutImagesGetsTheCheckerboardAlone)
{
    // A layer that never received an image hashes to 0.
    EXPECT_EQ(engine->stateHash(layer), 0u);
    const QMap<QString, QImage> previews = compute();
    ASSERT_EQ(previews.keys(), QStringList { kDefaultPreviewKey });
    EXPECT_EQ(previews.first(), transparencyCheckerboard());
}

TEST_F(DataLayerTest, PushedImagesAreScaledPerSlotAndTheNewestOfASlotWins)
{
    const uint64_t before = engine->stateHash(layer);
    engine->setPreview(layer, { LayerPreviewSlot::Channel, 1 }, filled(QSize(40, 10), Qt::red));
    const uint64_t once = engine->stateHash(layer);
    EXPECT_NE(once, before);
    // Same slot and size, only the colour differs: the hash must change again, or the red preview
    // would still pass as current.
    engine->setPreview(layer, { LayerPreviewSlot::Channel, 1 }, filled(QSize(40, 10), Qt::green));
    EXPECT_NE(engine->stateHash(layer), once);

    QMap<QString, QImage> previews = compute();
    // QMap sorts its keys, and the digit "1" comes before the underscore of the default key.
    ASSERT_EQ(previews.keys(), (QStringList { QStringLiteral("1"), kDefaultPreviewKey }));
    // Exactly the preview size, the aspect ignored, the newer image.
    EXPECT_EQ(previews.value(QStringLiteral("1")).size(), QSize(128, 128));
    // The pushed image is opaque, so no checkerboard shows through and the colour can be compared
    // exactly.
    EXPECT_EQ(previews.value(QStringLiteral("1")).pixel(64, 64), qRgb(0, 255, 0));
    // Only a channel was pushed, so the whole layer's entry is still the plain checkerboard.
    EXPECT_EQ(previews.value(kDefaultPreviewKey), transparencyCheckerboard());

    engine->setPreview(layer, { LayerPreviewSlot::WholeLayer, 0 }, filled(QSize(300, 150), Qt::blue));
    previews = compute();
    // The 300 by 150 image is fitted with its aspect kept: the width becomes 128 and the height
    // 150 * 128 / 300 = 64.
    EXPECT_EQ(previews.value(kDefaultPreviewKey).size(), QSize(128, 64));
    // The push to the whole layer's slot must leave the channel's green image in place.
    EXPECT_EQ(previews.value(QStringLiteral("1")).pixel(64, 64), qRgb(0, 255, 0));
    // Nothing pending: the stored images again.
    EXPECT_EQ(compute().keys(), previews.keys());
    // A push for a null object has no result to check; the test only requires that the call
    // returns normally.
    engine->setPreview(Object(), { LayerPreviewSlot::Channel, 1 }, filled(QSize(4, 4), Qt::red));
}

TEST_F(DataLayerTest, TheChannelTypeIsAnnouncedOnlyWhenItChanges)
{
    QSignalSpy changed(engine, &DataLayer::currentChannelTypeChanged);
    const int start = engine->currentChannelType();
    engine->setCurrentChannelType(start);
    EXPECT_EQ(changed.count(), 0);
    // Picks a value sure to differ from the current one: 1 if that is 128, otherwise 128.
    engine->setCurrentChannelType(start == 128 ? 1 : 128);
    EXPECT_EQ(changed.count(), 1);
    // Counts as a second change and also puts the shared engine back to its starting channel type.
    engine->setCurrentChannelType(start);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(DataLayerTest, APushReachesTheManagersAnnouncementOnThePreviewThread)
{
    // The spy is connected before the push, so an early announcement cannot be missed.
    QSignalSpy updated(manager.get(), &PreviewsManager_::previewsUpdated);
    engine->setPreview(layer, { LayerPreviewSlot::Channel, 128 }, filled(QSize(64, 64), Qt::white));
    // Runs an event loop until the signal arrives, for at most ten seconds.
    ASSERT_TRUE(updated.wait(10000));
    manager->waitUntilIdle();
    const Previews previews = manager->previews(layer);
    ASSERT_TRUE(previews.contains(QStringLiteral("128")));
    EXPECT_EQ(previews.value(QStringLiteral("128")).pixmap(16, 16).toImage().pixel(8, 8), qRgb(255, 255, 255));
}

} // namespace
} // namespace Qvx::PreviewEngines
