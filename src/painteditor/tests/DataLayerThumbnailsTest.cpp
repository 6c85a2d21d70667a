// The installed layer thumbnail store is the previews' layer engine: a thumbnail the layer preview service hands
// over becomes the object's preview (a channel's under its channel type, a mask's as the default), and the
// panel's channel-type hook drives the channel the service renders.
#include "painteditor/src/DataLayerThumbnails.h"

#include "data/src/DataContext.h"
#include "datautils/src/PreviewsUtils.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "previewengines/src/DataLayer.h"
#include "previews/src/PreviewComputationHints.h"
#include "previews/src/PreviewsManager.h"
#include "utils/src/RunningThread.h"
#include "views/src/PanelFactories.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

TEST(DataLayerThumbnailsTest, ThumbnailsAndTheShownChannelGoThroughTheLayerEngine)
{
    PaintData::registerPaintDataClasses();
    RunningThread thread("Preview Thread");
    PreviewsManager_ manager;
    manager.moveProcessorToThread(&thread);
    manager.setHints(PreviewComputationHints(QSize(32, 32), 1, 1));
    const std::function<void()> uninstall = installDataLayerThumbnails();
    LayerThumbnails* store = LayerThumbnails::instance();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->previewSize(), QSize(32, 32));

    QSignalSpy channelChanged(store, &LayerThumbnails::currentChannelTypeChanged);
    PanelFactories::instance().setLayerPreviewChannelType(128);
    EXPECT_EQ(store->currentChannelType(), 128);
    EXPECT_EQ(PreviewEngines::DataLayer::instance()->currentChannelType(), 128);
    EXPECT_EQ(channelChanged.count(), 1);

    DataContext document;
    const Object layer = document.createObject("DataStackActions");
    const Object mask = document.createObject("DataStackActions");
    QImage red(64, 64, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QSignalSpy updated(&manager, &PreviewsManager_::previewsUpdated);
    store->setPreview(layer, ThumbnailKey { 1, 128 }, red);
    store->setPreview(mask, ThumbnailKey { 2, 0 }, red);
    ASSERT_TRUE(QTest::qWaitFor([&] { return updated.count() >= 2; }, 10000));
    manager.waitUntilIdle();
    EXPECT_EQ(
        manager.previews(layer).value(QStringLiteral("128")).pixmap(32, 32).toImage().pixel(16, 16), qRgb(255, 0, 0));
    EXPECT_EQ(manager.previews(mask).value(kDefaultPreviewKey).pixmap(32, 32).toImage().pixel(16, 16), qRgb(255, 0, 0));

    uninstall();
    EXPECT_EQ(LayerThumbnails::instance(), nullptr);
    EXPECT_FALSE(PanelFactories::instance().layerPreviewChannelType);
    PreviewEngines::DataLayer::instance()->setCurrentChannelType(0);
}

} // namespace
} // namespace Qvx
