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
#include "views/src/LayerRowThumbnails.h"
#include "views/src/LayerView.h"
#include "views/src/LayersStackView.h"
#include "views/src/PanelFactories.h"
#include "datautils/src/DocumentBuilders.h"
#include "k7applicationstate/src/K7AppState.h"

#include <QAbstractButton>

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

TEST(DataLayerThumbnailsTest, ThumbnailsAndTheShownChannelGoThroughTheLayerEngine)
{
    PaintData::registerPaintDataClasses();
    // Declared before the manager, so the manager, whose processor is moved to this thread, is
    // destroyed first.
    RunningThread thread("Preview Thread");
    PreviewsManager_ manager;
    manager.moveProcessorToThread(&thread);
    // The hinted size is what the store later reports as its preview size, so it is set before the
    // store is installed.
    manager.setHints(PreviewComputationHints(QSize(32, 32), 1, 1));
    // Installing hands back the function that undoes it; the test has to call it, as the store and
    // the panel hook are reached through global instances.
    const std::function<void()> uninstall = installDataLayerThumbnails();
    LayerThumbnails* store = LayerThumbnails::instance();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->previewSize(), QSize(32, 32));

    QSignalSpy channelChanged(store, &LayerThumbnails::currentChannelTypeChanged);
    // One call through the panel's hook must reach both the store and the layer engine, and be
    // announced once.
    PanelFactories::instance().setLayerPreviewChannelType(128);
    EXPECT_EQ(store->currentChannelType(), 128);
    EXPECT_EQ(PreviewEngines::DataLayer::instance()->currentChannelType(), 128);
    EXPECT_EQ(channelChanged.count(), 1);

    DataContext document;
    const Object layer = document.createObject("DataStackActions");
    const Object mask = document.createObject("DataStackActions");
    // The thumbnail is larger than the 32 by 32 previews, so it also passes through the scaling.
    QImage red(64, 64, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QSignalSpy updated(&manager, &PreviewsManager_::previewsUpdated);
    // The second number of the key decides where the preview is found: 128 puts it under "128",
    // while the mask's 0 puts it under the default key.
    store->setPreview(layer, ThumbnailKey { 1, 128 }, red);
    store->setPreview(mask, ThumbnailKey { 2, 0 }, red);
    // Previews are made on the other thread, so the test waits for an update per object, for at
    // most 10 seconds, and then until the manager has nothing left to do.
    ASSERT_TRUE(QTest::qWaitFor([&] { return updated.count() >= 2; }, 10000));
    manager.waitUntilIdle();
    // (16, 16) is the middle of the 32 by 32 picture, away from anything drawn at its edges.
    EXPECT_EQ(
        manager.previews(layer).value(QStringLiteral("128")).pixmap(32, 32).toImage().pixel(16, 16), qRgb(255, 0, 0));
    EXPECT_EQ(manager.previews(mask).value(kDefaultPreviewKey).pixmap(32, 32).toImage().pixel(16, 16), qRgb(255, 0, 0));

    uninstall();
    EXPECT_EQ(LayerThumbnails::instance(), nullptr);
    EXPECT_FALSE(PanelFactories::instance().layerPreviewChannelType);
    // The engine is a singleton that outlives this test, so its channel is put back to 0 for the
    // next one.
    PreviewEngines::DataLayer::instance()->setCurrentChannelType(0);
}

// The object previews as the application installs them: the previews manager's.
class ManagerPreviews : public IObjectPreviews
{
public:
    // Keeps a reference, so the manager must outlive this object.
    explicit ManagerPreviews(PreviewsManager_& manager)
        : manager_(manager)
    {
    }
    QMap<QString, QIcon> objectPreviews(const Object& object) const override { return manager_.previews(object); }

private:
    PreviewsManager_& manager_;
};

