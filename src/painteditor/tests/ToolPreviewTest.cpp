// The brush footprint overlay: what setTool, setTextures and updateFootprint record, and what the viewer's
// camera pass draws with it on the software renderer: the eraser's checker, the stripes of tools that paint no
// colour, a mask's colour in grey, the stencil cut by its tiling, and the dashed circle at the brush radius.
#include "painteditor/src/ToolPreview.h"

#include "OverlayFrame.h"
#include "PaintEditorTestSupport.h"
#include "data/src/DataContext.h"
#include "datautils/src/ActionBuilders.h"
#include "k7applicationstate/src/K7AppState.h"
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "renderer/src/MeshHit.h"

#include <cmath>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

// A brush tool of `className` with a stroke emitter, full opacity and flow, 2 world units across.
Object makeTool(DataContext& context, const char* className)
{
    Object tool = context.createObject(className);
    tool.setPrimitive("opacity", Primitive(1.f));
    Object brush = createBrush(context);
    brush.as<PaintData::DataBrush>()->brushSize = 2.f;
    brush.as<PaintData::DataBrush>()->alignment = PaintData::DataBrushAlignment_Camera;
    tool.setObject("brush", brush);
    return tool;
}

// A hit on the plane z = 0 at the origin, facing the camera at z = 5.
MeshHit hitAtOrigin()
{
    MeshHit hit;
    hit.valid = true;
    return hit;
}

const std::array<float, 9> kIdentity3 = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };

class ToolPreviewState : public test::DocumentFixture
{
};

TEST_F(ToolPreviewState, ReadsOpacityRotationAndStencilFromTheTool)
{
    ecs::World world;
    ToolPreview preview(world);
    EXPECT_EQ(preview.parameters().toolType, 14);
    DataContext context;
    Object tool = makeTool(context, "DataActionPaint");
    tool.setPrimitive("opacity", Primitive(0.5f));
    Object brush = tool.getObject("brush");
    brush.setPrimitive("flow", Primitive(0.5f));
    brush.getObject("stampsEmitter").setPrimitive("rotation", Primitive(0.5f));
    const std::array<float, 9> stencil = { 2, 0, 0, 0, 3, 0, 0.5f, 0.25f, 1 };
    preview.setTool(tool, stencil, true);
    EXPECT_EQ(preview.parameters().toolType, 1);
    EXPECT_FLOAT_EQ(preview.parameters().opacity, 0.25f);
    EXPECT_FLOAT_EQ(preview.parameters().rotation, -0.5f);
    EXPECT_EQ(preview.parameters().stencilMatrix, stencil);
    EXPECT_FALSE(preview.parameters().useStencil); // a paint tool without a stencil source
    EXPECT_TRUE(preview.footprintShown());

    // No tool: the previous type, opacity and rotation stay.
    preview.setTool(Object(), kIdentity3, false);
    EXPECT_EQ(preview.parameters().toolType, 1);
    EXPECT_FLOAT_EQ(preview.parameters().opacity, 0.25f);

    Object projection = makeTool(context, "DataActionPaintProj");
    projection.setPrimitive("projSamplingWrap", Primitive(PaintData::EnumBase(PaintData::DataSamplingWrap(2))));
    preview.setTool(projection, kIdentity3, true);
    EXPECT_TRUE(preview.parameters().useStencil);
    EXPECT_EQ(preview.parameters().stencilTiling, 2);

    // Formats: sRGB is not linear, two components are grey and alpha.
    OglUtils::OglTexture srgb;
    srgb.desc.internalFormat = GL_SRGB8_ALPHA8;
    OglUtils::OglTexture rg;
    rg.desc.internalFormat = GL_RG8;
    preview.setTextures(srgb, {}, {}, true, false);
    EXPECT_FALSE(preview.parameters().isLinearColor);
    EXPECT_FALSE(preview.parameters().isGrayscale);
    EXPECT_TRUE(preview.parameters().isMonoChannel);
    preview.setTextures(rg, {}, {}, false, true);
    EXPECT_TRUE(preview.parameters().isLinearColor);
    EXPECT_TRUE(preview.parameters().isGrayscale);
    EXPECT_FALSE(preview.parameters().invertY); // no open document

    // A normal-channel colour flips green only for left-handed normal maps.
    Object document = context.createObject("DataDocument");
    K7AppState::instance()->setDocument(document);
    preview.setTextures(rg, {}, {}, false, true);
    EXPECT_FALSE(preview.parameters().invertY);
    document.setPrimitive(
        "normalMapSyscoord", Primitive(PaintData::EnumBase(PaintData::DataNormalMapSyscoord_LeftHanded)));
    preview.setTextures(rg, {}, {}, false, true);
    EXPECT_TRUE(preview.parameters().invertY);
    preview.setTextures(rg, {}, {}, false, false);
    EXPECT_FALSE(preview.parameters().invertY);
    K7AppState::instance()->setDocument(Object());
}

