// The layer rows of the panel show what the paint engine renders for them: a 256 x 256 texture set (base colour
// and roughness) holding a uniform fill, a paint layer with a white mask, a folder of both and an instance of
// the fill. The test's previews provider renders what the layer preview walk collects through the render
// service over the real engine and announces the icons; each row's thumbnail must be that render, scaled, inside
// its transparent border. Run once as is and once under QT_SCALE_FACTOR=2 (ctest
// "engineintegration_thumbnails_scaled").

#include "RealEngineFixture.h"
#include "datautils/src/LayerInstance.h"
#include "datautils/src/PreviewsUtils.h"
#include "engineintegration/src/RenderServiceDelegate.h"
#include "k7applicationstate/src/K7AppState.h"
#include "paintengine/tests/support/QuadSceneFixture.h"
#include "previews/src/PreviewsManager.h"
#include "renderservice/src/RenderService.h"
#include "views/src/LayerRowThumbnails.h"
#include "views/src/LayerView.h"
#include "views/src/LayersStackView.h"
#include "views/src/ViewsResources.h"
#include "views/tests/RenderedLayerPreviews.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <cstdlib>

using namespace EngineIntegrationTest;
using Qvx::PaintEngine::Test::QuadScene;
using Qvx::Previews;

namespace {

// Side length as a power of two: 2^8 = 256 texels. It sizes both the texture set and the
// provider's renders, and the tests' literal pixel (128, 128) is the centre only at this value.
constexpr int kLog2Size = 8;

// SetUp leaves a document, an engine that has finished its first frame and an exposed panel. No
// preview has been asked for by then, so a test calls provider.renderAndAnnounce first and then
// compares each button's icon with the image the provider kept for that object.
class LayerRowThumbnailsRenderTest : public RealEngineFixture
{
protected:
    void SetUp() override
    {
        RealEngineFixture::SetUp();
        ASSERT_TRUE(quad.load());
        Qvx::initViewsResources();
        QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });

        material.setPrimitive("sceneMaterialUID", Primitive(quad.materialUid));
        material.setPrimitive("sceneMaterialName", Primitive(std::string("Body")));
        material.setPrimitive("resolutionLog2", Primitive(Int2(kLog2Size, kLog2Size)));
        // Index 1 goes before index 0, because removing 0 first would shift the other channel down
        // and leave nothing at index 1.
        stack.removeAt("channels", 1);
        stack.removeAt("channels", 0);
        addChannel(stack, Qvx::PaintData::DataChannelType_BaseColor, Qvx::PaintData::DataChannelFormat_RGB8);
        addChannel(stack, Qvx::PaintData::DataChannelType_Roughness, Qvx::PaintData::DataChannelFormat_L8);
        Object layers = stack.getObject("stack");

        folder = append(layers, "items", "DataLayerGroup");
        folder.setPrimitive("enabled", Primitive(true));
        folder.setPrimitive("GUIcollapsedState", Primitive(false));
        // ~0u sets every channel bit, so the folder blends normally in base colour and roughness
        // alike.
        folder.as<Qvx::PaintData::DataLayerGroup>()->perChannelBlending.push_back(normalBlending(~0u));
        Object inside = context.createObject("DataStackLayers");
        folder.setObject("subStack", inside);
        // Order matters: the paint layer is appended after the fill and so lies over it, which the
        // folder's expected colour relies on.
        fillLayer = addLayerWithFill(inside, { 0.2f, 0.6f, 0.9f }, 0.3f);
        paintLayer = addLayerWithFill(inside, { 0.8f, 0.3f, 0.1f }, 0.7f);
        mask = context.createObject("DataStackActions");
        paintLayer.setObject("maskActions", mask);
        paintLayer.setPrimitive("maskEnabled", Primitive(true));
        // White at 1.0 in every channel lets the paint layer through completely, so the folder
        // should show that layer's colour alone.
        addFill(mask, ~0u, { 1.f, 1.f, 1.f });
        // The instance needs its model to exist already. It goes into the outer stack beside the
        // folder, not into the sub-stack with the fill.
        instance = Qvx::createInstanceLayer(fillLayer);
        ASSERT_TRUE(instance.isValid());
        instance.setPrimitive("enabled", Primitive(true));
        layers.appendObject("items", instance);

