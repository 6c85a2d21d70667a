// The thumbnails of the panel's layer rows, over previews announced by a provider of the test's own: what each
// row takes (by layer kind and channel), how it draws it (a transparent border of one logical pixel at the
// screen's ratio, the red cross over a disabled mask, the tooltip picture), when it redraws, and the "state"
// frames. Run once as is and once under QT_SCALE_FACTOR=2 (ctest "views_thumbnails_scaled").

#include "AppDocument.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/PreviewsUtils.h"
#include "previews/src/PreviewsManager.h"
#include "views/src/LayerRowThumbnails.h"
#include "views/src/LayerView.h"
#include "views/src/LayersStackView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHelpEvent>
#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <map>

namespace ViewsTest {
namespace {

using Qvx::LayerRowThumbnails;
using Qvx::Previews;

// Previews by object uid, announced through the previews service's signal as the service does.
class AnnouncedPreviews : public Qvx::IObjectPreviews
{
public:
    QMap<QString, QIcon> objectPreviews(const Object& object) const override
    {
        const auto found = stored.find(object.uid());
        return found == stored.end() ? Previews() : found->second;
    }
    void announce(Qvx::PreviewsManager_& manager, const Object& object, const Previews& previews)
    {
        stored[object.uid()] = previews;
        emit manager.previewsUpdated(Qvx::PreviewsKey::forObject(object), previews);
    }
    std::map<uint64_t, Previews> stored;
};

QIcon flat(QColor color)
{
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(color);
    return QIcon(QPixmap::fromImage(image));
}

int worstDifference(QRgb a, QRgb b)
{
    return std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
        std::abs(qAlpha(a) - qAlpha(b)) });
}

class LayerRowThumbnailsTest : public AppDocument
{
protected:
    void SetUp() override
    {
        AppDocument::SetUp();
        QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });
        Qvx::setObjectPreviews(&provider);
        doc.layers.clearArray("items");
        fillLayer = Qvx::createPaintLayer(doc.context);
        paintLayer = Qvx::createPaintLayer(doc.context);
        mask = doc.context.createObject("DataStackActions");
        paintLayer.setObject("maskActions", mask);
        paintLayer.setPrimitive("maskEnabled", Primitive(true));
        folder = Qvx::createFolder(doc.context);
        instance = doc.context.createObject("DataLayerInstance");
        doc.layers.appendObject("items", fillLayer);
        doc.layers.appendObject("items", folder);
        doc.layers.appendObject("items", instance);
        folder.getObject("subStack").appendObject("items", paintLayer);
        folder.setPrimitive("GUIcollapsedState", Primitive(false));
        panel = std::make_unique<Qvx::LayersStackView>();
        pair(panel.get());
        panel->setData(doc.layers);
        emit state->stackChannelsListChanged();
        panel->resize(400, 600);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    void TearDown() override
    {
        panel.reset();
        Qvx::setObjectPreviews(nullptr);
        AppDocument::TearDown();
    }

    QString channelKey() const { return Qvx::channelPreviewKey(uint32_t(panel->currentChannelType())); }
    QAbstractButton* button(const Object& layer, const char* name) const
    {
        Qvx::LayerView* row = panel->layerWidget(layer);
        return row ? row->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr;
    }
    LayerRowThumbnails* thumbnails(const Object& layer) const
    {
        Qvx::LayerView* row = panel->layerWidget(layer);
        return row ? row->findChild<LayerRowThumbnails*>() : nullptr;
    }
    // The picture the button shows, in device pixels.
    static QImage shown(QAbstractButton* button)
    {
        const QIcon icon = button->icon();
        const QList<QSize> sizes = icon.availableSizes();
        return sizes.isEmpty() ? QImage() : icon.pixmap(sizes.front()).toImage().convertToFormat(QImage::Format_ARGB32);
    }
    static qreal ratio(QAbstractButton* button) { return button->devicePixelRatioF(); }

    // Every pixel of the outer ring of `border` pixels is transparent, every other equals `inner` within 2/255.
    static void expectBorderedFill(const QImage& image, int border, QColor inner)
    {
        ASSERT_FALSE(image.isNull());
        int worstInner = 0, worstBorder = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const bool ring = x < border || y < border || x >= image.width() - border
                    || y >= image.height() - border;
                if (ring)
                    worstBorder = std::max(worstBorder, qAlpha(image.pixel(x, y)));
                else
                    worstInner = std::max(worstInner, worstDifference(image.pixel(x, y), inner.rgba()));
            }
        EXPECT_EQ(worstBorder, 0);
        EXPECT_LE(worstInner, 2);
    }

    AnnouncedPreviews provider;
    Qvx::PreviewsManager_ manager;
    std::unique_ptr<Qvx::LayersStackView> panel;
    Object fillLayer, paintLayer, mask, folder, instance;
};

