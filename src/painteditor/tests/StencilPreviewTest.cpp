// The stencil preview: how the stencil bindings move, rotate (freely and by quarter turns) and zoom it, the
// "Reset" label, the aspect fit, the projection a stroke receives in the 3D and 2D forms, and what the viewer's
// camera pass draws with it on the software renderer.
#include "painteditor/src/StencilPreview.h"

#include "OverlayFrame.h"
#include "PaintEditorTestSupport.h"
#include "archive/src/FileSystemArchive.h"
#include "data/src/DataContext.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/ResourceLookup.h"
#include "datautils/src/SourceBuilders.h"
#include "k7settings/src/ShortcutSettings.h"
#include "log/tests/RecordingDelegate.h"
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "renderer/src/CameraSetup.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourcesManager.h"

#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

constexpr float kHalfPi = 1.5707963f;

// The stencil bindings with their defaults, as the paint viewer registers them.
std::unique_ptr<ShortcutSettings_> stencilBindings()
{
    auto registry = std::make_unique<ShortcutSettings_>();
    registry->registerMouseShortcut("STENCIL_ROTATE", "Stencil rotate", Qt::NoModifier, Qt::LeftButton, Qt::Key_S);
    registry->registerMouseShortcut(
        "STENCIL_SNAP_ROTATE", "Stencil snap rotate", Qt::ShiftModifier, Qt::LeftButton, Qt::Key_S);
    registry->registerMouseShortcut("STENCIL_PAN", "Stencil pan", Qt::NoModifier, Qt::MiddleButton, Qt::Key_S);
    registry->registerMouseShortcut("STENCIL_ZOOM", "Stencil zoom", Qt::NoModifier, Qt::RightButton, Qt::Key_S);
    return registry;
}

QMouseEvent press(const QPointF& at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return QMouseEvent(QEvent::MouseButtonPress, at, button, button, modifiers);
}

QMouseEvent release(const QPointF& at, Qt::MouseButton button)
{
    return QMouseEvent(QEvent::MouseButtonRelease, at, button, Qt::NoButton, Qt::NoModifier);
}

// A 200 x 100 viewer: widget pixels to aspect-corrected coordinates (x spans -2 to 2, y -1 to 1, up).
std::array<float, 2> aspectOf(const QPointF& pixel)
{
    return { { float(pixel.x()) / 50.f - 2.f, 1.f - float(pixel.y()) / 50.f } };
}

// Stencil texture coordinates under a widget pixel.
std::array<float, 2> uvAt(const StencilPreview& preview, const QPointF& pixel)
{
    const std::array<float, 9> m = preview.stencilMatrix();
    const std::array<float, 2> p = aspectOf(pixel);
    return { { m[0] * p[0] + m[3] * p[1] + m[6], m[1] * p[0] + m[4] * p[1] + m[7] } };
}

void expectUv(const std::array<float, 2>& uv, float u, float v)
{
    EXPECT_NEAR(uv[0], u, 1e-4f);
    EXPECT_NEAR(uv[1], v, 1e-4f);
}

class StencilPreviewInput : public test::DocumentFixture
{
protected:
    void SetUp() override
    {
        test::DocumentFixture::SetUp();
        viewer.resize(200, 100);
        registry = stencilBindings();
        preview = std::make_unique<StencilPreview>(&viewer, world, false);
        projection = context.createObject("DataActionPaintProj");
        preview->onToolChanged(projection);
    }
    void TearDown() override
    {
        preview.reset();
        registry.reset();
        test::DocumentFixture::TearDown();
    }

    QWidget viewer;
    ecs::World world;
    std::unique_ptr<ShortcutSettings_> registry;
    std::unique_ptr<StencilPreview> preview;
    DataContext context;
    Object projection;
};