        SceneResources resources;
        resources.meshScene = quad.scene.get();
        resources.collisionMesh = quad.collision.get();
        // The engine factory inside realServices() sets `real`, so the check below proves that the
        // real binding was created. The integration receives plain pointers into `quad`, which
        // must therefore outlive it.
        integration = std::make_unique<EngineIntegration>(
            1, &thread, resources, &context, "TEST", EngineIntegration::TiledOutputs, realServices());
        ASSERT_NE(real, nullptr);
        delegate = new RenderServiceDelegate;
        Qvx::RenderService::instance().setDelegate(delegate);
        delegate->setEngineIntegration(integration.get());
        integration->processChanges();
        ASSERT_TRUE(frameEnds());

        // The provider, the document and the edited stack are all in place before the panel is
        // built. Resetting the application state first keeps an earlier test's selection out of
        // this one.
        Qvx::setObjectPreviews(&provider);
        Qvx::K7AppState::resetInstance();
        Qvx::K7AppState::instance()->setDocument(document);
        Qvx::K7AppState::instance()->setEditedStack(stack);
        panel = std::make_unique<Qvx::LayersStackView>();
        panel->setData(layers);
        emit Qvx::K7AppState::instance()->stackChannelsListChanged();
        panel->resize(400, 600);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    // Undoes SetUp from the outside in: the panel goes before the provider and state it displays,
    // and the delegate before the integration it was given by plain pointer. The base comes last
    // because it destroys the OpenGL manager, whose contexts the engine and scene use.
    void TearDown() override
    {
        panel.reset();
        Qvx::setObjectPreviews(nullptr);
        Qvx::K7AppState::resetInstance();
        Qvx::RenderService::instance().setDelegate(nullptr);
        integration.reset(); // before the scene it paints on
        quad.reset();
        RealEngineFixture::TearDown();
    }