TEST_F(LayerRowThumbnailsTest, ThumbnailsKeepABorderOfOneLogicalPixelAndOfferTheirTooltipPicture)
{
    QAbstractButton* content = button(fillLayer, "contentIcon");
    ASSERT_NE(content, nullptr);
    const qreal r = ratio(content);
    if (const char* scale = std::getenv("QT_SCALE_FACTOR")) {
        EXPECT_EQ(r, QByteArray(scale).toDouble());
    }
    const QColor blue(40, 90, 200);
    provider.announce(manager, fillLayer.getObject("actions"), { { channelKey(), flat(blue) } });

    const QImage image = shown(content);
    EXPECT_EQ(image.size(), QSize(24, 24) * r);
    expectBorderedFill(image, int(std::lround(r)), blue);

    // Asked for, the tooltip embeds the picture at the tooltip size, as base64 PNG.
    QHelpEvent asked(QEvent::ToolTip, QPoint(2, 2), content->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(content, &asked);
    const QRegularExpressionMatch png
        = QRegularExpression(QStringLiteral("base64,([A-Za-z0-9+/=]+)")).match(content->toolTip());
    ASSERT_TRUE(png.hasMatch()) << content->toolTip().toStdString();
    QImage tooltip;
    ASSERT_TRUE(tooltip.loadFromData(QByteArray::fromBase64(png.captured(1).toLatin1()), "PNG"));
    EXPECT_EQ(tooltip.size(), QSize(128, 128) * (QCoreApplication::testAttribute(Qt::AA_UseHighDpiPixmaps) ? r : 1));
}

// Each kind of layer shows the previews of its own object: a folder its sub-stack's, an instance its own.
TEST_F(LayerRowThumbnailsTest, EachKindShowsThePreviewsOfItsPreviewObject)
{
    struct Case
    {
        Object layer;
        Object previewed;
        QColor color;
    };
    const std::vector<Case> cases { { fillLayer, fillLayer.getObject("actions"), QColor(200, 20, 20) },
        { paintLayer, paintLayer.getObject("actions"), QColor(20, 200, 20) },
        { folder, folder.getObject("subStack"), QColor(20, 20, 200) }, { instance, instance, QColor(90, 90, 30) } };
    for (const Case& c : cases) {
        EXPECT_EQ(LayerRowThumbnails::previewObject(c.layer), c.previewed);
        provider.announce(manager, c.previewed, { { channelKey(), flat(c.color) } });
    }
    for (const Case& c : cases) {
        QAbstractButton* content = button(c.layer, "contentIcon");
        ASSERT_NE(content, nullptr);
        expectBorderedFill(shown(content), int(std::lround(ratio(content))), c.color);
    }
    EXPECT_TRUE(LayerRowThumbnails::previewObject(Object()).isNull());
}

// A preview for another object is rejected before any drawing; the same icon again draws nothing; a new icon
// draws once.
TEST_F(LayerRowThumbnailsTest, OnlyANewIconOfTheRowsOwnObjectsIsDrawn)
{
    LayerRowThumbnails* fill = thumbnails(fillLayer);
    ASSERT_NE(fill, nullptr);
    const QIcon red = flat(Qt::red);
    provider.announce(manager, fillLayer.getObject("actions"), { { channelKey(), red } });
    const int drawn = fill->drawCount();
    const int rejected = fill->rejectedCount();
    EXPECT_GE(drawn, 1);

    provider.announce(manager, folder.getObject("subStack"), { { channelKey(), flat(Qt::green) } });
    provider.announce(manager, mask, { { Qvx::kDefaultPreviewKey, flat(Qt::white) } });
    EXPECT_EQ(fill->drawCount(), drawn);
    EXPECT_EQ(fill->rejectedCount(), rejected + 2);

    provider.announce(manager, fillLayer.getObject("actions"), { { channelKey(), red } });
    EXPECT_EQ(fill->drawCount(), drawn);
    // A set without the channel's entry keeps the picture.
    provider.announce(manager, fillLayer.getObject("actions"), { { QStringLiteral("999"), flat(Qt::green) } });
    EXPECT_EQ(fill->drawCount(), drawn);
    provider.announce(manager, fillLayer.getObject("actions"), { { channelKey(), flat(Qt::yellow) } });
    EXPECT_EQ(fill->drawCount(), drawn + 1);
    QAbstractButton* content = button(fillLayer, "contentIcon");
    expectBorderedFill(shown(content), int(std::lround(ratio(content))), Qt::yellow);
}

// Disabling the mask crosses its thumbnail with no new preview; enabling it draws the plain one again.
TEST_F(LayerRowThumbnailsTest, ADisabledMaskIsCrossedWithoutANewPreview)
{
    provider.announce(manager, mask, { { Qvx::kDefaultPreviewKey, flat(Qt::white) } });
    QAbstractButton* maskButton = button(paintLayer, "maskIcon");
    ASSERT_NE(maskButton, nullptr);
    const int border = int(std::lround(ratio(maskButton)));
    expectBorderedFill(shown(maskButton), border, Qt::white);
    const size_t announced = provider.stored.size();

    const auto reddish = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                count += qAlpha(p) > 128 && qRed(p) > 150 && qGreen(p) < 100 && qBlue(p) < 100 ? 1 : 0;
            }
        return count;
    };
    paintLayer.setPrimitive("maskEnabled", Primitive(false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reddish(shown(maskButton)) > 0; }, 5000));
    const QImage crossed = shown(maskButton);
    // The cross is drawn over the whole thumbnail: its arms reach every quadrant.
    const int w = crossed.width() / 2, h = crossed.height() / 2;
    for (const QPoint& corner : { QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h) })
        EXPECT_GT(reddish(crossed.copy(QRect(corner, QSize(w, h)))), 0) << corner.x() << "," << corner.y();
    EXPECT_EQ(provider.stored.size(), announced);

    paintLayer.setPrimitive("maskEnabled", Primitive(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reddish(shown(maskButton)) == 0; }, 5000));
    expectBorderedFill(shown(maskButton), border, Qt::white);
}