TEST_F(StencilPreviewInput, TheBindingsChooseTheModeAndOnlyStencilToolsTakeThePress)
{
    struct Case
    {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        int heldKey;
        int mode;
    };
    const Case cases[] = {
        { Qt::LeftButton, Qt::NoModifier, Qt::Key_S, StencilPreview::Rotate },
        { Qt::LeftButton, Qt::ShiftModifier, Qt::Key_S, StencilPreview::Rotate },
        { Qt::MiddleButton, Qt::NoModifier, Qt::Key_S, StencilPreview::Pan },
        { Qt::RightButton, Qt::NoModifier, Qt::Key_S, StencilPreview::Zoom },
        { Qt::LeftButton, Qt::NoModifier, 0, StencilPreview::NoMode },
        { Qt::RightButton, Qt::ControlModifier, Qt::Key_S, StencilPreview::NoMode },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const QMouseEvent event = press(QPointF(10, 10), c.button, c.modifiers);
        EXPECT_EQ(preview->onMousePress(event, c.heldKey, projection), c.mode != StencilPreview::NoMode);
        EXPECT_EQ(preview->mode(), c.mode);
        preview->onMouseRelease(release(QPointF(10, 10), c.button));
        EXPECT_EQ(preview->mode(), StencilPreview::NoMode);
    }

    // A paint tool without a stencil source takes no press and keeps an identity fit.
    const Object paint = context.createObject("DataActionPaint");
    EXPECT_FALSE(preview->onMousePress(press(QPointF(10, 10), Qt::LeftButton), Qt::Key_S, paint));
    preview->onToolChanged(paint);
    EXPECT_EQ(preview->parameters().aspectMatrix, QMatrix4x4());

    // The held keys of any stencil binding make it active (the snap press above did).
    EXPECT_TRUE(preview->parameters().isActive);
    preview->onModifiersChanged(Qt::NoModifier, 0);
    EXPECT_FALSE(preview->parameters().isActive);
    preview->onModifiersChanged(Qt::ShiftModifier, Qt::Key_S);
    EXPECT_TRUE(preview->parameters().isActive);
    preview->onModifiersChanged(Qt::NoModifier, 0);
    EXPECT_FALSE(preview->parameters().isActive);
}

TEST_F(StencilPreviewInput, PanFollowsThePointerAndZoomKeepsTheCentre)
{
    // Square fit: the image covers the middle 100 pixels of the viewer.
    expectUv(uvAt(*preview, QPointF(100, 50)), 0.5f, 0.5f);
    expectUv(uvAt(*preview, QPointF(150, 0)), 1.f, 1.f);

    preview->onMousePress(press(QPointF(100, 50), Qt::MiddleButton), Qt::Key_S, projection);
    preview->onMouseMove(QPointF(130, 40));
    preview->onMouseMove(QPointF(150, 50));
    preview->onMouseRelease(release(QPointF(150, 50), Qt::MiddleButton));
    expectUv(uvAt(*preview, QPointF(150, 50)), 0.5f, 0.5f);

    // Ten pixels down: 10 % larger about the stencil's centre, which stays under the same pixel.
    preview->onMousePress(press(QPointF(20, 20), Qt::RightButton), Qt::Key_S, projection);
    preview->onMouseMove(QPointF(20, 30));
    expectUv(uvAt(*preview, QPointF(150, 50)), 0.5f, 0.5f);
    expectUv(uvAt(*preview, QPointF(200, 50)), 0.5f + 0.5f / 1.1f, 0.5f);
    // A long move upwards shrinks it at most tenfold instead of flipping it.
    preview->onMouseMove(QPointF(20, -200));
    expectUv(uvAt(*preview, QPointF(200, 50)), 0.5f + 5.f / 1.1f, 0.5f);
    preview->onMouseRelease(release(QPointF(20, -200), Qt::RightButton));

    // A release over the "Reset" label puts the placement back; the fit stays.
    preview->onModifiersChanged(Qt::NoModifier, Qt::Key_S);
    OverlayFrame gl(4, 4, 4);
    ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
    EXPECT_TRUE(preview->resetRectangle().isNull());
    preview->drawResetButton(gl.context());
    const QRect reset = preview->resetRectangle();
    ASSERT_FALSE(reset.isEmpty());
    EXPECT_EQ(reset.right(), 190);
    EXPECT_EQ(reset.top(), 35);
    const QImage label = preview->resetLabel();
    ASSERT_EQ(label.size(), reset.size());
    EXPECT_EQ(label.pixelColor(label.width() / 2, 1), QColor(40, 40, 40, 150));
    EXPECT_EQ(label.pixelColor(0, 0), QColor(Qt::white)); // the frame

    preview->onMousePress(press(QPointF(20, 20), Qt::RightButton), Qt::Key_S, projection);
    preview->onMouseRelease(release(QPointF(20, 20), Qt::RightButton));
    EXPECT_NE(preview->parameters().userMatrix, QMatrix4x4()); // outside the label
    preview->onMousePress(press(reset.center(), Qt::RightButton), Qt::Key_S, projection);
    preview->onMouseRelease(release(reset.center(), Qt::RightButton));
    EXPECT_EQ(preview->parameters().userMatrix, QMatrix4x4());
    expectUv(uvAt(*preview, QPointF(150, 0)), 1.f, 1.f);
}