    Object addLayerWithFill(Object layers, const std::array<float, 3>& colour, float roughness)
    {
        Object actions = addColorLayer(layers);
        addFill(actions, Qvx::PaintData::DataChannelType_BaseColor, colour);
        addFill(actions, Qvx::PaintData::DataChannelType_Roughness, { roughness, roughness, roughness });
        // addColorLayer returns the layer's action stack, so the layer itself is that stack's
        // parent.
        return actions.parent();
    }
    QAbstractButton* button(const Object& layer, const char* name) const
    {
        Qvx::LayerView* row = panel->layerWidget(layer);
        // Null when the layer has no row or the row has no child of that name; expectRendered
        // checks for it before use.
        return row ? row->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr;
    }
    // The picture the button shows, in device pixels.
    static QImage shown(QAbstractButton* button)
    {
        const QIcon icon = button->icon();
        const QList<QSize> sizes = icon.availableSizes();
        // An icon without sizes gives a null image. Both sides of the comparison are converted to
        // ARGB32, so their channels compare directly.
        return sizes.isEmpty() ? QImage()
                               : icon.pixmap(sizes.front()).toImage().convertToFormat(QImage::Format_ARGB32);
    }
    // The shown picture is the rendered image scaled to it inside a transparent ring of round(ratio) pixels.
    static void expectRendered(QAbstractButton* button, const QImage& rendered)
    {
        // A failed ASSERT here returns from this helper only; the calling test carries on with its
        // next row.
        ASSERT_NE(button, nullptr);
        ASSERT_FALSE(rendered.isNull());
        const qreal r = button->devicePixelRatioF();
        const QImage image = shown(button);
        // 24 x 24 pixels at ratio 1, 48 x 48 at ratio 2.
        ASSERT_EQ(image.size(), QSize(24, 24) * r);
        // The render is scaled to the whole icon, not to the area inside the ring, so both images
        // are compared at the same coordinates and the ring merely hides the outermost pixels.
        const QImage scaled = rendered.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_ARGB32);
        const int border = int(std::lround(r));
        int worstBorder = 0, worstInner = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                if (x < border || y < border || x >= image.width() - border || y >= image.height() - border) {
                    // Only alpha counts in the ring, since the colour of a fully transparent pixel
                    // is not visible.
                    worstBorder = std::max(worstBorder, qAlpha(p));
                    continue;
                }
                const QRgb q = scaled.pixel(x, y);
                worstInner = std::max({ worstInner, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q)) });
            }
        EXPECT_EQ(worstBorder, 0) << button->objectName().toStdString();
        EXPECT_LE(worstInner, 2) << button->objectName().toStdString();
    }
    // Images are filed by object uid and preview key: content under a channel's key, a mask under
    // the default key. An object that was not rendered shows up as a null image, which
    // expectRendered rejects.
    const QImage& renderOf(const Object& object, const QString& key) { return provider.rendered[object.uid()][key]; }

    QuadScene quad;
    RenderServiceDelegate* delegate = nullptr; // owned by the service
    Object folder, fillLayer, paintLayer, mask, instance;
    ViewsTest::RenderedLayerPreviews provider { kLog2Size };
    // Hides the base fixture's member of the same name. In this class and its tests `manager` is
    // the previews manager, while the base's functions keep using their OpenGL manager.
    Qvx::PreviewsManager_ manager;
    std::unique_ptr<Qvx::LayersStackView> panel;
};

TEST_F(LayerRowThumbnailsRenderTest, EveryRowShowsTheEnginesRenderOfItsObject)
{
    // Keeps the scaled run honest: with the variable at 2 the panel must really report a ratio of
    // 2, or the sizes below would be checked at ratio 1 again.
    if (const char* scale = std::getenv("QT_SCALE_FACTOR")) {
        ASSERT_EQ(panel->devicePixelRatioF(), QByteArray(scale).toDouble());
    }
    const uint32_t base = Qvx::PaintData::DataChannelType_BaseColor;
    ASSERT_EQ(uint32_t(panel->currentChannelType()), base);
    ASSERT_TRUE(provider.renderAndAnnounce(manager, stack.getObject("stack"), base));
    const QString key = Qvx::channelPreviewKey(base);

    // The fill renders its colour; the folder its sub-stack; the instance its model.
    const QImage& fill = renderOf(fillLayer.getObject("actions"), key);
    const QRgb centre = fill.pixel(fill.width() / 2, fill.height() / 2);
    // The fill's colour in bytes: 0.2 * 255 = 51, 0.6 * 255 = 153 and 0.9 * 255 = 229.5, rounded
    // to 230.
    EXPECT_NEAR(qRed(centre), 51, 2);
    EXPECT_NEAR(qGreen(centre), 153, 2);
    EXPECT_NEAR(qBlue(centre), 230, 2);
    expectRendered(button(fillLayer, "contentIcon"), fill);
    // Content is filed under the action stack's uid, not the layer's.
    expectRendered(button(paintLayer, "contentIcon"), renderOf(paintLayer.getObject("actions"), key));
    const QImage& white = renderOf(mask, Qvx::kDefaultPreviewKey);
    EXPECT_GE(qRed(white.pixel(128, 128)), 253) << std::hex << white.pixel(128, 128);
    expectRendered(button(paintLayer, "maskIcon"), white);
    // The folder's sub-stack: the masked paint layer over the fill.
    const QImage& both = renderOf(folder.getObject("subStack"), key);
    // 0.8 * 255 = 204 is the paint layer's red. The fill underneath would give 51, so this also
    // proves the layer order and the white mask.
    EXPECT_NEAR(qRed(both.pixel(128, 128)), 204, 2) << std::hex << both.pixel(128, 128);
    expectRendered(button(folder, "contentIcon"), both);
    // The instance has a render under its own uid, compared with its model's only by colour below.
    expectRendered(button(instance, "contentIcon"), renderOf(instance, key));
    const QRgb model = renderOf(instance, key).pixel(128, 128);
    EXPECT_LE(std::abs(qBlue(model) - qBlue(centre)) + std::abs(qRed(model) - qRed(centre)), 4);

    // The tooltip's picture is the tooltip size.
    const QRegularExpressionMatch png = QRegularExpression(QStringLiteral("base64,([A-Za-z0-9+/=]+)"))
                                            .match(Qvx::LayerRowThumbnails::toolTipOf(button(fillLayer, "contentIcon")));
    ASSERT_TRUE(png.hasMatch());
    QImage tooltip;
    ASSERT_TRUE(tooltip.loadFromData(QByteArray::fromBase64(png.captured(1).toLatin1()), "PNG"));
    // Unlike the icon, the tooltip picture has the same size at both scale factors.
    EXPECT_EQ(tooltip.size(), QSize(128, 128));
}