// Another channel in the panel makes every row take that channel's preview.
TEST_F(LayerRowThumbnailsTest, AnotherChannelShowsItsOwnPreview)
{
    auto* channels = panel->findChild<QComboBox*>(QStringLiteral("channelSelector"));
    ASSERT_NE(channels, nullptr);
    ASSERT_GE(channels->count(), 2);
    const QString first = Qvx::channelPreviewKey(channels->itemData(0).toUInt());
    const QString second = Qvx::channelPreviewKey(channels->itemData(1).toUInt());
    ASSERT_NE(first, second);
    channels->setCurrentIndex(0);
    provider.announce(manager, fillLayer.getObject("actions"),
        { { first, flat(QColor(10, 10, 10)) }, { second, flat(QColor(180, 180, 180)) } });
    QAbstractButton* content = button(fillLayer, "contentIcon");
    const int border = int(std::lround(ratio(content)));
    expectBorderedFill(shown(content), border, QColor(10, 10, 10));

    channels->setCurrentIndex(1);
    EXPECT_EQ(channelKey(), second);
    expectBorderedFill(shown(content), border, QColor(180, 180, 180));
}

// Other sizes: the thumbnail is drawn again at once at its new size, the tooltip at the next drawing.
TEST_F(LayerRowThumbnailsTest, NewSizesApplyToTheNextDrawing)
{
    LayerRowThumbnails* fill = thumbnails(fillLayer);
    QAbstractButton* content = button(fillLayer, "contentIcon");
    ASSERT_NE(fill, nullptr);
    provider.announce(manager, fillLayer.getObject("actions"), { { channelKey(), flat(Qt::red) } });
    const qreal r = ratio(content);
    fill->setThumbnailSize(QSize(32, 32));
    fill->setTooltipPreviewSize(QSize(64, 64));
    fill->refreshThumbnails();
    EXPECT_EQ(shown(content).size(), QSize(32, 32) * r);
    expectBorderedFill(shown(content), int(std::lround(r)), Qt::red);
    const QRegularExpression size(QStringLiteral("width=\"(\\d+)\""));
    EXPECT_EQ(size.match(LayerRowThumbnails::toolTipOf(content)).captured(1), QStringLiteral("64"));
}

// The frames: the selected zone of every row grey, of the single selected row blue; a layer that is the
// edition target frames its properties button instead.
TEST_F(LayerRowThumbnailsTest, TheStateFramesFollowSelectionZoneAndEditionTarget)
{
    const auto states = [&](const Object& layer) {
        return std::vector<int> { button(layer, "contentIcon")->property("state").toInt(),
            button(layer, "maskIcon")->property("state").toInt(),
            button(layer, "layerPropertiesButton")->property("state").toInt() };
    };
    panel->select({ Qvx::SelectionItem(paintLayer, 1) }, 0);
    EXPECT_EQ(states(paintLayer), std::vector<int>({ 0, 2, 1 }));
    EXPECT_EQ(states(fillLayer), std::vector<int>({ 1, 0, 1 }));

    panel->select({ Qvx::SelectionItem(paintLayer, 0), Qvx::SelectionItem(fillLayer, 0) }, 0);
    EXPECT_EQ(states(paintLayer), std::vector<int>({ 1, 0, 1 }));
    EXPECT_EQ(states(fillLayer), std::vector<int>({ 1, 0, 1 }));

    panel->select({ Qvx::SelectionItem(fillLayer, 0) }, 4);
    ASSERT_EQ(state->editionTarget(), fillLayer);
    EXPECT_EQ(states(fillLayer), std::vector<int>({ 0, 0, 2 }));
    EXPECT_EQ(states(paintLayer), std::vector<int>({ 1, 0, 1 }));
}

} // namespace
} // namespace ViewsTest