TEST_F(StencilPreviewInput, RotationFollowsThePointerAndSnapsToQuarterTurnsWithShift)
{
    const QPointF centre(100, 50);
    const auto around = [&](float angle) { return centre + 40.0 * QPointF(std::cos(angle), std::sin(angle)); };
    const std::array<float, 2> grabbed = uvAt(*preview, around(0.f));

    preview->onMousePress(press(around(0.f), Qt::LeftButton), Qt::Key_S, projection);
    ASSERT_EQ(preview->mode(), StencilPreview::Rotate);
    preview->onMouseMove(around(0.5f));
    preview->onMouseMove(around(0.9f));
    EXPECT_NEAR(preview->freeAngle(), 0.9f, 1e-5f);
    expectUv(uvAt(*preview, around(0.9f)), grabbed[0], grabbed[1]);

    // Shift snaps 0.9 to a quarter turn; letting it go brings the free angle back.
    preview->onModifiersChanged(Qt::ShiftModifier, Qt::Key_S);
    expectUv(uvAt(*preview, around(kHalfPi)), grabbed[0], grabbed[1]);
    preview->onModifiersChanged(Qt::NoModifier, Qt::Key_S);
    expectUv(uvAt(*preview, around(0.9f)), grabbed[0], grabbed[1]);

    // Snapping during the drag steps only when the rounded angle changes; the release keeps the snapped angle.
    preview->onModifiersChanged(Qt::ShiftModifier, Qt::Key_S);
    preview->onMouseMove(around(1.2f));
    expectUv(uvAt(*preview, around(kHalfPi)), grabbed[0], grabbed[1]);
    preview->onMouseMove(around(2.5f));
    expectUv(uvAt(*preview, around(2.f * kHalfPi)), grabbed[0], grabbed[1]);
    preview->onMouseRelease(release(around(2.5f), Qt::LeftButton));
    EXPECT_NEAR(preview->freeAngle(), 2.f * kHalfPi, 1e-5f);
    EXPECT_EQ(preview->mode(), StencilPreview::NoMode);
}