TEST_F(LayerRowThumbnailsRenderTest, ADisabledMaskIsCrossedAndAnotherChannelShowsItsRender)
{
    const uint32_t base = Qvx::PaintData::DataChannelType_BaseColor;
    const uint32_t roughness = Qvx::PaintData::DataChannelType_Roughness;
    ASSERT_TRUE(provider.renderAndAnnounce(manager, stack.getObject("stack"), base));
    QAbstractButton* maskButton = button(paintLayer, "maskIcon");
    // Taken before the mask is disabled, as the reference for noticing that the icon has changed.
    const QImage plain = shown(maskButton);

    // No new render: the stored mask picture, crossed.
    paintLayer.setPrimitive("maskEnabled", Primitive(false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(maskButton) != plain; }, 5000));
    const QImage crossed = shown(maskButton);
    int red = 0;
    for (int y = 0; y < crossed.height(); ++y)
        for (int x = 0; x < crossed.width(); ++x) {
            const QRgb p = crossed.pixel(x, y);
            // Counts clearly red pixels. The mask's white fails the green and blue limits and a
            // transparent black pixel fails the red one, so only the cross adds to the sum.
            red += qRed(p) > 150 && qGreen(p) < 110 && qBlue(p) < 110 ? 1 : 0;
        }
    EXPECT_GT(red, crossed.width());
    // Still the single render from the start of the test, so the cross was drawn without asking
    // the engine again.
    EXPECT_EQ(provider.renders, 1);

    // The roughness channel in the panel: its render.
    auto* channels = panel->findChild<QComboBox*>(QStringLiteral("channelSelector"));
    ASSERT_NE(channels, nullptr);
    // findData compares the stored value, hence the cast to uint; it returns -1 when the channel
    // is not listed.
    const int index = channels->findData(QVariant::fromValue(uint(roughness)));
    ASSERT_GE(index, 0);
    channels->setCurrentIndex(index);
    // The panel must have switched before the render is announced, since the rows show the picture
    // of the current channel.
    ASSERT_EQ(uint32_t(panel->currentChannelType()), roughness);
    ASSERT_TRUE(provider.renderAndAnnounce(manager, stack.getObject("stack"), roughness));
    const QImage& rough = renderOf(fillLayer.getObject("actions"), Qvx::channelPreviewKey(roughness));
    // 0.3 * 255 = 76.5, rounded to 77.
    EXPECT_NEAR(qRed(rough.pixel(128, 128)), 77, 2);
    expectRendered(button(fillLayer, "contentIcon"), rough);
    expectRendered(button(folder, "contentIcon"), renderOf(folder.getObject("subStack"),
        Qvx::channelPreviewKey(roughness)));
}

} // namespace