class ToolPreviewDrawing : public ::testing::Test
{
protected:
    static constexpr int kSize = 200;

    void SetUp() override
    {
        PaintData::registerPaintDataClasses();
        frame = std::make_unique<OverlayFrame>(kSize, kSize, 4);
        ASSERT_TRUE(frame->isValid()) << frame->error().toStdString();
        white = texture({ 255, 255, 255, 255 });
        red = texture({ 255, 0, 0, 255 });
        preview = std::make_unique<ToolPreview>(frame->world);
    }
    void TearDown() override
    {
        preview.reset();
        for (GLuint id : textures)
            glDeleteTextures(1, &id);
        frame.reset();
    }

    OglUtils::OglTexture texture(const std::array<uint8_t, 4>& rgba)
    {
        OglUtils::OglTexture t { OglUtils::createTexture(GL_TEXTURE_2D),
            { 1, 1, OglUtils::OglTextureDesc::Immutable, GL_RGBA8 } };
        t.setTextureData(rgba.data(), GL_RGBA);
        textures.push_back(t.id);
        return t;
    }

    // The tool's footprint at the origin, drawn over black.
    void drawTool(const Object& tool, const OglUtils::OglTexture& color, bool mask = false,
        const std::array<float, 9>& stencilMatrix = kIdentity3, bool footprint = true)
    {
        preview->setTool(tool, stencilMatrix, footprint);
        preview->updateFootprint(frame->camera(), hitAtOrigin(), QPoint(), false);
        preview->setTextures(color, white, white, mask, false);
        frame->render(
            footprint ? std::array<float, 4> { 0.f, 0.f, 0.f, 1.f } : std::array<float, 4> { 1.f, 1.f, 1.f, 1.f });
    }

    // The footprint's half width in pixels: 1 world unit at distance 5 with a 0.8 rad field of view.
    static float radius() { return float(kSize) / (2.f * 5.f * std::tan(0.4f)); }
    static int px(float offset) { return int(std::lround(kSize / 2 + offset)); }

    std::unique_ptr<OverlayFrame> frame;
    std::unique_ptr<ToolPreview> preview;
    std::vector<GLuint> textures;
    OglUtils::OglTexture white;
    OglUtils::OglTexture red;
    DataContext context;
};

TEST_F(ToolPreviewDrawing, TheEraserShowsAGreyCheckerInItsQuadrants)
{
    drawTool(makeTool(context, "DataActionEraser"), red);
    const float q = radius() * 0.5f;
    // Widget y runs down: the lower left quadrant has UV (<= 0.5, <= 0.5). The checker's grey is also its
    // alpha (0.5 and 0.8 over black): 0.25 and 0.64.
    const int darkA = frame->at(px(-q), px(q));
    const int darkB = frame->at(px(q), px(-q));
    const int lightA = frame->at(px(q), px(q));
    const int lightB = frame->at(px(-q), px(-q));
    EXPECT_EQ(darkA, darkB);
    EXPECT_EQ(lightA, lightB);
    EXPECT_NEAR(darkA, 64, 2);
    EXPECT_NEAR(lightA, 163, 2);
    EXPECT_EQ(frame->at(px(q), px(q), 1), lightA); // grey, not the red source
    EXPECT_EQ(frame->at(px(q), px(q), 2), lightA);
    EXPECT_EQ(frame->at(px(radius() + 6), px(0)), 0);
}