// The application's chain, engine aside: a thumbnail the layer preview service hands to the store becomes the
// layer engine's preview, the manager announces it, and the panel's row of that layer draws it.
TEST(DataLayerThumbnailsTest, ThePanelsRowsDrawTheLayerEnginesPreviews)
{
    PaintData::registerPaintDataClasses();
    RunningThread thread("Preview Thread");
    PreviewsManager_ manager;
    manager.moveProcessorToThread(&thread);
    manager.setHints(PreviewComputationHints(QSize(64, 64), 1, 1));
    ManagerPreviews objectPreviewsOfManager(manager);
    // A pointer to a local is installed globally here; it is cleared at the end of the test,
    // before the local goes.
    setObjectPreviews(&objectPreviewsOfManager);
    const std::function<void()> uninstall = installDataLayerThumbnails();

    DataContext document;
    // Builds the smallest document the panel can show: one material with one stack, which has one
    // channel of type 1 and one paint layer.
    Object root = document.createObject("DataDocument");
    document.setRoot(root);
    Object material = document.createObject("DataMaterial");
    root.appendObject("materials", material);
    Object stack = document.createObject("DataMaterialStack");
    material.appendObject("stacks", stack);
    Object layers = document.createObject("DataStackLayers");
    stack.setObject("stack", layers);
    Object channel = document.createObject("DataChannel");
    channel.setPrimitive("type", Primitive(PaintData::EnumBase(1)));
    stack.appendObject("channels", channel);
    const Object layer = createPaintLayer(document);
    layers.appendObject("items", layer);
    // The application state is a singleton, so it is reset before use and again at the end;
    // neither an earlier test's document nor this one is carried over.
    K7AppState::resetInstance();
    K7AppState::instance()->setDocument(root);
    K7AppState::instance()->setEditedStack(stack);
    {
        // The inner scope destroys the panel while the document, the application state and the
        // installed previews are still there.
        LayersStackView panel;
        panel.setData(layers);
        // Emitted by hand so that the panel picks its channel from the edited stack, which gives
        // the type 1 asserted next.
        emit K7AppState::instance()->stackChannelsListChanged();
        ASSERT_EQ(panel.currentChannelType(), 1);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        LayerView* row = panel.layerWidget(layer);
        ASSERT_NE(row, nullptr);
        auto* content = row->findChild<QAbstractButton*>(QStringLiteral("contentIcon"));
        ASSERT_NE(content, nullptr);
        // The key of the icon shown before any thumbnail arrives. A new icon has another key, so
        // the wait below can notice the change without comparing pixels.
        const qint64 white = content->icon().cacheKey();

        QImage green(64, 64, QImage::Format_ARGB32);
        green.fill(QColor(0, 200, 0));
        // The thumbnail is set on the layer's "actions" object, not on the layer, and its channel
        // type 1 must be the panel's current one for the row to draw it.
        LayerThumbnails::instance()->setPreview(layer.getObject("actions"), ThumbnailKey { 1, 1 }, green);
        ASSERT_TRUE(QTest::qWaitFor([&] { return content->icon().cacheKey() != white; }, 10000));
        const QIcon icon = content->icon();
        // Asks for a size the icon already has, so no further scaling alters the pixels.
        const QImage shown = icon.pixmap(icon.availableSizes().front()).toImage();
        const QRgb centre = shown.pixel(shown.width() / 2, shown.height() / 2);
        // The corner must stay transparent: the thumbnail doesn't fill the icon to its edges.
        EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
        // Adds up the distance from (0, 200, 0) over the three colours and allows 6 in total: (2,
        // 198, 1) gives 2 + 2 + 1 = 5 and passes.
        EXPECT_LE(std::abs(qGreen(centre) - 200) + qRed(centre) + qBlue(centre), 6) << std::hex << centre;
        // One thumbnail may cause one drawing of the row, no more.
        EXPECT_EQ(row->findChild<LayerRowThumbnails*>()->drawCount(), 1);
    }
    K7AppState::resetInstance();
    // Uninstalls the store before the object previews are cleared and the locals behind them are
    // destroyed.
    uninstall();
    setObjectPreviews(nullptr);
    PreviewEngines::DataLayer::instance()->setCurrentChannelType(0);
}

} // namespace
} // namespace Qvx
