// The UV tile labels: the label geometry against a fake atlas whose glyphs are 5 × 10 pixels on screen (tiles ×
// flags × zoom → quads, texts and which labels are of active tiles), the texts, and the labels drawn with the
// application font's atlas into a target read back by pixels.

#include "data/src/DataContext.h"
#include "gizmo/tests/GizmoTestSupport.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/ScreenQuad.h"
#include "paintdata/src/PaintDataClasses.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/DataHandle.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/DrawQueues.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/World.h"
#include "shaders/src/TextureCache.h"
#include "viewporteditors/src/UVTileOverlayRenderable.h"
#include "viewporteditors/src/ViewportEditorResources.h"

#include <QFont>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace Qvx {
namespace {

using namespace PaintData;

// Every glyph 1/16 wide and 1/8 high in the atlas, side by side: "0" is scaled to 10 pixels, so each glyph is
// 5 pixels wide on screen. Binary fractions keep the layout exact.
GlyphAtlas fakeAtlas()
{
    GlyphAtlas atlas;
    const std::string characters = kGlyphAtlasCharacters;
    for (size_t i = 0; i < characters.size(); ++i)
        atlas.boxes[characters[i]] = { float(i) / 16.f, 0.f, float(i + 1) / 16.f, 0.125f };
    return atlas;
}

struct Label
{
    std::string text;
    bool active = false;
    bool boxed = false;
    float distance = 0.f;
};

// Splits the vertex list back into labels: a boxed label starts with its background quad, a dimmed one has
// four glyphs and no box.
std::vector<Label> decode(const std::vector<LabelVertex>& vertices, const GlyphAtlas& atlas)
{
    std::vector<Label> labels;
    for (size_t q = 0; q + 6 <= vertices.size(); q += 6) {
        const LabelVertex& first = vertices[q];
        if (first.is_background == 1.f) {
            labels.push_back({ "", first.is_active == 1.f, true, first.distance_to });
            continue;
        }
        if (labels.empty() || (first.is_active == 0.f && (labels.back().active || labels.back().text.size() == 4)))
            labels.push_back({ "", first.is_active == 1.f, false, first.distance_to });
        char found = '?';
        for (const auto& [c, box] : atlas.boxes)
            if (box[0] == first.u)
                found = c;
        labels.back().text += found;
    }
    return labels;
}

class UVTileLabels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerPaintDataClasses();
        set = data.create<DataMaterial>();
        set.setPrimitive("useUVTiles", Primitive(true));
        set.setPrimitive("resolutionLog2", Primitive(Int2(11, 11)));
        addTile(0, 0, true, 0);
        addTile(1, 0, false, 0);
        addTile(2, 0, true, 9);
        registry().emplace<DataHandle<DataMaterial>>(entity.entity(), DataHandle<DataMaterial>(set));
        renderable = std::make_unique<UVTileOverlayRenderable>(world, atlas);
        renderable->setVisible(true);
        renderable->setEditedMaterial(handle().get());
    }
    ecs::Registry& registry() { return world.registry; }
    const DataHandle<DataMaterial>& handle() { return registry().get<DataHandle<DataMaterial>>(entity.entity()); }
    void addTile(int u, int v, bool active, int overriddenLog2)
    {
        Struct tile = data.createStruct("DataUVTile");
        tile.setPrimitive("indices", Primitive(Int2(u, v)));
        tile.setPrimitive("active", Primitive(active));
        tile.setPrimitive("resolutionOverridden", Primitive(overriddenLog2 != 0));
        tile.setPrimitive("resolutionLog2", Primitive(Int2(overriddenLog2, overriddenLog2)));
        set.appendStruct("uvTiles", tile);
    }
    // An orthographic 2D camera over [left, left + width] × [bottom, bottom + height] on `pixels` pixels.
    static K7Renderer::DrawParameters view(float left, float bottom, float width, float height, int px, int py)
    {
        K7Renderer::DrawParameters parameters;
        static_cast<ecs::CameraProjection&>(parameters.camera)
            = K7Renderer::makeOrthographic(left, left + width, bottom, bottom + height, -1.f, 1.f);
        parameters.camera.viewport = K7Renderer::Camera::Viewport(Eigen::Vector2i(0, 0), Eigen::Vector2i(px, py));
        return parameters;
    }
    std::vector<Label> labels(const K7Renderer::DrawParameters& parameters)
    {
        const std::vector<LabelVertex> vertices = renderable->buildLabelVertices(parameters);
        EXPECT_EQ(vertices.size() % 6, 0u);
        return decode(vertices, atlas);
    }

    DataContext data;
    Object set;
    ecs::World world;
    ecs::ScopedEntity entity { world };
    GlyphAtlas atlas = fakeAtlas();
    std::unique_ptr<UVTileOverlayRenderable> renderable;
};