TEST_F(ToolPreviewDrawing, ToolsThatPaintNoColourShowOrangeStripesAndAMaskShowsGrey)
{
    drawTool(createFillAction(context, 1, false, {}), red);
    int orange = 0;
    int dark = 0;
    for (int y = px(-radius() * 0.8f); y < px(radius() * 0.8f); ++y)
        for (int x = px(-radius() * 0.8f); x < px(radius() * 0.8f); ++x) {
            if (frame->at(x, y, 0) > 250 && std::abs(frame->at(x, y, 1) - 128) < 3 && frame->at(x, y, 2) < 3)
                ++orange;
            else if (frame->at(x, y, 0) < 3)
                ++dark;
        }
    EXPECT_GT(orange, 1000);
    EXPECT_GT(dark, 1000);

    const Object paint = makeTool(context, "DataActionPaint");
    drawTool(paint, red);
    EXPECT_EQ(frame->at(px(0), px(0), 0), 255);
    EXPECT_EQ(frame->at(px(0), px(0), 1), 0);
    drawTool(paint, red, true);
    EXPECT_NEAR(frame->at(px(0), px(0), 0), 76, 2); // 0.299 of red
    EXPECT_NEAR(frame->at(px(0), px(0), 1), 76, 2);
}

TEST_F(ToolPreviewDrawing, TheStencilCutsWhereItsTilingDoesNotRepeat)
{
    Object projection = makeTool(context, "DataActionPaintProj");
    // Screen x -1..1 to stencil u -1..1: the left half of the viewport lies outside the stencil.
    const std::array<float, 9> matrix = { 1, 0, 0, 0, 0.5f, 0, 0, 0.5f, 1 };
    drawTool(projection, white, false, matrix);
    EXPECT_EQ(frame->at(px(-radius() * 0.5f), px(0)), 0);
    EXPECT_EQ(frame->at(px(radius() * 0.5f), px(0)), 255);
    projection.setPrimitive("projSamplingWrap", Primitive(PaintData::EnumBase(PaintData::DataSamplingWrap(3))));
    drawTool(projection, white, false, matrix);
    EXPECT_EQ(frame->at(px(-radius() * 0.5f), px(0)), 255);
}

TEST_F(ToolPreviewDrawing, WithoutTheFootprintOnlyTheDashedCircleShowsAtTheBrushRadius)
{
    drawTool(makeTool(context, "DataActionPaint"), red, false, kIdentity3, false);
    int onCircle = 0;
    int dashes = 0;
    int inside = 0;
    bool wasDark = false;
    for (int i = 0; i < 720; ++i) {
        const float a = float(i) * 3.14159265f / 360.f;
        const int x = px(radius() * std::cos(a));
        const int y = px(radius() * std::sin(a));
        const bool marked = frame->at(x, y) < 230;
        onCircle += marked ? 1 : 0;
        const bool isDark = frame->at(x, y) < 110;
        dashes += (isDark && !wasDark) ? 1 : 0;
        wasDark = isDark;
        inside += frame->at(px(0.6f * radius() * std::cos(a)), px(0.6f * radius() * std::sin(a))) == 255 ? 1 : 0;
    }
    // Most samples of the circle are marked; some fall beside the one-pixel line.
    EXPECT_GT(onCircle, 560);
    // Dark dashes alternate with grey ones all round; a circle of this size shows dozens.
    EXPECT_GT(dashes, 10);
    EXPECT_EQ(inside, 720);
    EXPECT_EQ(frame->at(px(0), px(0)), 255);

    preview->setVisible(false);
    frame->render();
    EXPECT_EQ(frame->at(px(radius()), px(0)), 255);
}

} // namespace
} // namespace Qvx