TEST_F(StencilPreviewInput, TheFitKeepsTheImageProportionsAndTheToolGetsTheProjection)
{
    struct Fit
    {
        std::array<float, 2> fit;
        std::array<float, 2> expected;
    };
    const Fit fits[] = {
        { StencilPreview::bitmapFit(QSize(200, 100)), { 1.f, 2.f } },
        { StencilPreview::bitmapFit(QSize(100, 200)), { 2.f, 1.f } },
        { StencilPreview::bitmapFit(QSize(64, 64)), { 1.f, 1.f } },
        { StencilPreview::bitmapFit(QSize(0, 0)), { 1.f, 1.f } }, // not readable: square
        { StencilPreview::proceduralFit(11, 10), { 1.f, 2.f } },
        { StencilPreview::proceduralFit(9, 11), { 4.f, 1.f } },
        { StencilPreview::proceduralFit(10, 10), { 1.f, 1.f } },
    };
    for (const Fit& f : fits) {
        EXPECT_FLOAT_EQ(f.fit[0], f.expected[0]);
        EXPECT_FLOAT_EQ(f.fit[1], f.expected[1]);
    }

    // A projection tool whose source cannot be found: square fit, its sampling wrap as tiling.
    projection.setPrimitive("projSamplingWrap", Primitive(PaintData::EnumBase(PaintData::DataSamplingWrap(3))));
    preview->onToolChanged(projection);
    EXPECT_EQ(preview->parameters().tiling, 3);
    const std::array<float, 9> square = { 0.5f, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 1 };
    EXPECT_EQ(preview->stencilMatrix(), square);

    // 3D: the stencil matrix itself.
    preview->onMousePress(press(QPointF(100, 50), Qt::MiddleButton), Qt::Key_S, projection);
    preview->onMouseMove(QPointF(150, 50));
    preview->onMouseRelease(release(QPointF(150, 50), Qt::MiddleButton));
    preview->writeProjection(projection);
    const PaintData::Matrix3 written = projection.getPrimitive("projMatrix").matrix3Value();
    const std::array<float, 9> expected = preview->stencilMatrix();
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(written.data()[i], expected[size_t(i)]) << i;

    // An object without the member takes nothing; the failure goes to the debug log.
    const Object brush = createBrush(context);
    {
        const ScopedMessageHandler routed;
        preview->writeProjection(brush);
    }
    // Debug streams reach the log through Qt's handler.
    const QStringList lines = logged(QStringLiteral("Qt"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("[DBG ERROR][Stencil Preview]"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("'projMatrix'"))) << lines[0].toStdString();
}

TEST_F(StencilPreviewInput, ABitmapStencilIsFittedByItsImageAndAMissingOneIsSquare)
{
    // The document fixture's registry, or one of our own.
    std::unique_ptr<ResourcesManager_> own;
    if (!ResourcesManager_::instance())
        own = std::make_unique<ResourcesManager_>();
    ResourcesManager_& resources = *ResourcesManager_::instance();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage wide(40, 20, QImage::Format_RGBA8888);
    wide.fill(Qt::red);
    ASSERT_TRUE(wide.save(dir.filePath(QStringLiteral("wide.png"))));
    FileSystemArchive folder(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadOnly);
    ASSERT_TRUE(folder.mount());
    ResourceContext* shelf = resources.createContext(QStringLiteral("stencils"), &folder);
    Owner<ResourceImage> image
        = ResourceImage::create(QStringLiteral("wide.png"), QUrl(QStringLiteral("/wide.png")), shelf, "v1");
    ASSERT_TRUE(image.get());
    const IResourceLookup* previousLookup = resourceLookup();
    setResourceLookup(registryResourceLookup());

    // A paint tool's stencil source: the 2:1 image's width spans the viewer's height, its height half of it.
    Object paint = context.createObject("DataActionPaint");
    paint.setObject(
        "sourceStencil", createBitmapSource(context, AbstractResource::resourceUrl(image.get()).toStdString()));
    preview->onToolChanged(paint);
    expectUv(uvAt(*preview, QPointF(150, 50)), 1.f, 0.5f);
    expectUv(uvAt(*preview, QPointF(100, 25)), 0.5f, 1.f);

    // A source whose resource cannot be found is shown square.
    paint.setObject("sourceStencil",
        createBitmapSource(context,
            ResourceUrl::fromParts(QStringLiteral("stencils"), QStringLiteral("/missing.png"), "v1").toStdString()));
    preview->onToolChanged(paint);
    expectUv(uvAt(*preview, QPointF(100, 0)), 0.5f, 1.f);
    image.reset();
    resources.removeContext(shelf);
    setResourceLookup(previousLookup);
}

TEST_F(StencilPreviewInput, TheTwoDimensionalProjectionStartsFromTheViewsSceneCoordinates)
{
    StencilPreview flat(&viewer, world, true);
    flat.onToolChanged(projection);
    ecs::ScopedEntity camera(world);
    K7Renderer::addCamera2D(camera, 8u | 32u);
    // Scene (3, 0) at the viewer's centre, 2 scene units across its height.
    auto& transform = world.registry.get<ecs::Transform2D>(camera.entity());
    transform.local(0, 2) = 3.f;
    transform.local(0, 0) = transform.local(1, 1) = 1.f;
    world.registry.get<ecs::Camera>(camera.entity())
        .setProjection(K7Renderer::makeOrthographic(-2.f, 2.f, -1.f, 1.f, -10.f, 10.f));
    flat.writeProjection(projection, camera.ref());
    const PaintData::Matrix3 m = projection.getPrimitive("projMatrix").matrix3Value();
    const auto uvOfScene = [&](float x, float y) {
        return std::array<float, 2> { { m(0, 0) * x + m(0, 1) * y + m(0, 2), m(1, 0) * x + m(1, 1) * y + m(1, 2) } };
    };
    // The orthographic view spans x 1..5 and y -1..1 over the 200 x 100 viewer: the square image covers its
    // middle, scene x 2..4.
    expectUv(uvOfScene(3.f, 0.f), 0.5f, 0.5f);
    expectUv(uvOfScene(4.f, 1.f), 1.f, 1.f);
    expectUv(uvOfScene(2.f, -1.f), 0.f, 0.f);
}

class StencilPreviewDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PaintData::registerPaintDataClasses();
        frame = std::make_unique<OverlayFrame>(200, 100, 4);
        ASSERT_TRUE(frame->isValid()) << frame->error().toStdString();
        viewer.resize(200, 100);
        registry = stencilBindings();
        preview = std::make_unique<StencilPreview>(&viewer, frame->world, false);
        projection = context.createObject("DataActionPaintProj");
        preview->onToolChanged(projection);
        preview->setVisible(true);
    }
    void TearDown() override
    {
        preview.reset();
        for (GLuint id : textures)
            glDeleteTextures(1, &id);
        frame.reset();
    }

    OglUtils::OglTexture texture(GLenum format, const std::array<uint8_t, 4>& rgba)
    {
        OglUtils::OglTexture t { OglUtils::createTexture(GL_TEXTURE_2D),
            { 1, 1, OglUtils::OglTextureDesc::Immutable, format } };
        t.setTextureData(rgba.data(), GL_RGBA);
        textures.push_back(t.id);
        return t;
    }

    void expectPixel(int x, int y, const std::array<int, 3>& rgb, int tolerance = 2)
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(frame->at(x, y, c), rgb[size_t(c)], tolerance) << x << ", " << y << " channel " << c;
    }

    QWidget viewer;
    std::unique_ptr<OverlayFrame> frame;
    std::unique_ptr<ShortcutSettings_> registry;
    std::unique_ptr<StencilPreview> preview;
    std::vector<GLuint> textures;
    DataContext context;
    Object projection;
};