std::string summary(const std::vector<Label>& labels)
{
    std::string out;
    for (const Label& label : labels) {
        if (!out.empty())
            out += ' ';
        out += label.text + (label.active && label.boxed ? "+" : label.active ? "!" : label.boxed ? "?" : "-");
    }
    return out;
}

std::string dimmedFrom(int first)
{
    std::string out;
    for (int i = first; i < 100; ++i)
        out += " " + std::to_string(1001 + i) + "-";
    return out;
}

// Tiles (0, 0) active at 2K, (1, 0) listed but inactive, (2, 0) active overriding 512; one pixel is 1/256 of a
// tile ("near"), 1/64 ("mid": names fit, a resolution after a name does not) or 1/32 ("far": the probe "1889"
// reaches the tile's width).
TEST_F(UVTileLabels, TilesFlagsAndZoomGiveTheLabels)
{
    const K7Renderer::DrawParameters near = view(-1.f / 32.f, -1.f / 32.f, 4.f, 1.f, 1024, 256);
    const K7Renderer::DrawParameters mid = view(-0.5f, -0.5f, 16.f, 16.f, 1024, 1024);
    const K7Renderer::DrawParameters far = view(-0.5f, -0.5f, 32.f, 32.f, 1024, 1024);
    // Tile (0, 0)'s corner lies on the left border.
    const K7Renderer::DrawParameters border = view(0.f, -1.f / 32.f, 4.f, 1.f, 1024, 256);
    struct Case
    {
        const char* name;
        const K7Renderer::DrawParameters* view;
        int flags;
        bool edited;
        bool useTiles;
        size_t quads;
        std::string labels;
    };
    const Case cases[] = {
        { "names", &near, 2, true, true, 5 + 5 + 4, "1001+ 1003+ 1004-" },
        { "names and resolutions", &near, 6, true, true, 5 + 5 + 5 + 6 + 4, "1001+ (2K)+ 1003+ (512)+ 1004-" },
        { "resolutions alone", &near, 4, true, true, 5 + 6, "(2K)+ (512)+" },
        { "flags without labels", &near, 1 | 8 | 16, true, true, 0, "" },
        { "all flags clear", &near, 0, true, true, 0, "" },
        { "zoomed out", &far, 6, true, true, 0, "" },
        { "resolution does not fit after the name", &mid, 6, true, true, 5 + 5 + 97 * 4,
            "1001+ 1003+" + dimmedFrom(3) },
        { "resolution fits alone", &mid, 4, true, true, 5 + 6, "(2K)+ (512)+" },
        { "corner on the border", &border, 2, true, true, 5 + 4, "1003+ 1004-" },
        { "not the edited texture set", &near, 6, false, true, 0, "" },
        { "texture set without UV tiles", &near, 6, true, false, 0, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderable->setDisplayFlags(c.flags);
        renderable->setEditedMaterial(c.edited ? handle().get() : nullptr);
        handle()->useUVTiles = c.useTiles;
        const std::vector<LabelVertex> vertices = renderable->buildLabelVertices(*c.view);
        EXPECT_EQ(vertices.size(), c.quads * 6);
        EXPECT_EQ(summary(decode(vertices, atlas)), c.labels);
    }
    renderable->setVisible(false);
    renderable->setDisplayFlags(6);
    EXPECT_TRUE(renderable->buildLabelVertices(near).empty()) << "a hidden overlay";
}

// A boxed label at 1/256 of a tile per pixel: the box 2 pixels off the corner, 5 + 4 × 5 + 5 pixels wide and
// 3 + 10 + 3 high; the first glyph inside the padding, textured with its atlas cell.
TEST_F(UVTileLabels, ABoxedLabelIsLaidOutInPixels)
{
    renderable->setDisplayFlags(2);
    const std::vector<LabelVertex> v
        = renderable->buildLabelVertices(view(-1.f / 32.f, -1.f / 32.f, 4.f, 1.f, 1024, 256));
    ASSERT_GE(v.size(), 12u);
    const float px = 1.f / 256.f;
    EXPECT_EQ(v[0].is_background, 1.f);
    EXPECT_FLOAT_EQ(v[0].x, 2 * px);
    EXPECT_FLOAT_EQ(v[0].y, 2 * px);
    EXPECT_FLOAT_EQ(v[2].x, 32 * px);
    EXPECT_FLOAT_EQ(v[2].y, 18 * px);
    EXPECT_GT(v[0].u, v[2].u) << "the background samples the missing-glyph rectangle";
    EXPECT_EQ(v[6].is_background, 0.f);
    EXPECT_FLOAT_EQ(v[6].x, 7 * px);
    EXPECT_FLOAT_EQ(v[6].y, 5 * px);
    EXPECT_FLOAT_EQ(v[8].x, 12 * px);
    EXPECT_FLOAT_EQ(v[8].y, 15 * px);
    EXPECT_FLOAT_EQ(v[6].u, 1.f / 16.f) << "the cell of '1'";
    EXPECT_FLOAT_EQ(v[8].v, 0.125f);
}

// The cursor hides the boxed label it is over (negative distance) and no other; a dimmed label keeps distance
// 1. Before any cursor arrives every label shows.
TEST_F(UVTileLabels, TheCursorHidesTheLabelUnderIt)
{
    const K7Renderer::DrawParameters near = view(-1.f / 32.f, -1.f / 32.f, 4.f, 1.f, 1024, 256);
    renderable->setDisplayFlags(6);
    // Finite too: an infinite distance reaches the fragment stage as NaN and hides the label.
    for (const Label& label : decode(renderable->buildLabelVertices(near), atlas)) {
        EXPECT_GT(label.distance, 0.f) << label.text;
        EXPECT_TRUE(std::isfinite(label.distance)) << label.text;
    }
    renderable->setCursor(0.05f, 0.04f);
    const std::vector<Label> labels = decode(renderable->buildLabelVertices(near), atlas);
    ASSERT_EQ(summary(labels), "1001+ (2K)+ 1003+ (512)+ 1004-");
    EXPECT_LT(labels[0].distance, 0.f);
    EXPECT_GT(labels[1].distance, 0.f);
    EXPECT_GT(labels[2].distance, 1.f);
    EXPECT_EQ(labels[4].distance, 1.f);
}

// A character the atlas lacks gives a quad of size zero and adds no width; without the glyph of "0" nothing
// can be measured and no label is made.
TEST_F(UVTileLabels, MissingGlyphs)
{
    const K7Renderer::DrawParameters near = view(-1.f / 32.f, -1.f / 32.f, 4.f, 1.f, 1024, 256);
    GlyphAtlas withoutK = fakeAtlas();
    withoutK.boxes.erase('K');
    UVTileOverlayRenderable lacking(world, withoutK);
    lacking.setVisible(true);
    lacking.setEditedMaterial(handle().get());
    lacking.setDisplayFlags(4);
    const std::vector<LabelVertex> v = lacking.buildLabelVertices(near);
    ASSERT_EQ(v.size(), (5u + 6u) * 6u);
    // "(2K)": background, '(', '2', the missing 'K' (no size), ')' right after the '2'.
    EXPECT_EQ(v[18].x, v[19].x);
    EXPECT_EQ(v[18].y, v[20].y);
    EXPECT_FLOAT_EQ(v[24].x, v[14].x);

    GlyphAtlas withoutZero = fakeAtlas();
    withoutZero.boxes.erase('0');
    UVTileOverlayRenderable unmeasurable(world, withoutZero);
    unmeasurable.setVisible(true);
    unmeasurable.setEditedMaterial(handle().get());
    unmeasurable.setDisplayFlags(6);
    EXPECT_TRUE(unmeasurable.buildLabelVertices(near).empty());
}

// Drawn with the application font's atlas over black, one pixel per 1/256 of a tile: the box of 1001 is the
// dark translucent grey in its padding, the digits are bright inside it, the rest of the target stays black;
// with the cursor over the box the label is gone.
class UVTileLabelsDrawn : public GizmoTest::GizmoGlFixture
{
protected:
    void SetUp() override
    {
        GizmoGlFixture::SetUp();
        registerViewportEditorResources();
        registerPaintDataClasses();
        context = std::make_unique<OglUtils::OglContextData>();
        set = data.create<DataMaterial>();
        set.setPrimitive("useUVTiles", Primitive(true));
        set.setPrimitive("resolutionLog2", Primitive(Int2(11, 11)));
        Struct tile = data.createStruct("DataUVTile");
        tile.setPrimitive("indices", Primitive(Int2(0, 0)));
        tile.setPrimitive("active", Primitive(true));
        set.appendStruct("uvTiles", tile);
        world.registry.emplace<DataHandle<DataMaterial>>(entity.entity(), DataHandle<DataMaterial>(set));
    }
    void TearDown() override
    {
        OGLHelpers::releaseScreenQuad();
        context.reset();
        OGLHelpers::releaseTextureCache();
    }
    std::vector<uint8_t> drawn(UVTileOverlayRenderable& renderable)
    {
        const GizmoTest::ColorDepthTarget target(*context, kSize);
        const float black[4] = { 0.f, 0.f, 0.f, 1.f };
        target.frame.clear(*context, black, 1.f, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        K7Renderer::DrawParameters parameters;
        static_cast<ecs::CameraProjection&>(parameters.camera)
            = K7Renderer::makeOrthographic(-kOffset, 1.f - kOffset, -kOffset, 1.f - kOffset, -1.f, 1.f);
        parameters.camera.viewport = K7Renderer::Camera::Viewport(Eigen::Vector2i(0, 0), Eigen::Vector2i(kSize, kSize));
        parameters.frame = &target.frame;
        K7Renderer::DrawList list;
        renderable.render(list, parameters, *context);
        EXPECT_EQ(list.buckets[UVTileOverlayRenderable::kBucket].size(), 1u);
        K7Renderer::drawQueues(
            list, 0, 8, parameters.camera, target.frame, K7Renderer::FrameRenderParameters(), *context);
        return GizmoTest::readRgba(target.color.id, kSize);
    }
    // Red of the pixel (x, y) from the bottom left.
    static int red(const std::vector<uint8_t>& rgba, int x, int y) { return rgba[size_t((y * kSize + x) * 4)]; }

    static constexpr int kSize = 256;
    static constexpr float kOffset = 16.f / 256.f; // the tile's corner at pixel 16
    std::unique_ptr<OglUtils::OglContextData> context;
    DataContext data;
    Object set;
    ecs::World world;
    ecs::ScopedEntity entity { world };
};

TEST_F(UVTileLabelsDrawn, TheLabelOfATileIsDrawnInItsCorner)
{
    UVTileOverlayRenderable renderable(world);
    ASSERT_NE(renderable.atlasTexture(), 0u);
    ASSERT_EQ(renderable.glyphs().size(), 14u);
    renderable.setVisible(true);
    renderable.setDisplayFlags(2);
    renderable.setEditedMaterial(world.registry.get<DataHandle<DataMaterial>>(entity.entity()).get());
    const std::vector<uint8_t> shown = drawn(renderable);
    // The box spans pixels 18 to 33 upward; its left padding (18 to 22) holds no glyph.
    // The background samples the atlas outside its cells (the missing-glyph rectangle), which adds a little
    // coverage on llvmpipe: a uniform dark grey, well below the digits.
    const int box = red(shown, 20, 26);
    EXPECT_GT(box, 15);
    EXPECT_LT(box, 60);
    EXPECT_EQ(red(shown, 18, 18), box);
    EXPECT_EQ(red(shown, 18, 33), box);
    EXPECT_EQ(red(shown, 18, 34), 0) << "the box is 16 pixels high";
    EXPECT_EQ(red(shown, 17, 20), 0) << "2 pixels of margin";
    int brightest = 0;
    for (int y = 21; y < 31; ++y)
        for (int x = 23; x < 60; ++x)
            brightest = std::max(brightest, red(shown, x, y));
    EXPECT_GT(brightest, 120) << "the digits";
    EXPECT_EQ(red(shown, 120, 120), 0);
    EXPECT_EQ(red(shown, 10, 10), 0) << "below and left of the box";

    renderable.setCursor(0.02f, 0.02f);
    const std::vector<uint8_t> hidden = drawn(renderable);
    int any = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            any = std::max(any, red(hidden, x, y));
    EXPECT_EQ(any, 0) << "the cursor is over the box";

    renderable.setCursor(10.f, 10.f);
    renderable.setDisplayFlags(0);
    K7Renderer::DrawParameters parameters;
    K7Renderer::DrawList list;
    renderable.render(list, parameters, *context);
    EXPECT_TRUE(list.buckets[UVTileOverlayRenderable::kBucket].empty()) << "no flag: nothing queued";
}

TEST(UVTileLabelTexts, NamesAndResolutions)
{
    const auto text = [](const std::vector<char>& chars) { return std::string(chars.begin(), chars.end()); };
    EXPECT_EQ(text(UVTileOverlayRenderable::tileNameText(0, 0)), "1001");
    EXPECT_EQ(text(UVTileOverlayRenderable::tileNameText(3, 1)), "1014");
    EXPECT_EQ(text(UVTileOverlayRenderable::tileNameText(9, 9)), "1100");
    EXPECT_EQ(text(UVTileOverlayRenderable::resolutionText(11)), "(2K)");
    EXPECT_EQ(text(UVTileOverlayRenderable::resolutionText(13)), "(8K)");
    EXPECT_EQ(text(UVTileOverlayRenderable::resolutionText(9)), "(512)");
    EXPECT_EQ(text(UVTileOverlayRenderable::resolutionText(7)), "(128)");
}

} // namespace
} // namespace Qvx