TEST_F(StencilPreviewDrawing, OutsideTheImageItIsTransparentUntilActiveThenDarkUnlessTiled)
{
    preview->setStencilTexture(texture(GL_RGBA8, { 255, 0, 0, 255 }), 0.25f);
    frame->render();
    // The square fit covers x 50..150 of the 200 x 100 viewer. A quarter of red over white: 255 * 0.75 in green
    // and blue.
    expectPixel(100, 50, { 255, 191, 191 });
    expectPixel(20, 50, { 255, 255, 255 });
    expectPixel(180, 50, { 255, 255, 255 });

    // Active: black at 0.25 + 0.5 * 0.75 = 0.625 outside: 255 * 0.375; the image stronger.
    preview->onModifiersChanged(Qt::NoModifier, Qt::Key_S);
    frame->render();
    expectPixel(20, 50, { 96, 96, 96 });
    expectPixel(100, 30, { 255, 96, 96 });

    // Zoomed tenfold the centre cross shows: half white mixed into the red, lighter in green and blue, on arms
    // 30 pixels long and 5 across.
    ASSERT_TRUE(preview->onMousePress(press(QPointF(100, 0), Qt::RightButton), Qt::Key_S, projection));
    preview->onMouseMove(QPointF(100, 900));
    preview->onMouseRelease(release(QPointF(100, 900), Qt::RightButton));
    frame->render();
    expectPixel(100, 50, { 255, 176, 176 }, 3);
    expectPixel(120, 51, { 255, 176, 176 }, 3);
    expectPixel(100, 70, { 255, 176, 176 }, 3);
    expectPixel(135, 50, { 255, 96, 96 });
    expectPixel(110, 60, { 255, 96, 96 });

    // Tiled both ways the image repeats everywhere: no dark band.
    Object tiled = context.createObject("DataActionPaintProj");
    tiled.setPrimitive("projSamplingWrap", Primitive(PaintData::EnumBase(PaintData::DataSamplingWrap(3))));
    preview->onToolChanged(tiled);
    frame->render();
    expectPixel(20, 50, { 255, 96, 96 });

    preview->setVisible(false);
    frame->render();
    expectPixel(20, 50, { 255, 255, 255 });
}

TEST_F(StencilPreviewDrawing, OneComponentTexturesShowGreyAndSrgbOnesAreNotLinear)
{
    preview->setStencilTexture(texture(GL_R8, { 200, 0, 0, 255 }), 1.f);
    EXPECT_TRUE(preview->parameters().isGrayscale);
    EXPECT_TRUE(preview->parameters().isLinear);
    frame->render({ 0.f, 0.f, 0.f, 1.f });
    expectPixel(100, 50, { 200, 200, 200 });

    preview->setStencilTexture(texture(GL_RGBA8, { 0, 200, 0, 255 }), 1.f);
    EXPECT_FALSE(preview->parameters().isGrayscale);
    frame->render({ 0.f, 0.f, 0.f, 1.f });
    expectPixel(100, 50, { 0, 200, 0 });

    // Sampled linear from an sRGB texture, converted back for the display.
    preview->setStencilTexture(texture(GL_SRGB8_ALPHA8, { 0, 200, 0, 255 }), 1.f);
    EXPECT_FALSE(preview->parameters().isLinear);
    frame->render({ 0.f, 0.f, 0.f, 1.f });
    expectPixel(100, 50, { 0, 200, 0 });

    // A format the table lacks counts as grey and linear.
    OglUtils::OglTexture unknown;
    unknown.desc.internalFormat = 0x1234;
    preview->setStencilTexture(unknown, 1.f);
    EXPECT_TRUE(preview->parameters().isGrayscale);
    EXPECT_TRUE(preview->parameters().isLinear);
}

} // namespace
} // namespace Qvx
