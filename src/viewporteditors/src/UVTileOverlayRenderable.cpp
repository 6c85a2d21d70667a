/*
 * Draws the names and resolutions of the edited material's UV tiles as textured quads that keep a
 * constant size in pixels. The constructor uploads a glyph atlas; each draw() then has
 * buildLabelVertices() measure text in UV units for the current zoom, decide which kinds of label
 * fit into a tile, and collect quads from the edited material. Listed active tiles get boxed
 * labels, while grid tiles missing from the material's list get a plain name. The setters only
 * store state that the next draw reads. Work on GL objects outside draw() goes through
 * inGlContext().
 */
#include "viewporteditors/src/UVTileOverlayRenderable.h"

#include "gizmo/src/GlContextTask.h"
#include "oglutils/src/ImageSurfaceGL.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglSampler.h"
#include "oglutils/src/OglStates.h"
#include "paintdata/src/DataDocument.h"
#include "painteditor/src/DataHandle.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/TexturesBinder.h"
#include "renderer/src/World.h"
#include "viewporteditors/src/ViewportEditorResources.h"

#include <QFont>
#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <iterator>
#include <limits>

namespace Qvx {

namespace {

// Describes LabelVertex to GL: x and y at byte 0, then active, background and distance at byte 8,
// then u and v at byte 20, closed by a zero entry. It has to change together with that struct and
// with appendQuad().
const OglUtils::VertexAttributeDesc kLayout[]
    = { { OglUtils::Position, 2, 0, 0 }, { OglUtils::Uv1, 3, 8, 0 }, { OglUtils::Uv0, 2, 20, 0 }, { 0, 0, 0, 0 } };

// The minifying filter reads mipmaps, which upload() asks for when it makes the texture. The
// negative bias favours the sharper level for small text.
const OglUtils::OglSamplerParam kAtlasSampler[] = { { GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE, {} },
    { GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE, {} }, { GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR, {} },
    { GL_TEXTURE_MAG_FILTER, GL_LINEAR, {} }, { GL_TEXTURE_LOD_BIAS, 0, { { -0.5f, 0.f, 0.f, 0.f } } } };

// Margin and padding in pixels, in the order (top, right, bottom, left).
constexpr float kMargin[4] = { 2.f, 2.f, 2.f, 2.f };
// With the 10 pixel text height, a label's box is 3 + 10 + 3 = 16 pixels high and has 5 pixels
// free on either side of the text.
constexpr float kPadding[4] = { 3.f, 5.f, 3.f, 5.f };
constexpr int kPixelSize = 10;

constexpr float kFar = std::numeric_limits<float>::max();
// Minimum and maximum are swapped at the ends of the float range, which sets these coordinates
// apart from a rectangle in the atlas. Background boxes and characters without a glyph use it.
const GlyphRect kMissingGlyph { kFar, kFar, -kFar, -kFar };

struct Box
{
    float left = 0.f, bottom = 0.f, right = 0.f, top = 0.f;
};

// Distance from a point to the box, negative inside. For a box from (0, 0) to (2, 1), the point
// (3, 0.5) gives dx 1 and dy -0.5, so 1; the centre (1, 0.5) gives dx -1 and dy -0.5, so -0.5, the
// distance to the nearest edge.
float signedDistance(float px, float py, const Box& box)
{
    const float dx = std::max(px - box.right, box.left - px);
    const float dy = std::max(py - box.top, box.bottom - py);
    const float ox = std::max(dx, 0.f), oy = std::max(dy, 0.f);
    const float outside = std::sqrt(ox * ox + oy * oy);
    const float inside = std::min(std::max(dx, dy), 0.f);
    return outside + inside;
}

// Adds two triangles, six vertices, that share the diagonal from bottom left to top right. The
// active, background and distance values are the same at all six, so they stay constant across the
// quad.
void appendQuad(
    std::vector<LabelVertex>& out, const Box& box, const GlyphRect& uv, float active, float background, float distance)
{
    const auto vertex = [&](float x, float y, float u, float v) {
        out.push_back(LabelVertex { x, y, active, background, distance, u, v });
    };
    vertex(box.left, box.bottom, uv.uMin, uv.vMin);
    vertex(box.right, box.bottom, uv.uMax, uv.vMin);
    vertex(box.right, box.top, uv.uMax, uv.vMax);
    vertex(box.right, box.top, uv.uMax, uv.vMax);
    vertex(box.left, box.top, uv.uMin, uv.vMax);
    vertex(box.left, box.bottom, uv.uMin, uv.vMin);
}

// A label's characters, without allocating: at most five.
struct Text
{
    std::array<char, 8> chars {};
    int size = 0;
    const char* begin() const { return chars.data(); }
    const char* end() const { return chars.data() + size; }
};

// The UDIM number, ten tiles to a row: u 3 and v 2 give 1001 + 3 + 20 = 1024. The first digit is
// fixed, so the text is right only for numbers below 2000.
Text nameText(int u, int v)
{
    const int n = 1001 + u + 10 * v;
    return Text { { '1', char('0' + (n / 100) % 10), char('0' + (n / 10) % 10), char('0' + n % 10) }, 4 };
}

// Below 10 the size is written with three digits, so 6 gives (064) and 9 gives (512); from 10 on
// it is counted in K, so 12 gives (4K). A negative value gives (000), and the cap of 30 keeps the
// shift within an int.
Text sizeText(int log2Size)
{
    if (log2Size >= 10)
        return Text { { '(', char('0' + (1 << std::min(log2Size - 10, 30)) % 10), 'K', ')' }, 4 };
    const int size = log2Size >= 0 ? 1 << log2Size : 0;
    return Text { { '(', char('0' + (size / 100) % 10), char('0' + (size / 10) % 10), char('0' + size % 10), ')' }, 5 };
}

// Pixel lengths in UV units, the glyph scale and the glyphs of one draw: each character's entry of the map
// looked up once per draw, not once per use.
struct Layout
{
    // Stores pointers into the map, so the map has to outlive the layout and stay unchanged. The
    // pixel lengths and the scale are still 0 here; buildLabelVertices() fills them in before
    // measuring.
    explicit Layout(const GlyphMap& map)
    {
        for (const auto& [c, rect] : map)
            glyphs[static_cast<unsigned char>(c)] = &rect;
    }
    // The cast keeps a char with a negative value from indexing before the array. Null means that
    // the map has no such character.
    const GlyphRect* glyph(char c) const { return glyphs[static_cast<unsigned char>(c)]; }

    std::array<const GlyphRect*, 256> glyphs {};
    float pixelX = 0.f;
    float pixelY = 0.f;
    float scale = 0.f; // atlas units to UV units, so that "0" is 10 pixels high

    float px(float n) const { return n * pixelX; }
    float py(float n) const { return n * pixelY; }

    // Characters without a glyph add no width, matching emitLabel(), which does not move the pen
    // for them.
    float textWidth(const Text& text) const
    {
        float width = 0.f;
        for (char c : text)
            if (const GlyphRect* g = glyph(c))
                width += (g->uMax - g->uMin) * scale;
        return width;
    }

    // The box of a text anchored at a tile's lower left corner, with v growing upwards. Only the
    // left and bottom margins move it; the padding lies inside the box, around the text.
    Box box(const Text& text, float ax, float ay) const
    {
        Box b;
        b.left = ax + px(kMargin[3]);
        b.bottom = ay + py(kMargin[2]);
        b.right = b.left + px(kPadding[3]) + textWidth(text) + px(kPadding[1]);
        b.top = b.bottom + py(kPadding[2]) + py(float(kPixelSize)) + py(kPadding[0]);
        return b;
    }

    // An active label gets its background quad first, so that the glyphs blend over it. Four known
    // characters give 5 quads, 30 vertices, when active and 4 quads, 24 vertices, when not.
    void emitLabel(std::vector<LabelVertex>& out, const Text& text, const Box& b, float active, float distance) const
    {
        if (active == 1.f)
            appendQuad(out, b, kMissingGlyph, active, 1.f, distance);
        float penX = b.left + px(kPadding[3]);
        const float penY = b.bottom + py(kPadding[2]);
        for (char c : text) {
            const GlyphRect* found = glyph(c);
            if (!found) {
                // A quad without area keeps the count at one quad per character while drawing
                // nothing.
                appendQuad(out, Box { penX, penY, penX, penY }, kMissingGlyph, active, 0.f, distance);
                continue;
            }
            const GlyphRect& g = *found;
            const Box quad { penX, penY, penX + (g.uMax - g.uMin) * scale, penY + (g.vMax - g.vMin) * scale };
            appendQuad(out, quad, g, active, 0.f, distance);
            penX = quad.right;
        }
    }
};

// Tests only the tile's lower left corner, where its label is anchored. Comparing against w before
// any division also rejects points with w at 0 or below, since no x lies between -w and w then.
bool inView(const Eigen::Matrix4f& mvp, int u, int v)
{
    const Eigen::Vector4f c = mvp * Eigen::Vector4f(float(u), float(v), 0.f, 1.f);
    return -c.w() < c.x() && c.x() < c.w() && -c.w() < c.y() && c.y() < c.w();
}

GlyphMap toGlyphMap(const GlyphAtlas& atlas)
{
    GlyphMap map;
    map.reserve(atlas.boxes.size());
    for (const auto& [c, box] : atlas.boxes)
        map[c] = GlyphRect { box[0], box[1], box[2], box[3] };
    return map;
}

} // namespace

struct UVTileOverlayRenderable::Impl_
{
    ecs::World* world = nullptr;
    // Loaded by the first draw that needs it; while it is null, later draws try again.
    const OglUtils::OglProgram* program = nullptr; // the context's program cache owns it
    OglUtils::OglTexture atlasTexture;
    Eigen::Matrix4f mvp = Eigen::Matrix4f::Identity();
    int flags = 0;
    GlyphMap glyphs;
    std::unique_ptr<OglUtils::VertexBuffer> vertexBuffer;
    // Far outside UV space until the first cursor arrives, so no label starts hidden.
    float cursor[2] = { -1e6f, -1e6f };
    // Borrowed, and buildLabelVertices() reads through it, so the owner has to replace it through
    // setEditedMaterial() before the material goes away.
    const PaintData::DataMaterial* editedMaterial = nullptr;
    bool visible = false;

    void upload(const GlyphAtlas& atlas)
    {
        // The glyph rectangles are kept even when the image is empty, so labels can still be
        // measured and built without a texture.
        glyphs = toGlyphMap(atlas);
        if (atlas.image.isEmpty())
            return;
        inGlContext([this, &atlas] {
            const OglUtils::OglTexture made
                = Image::textureFromSurface(atlas.image, Image::TFS_Flip | Image::TFS_Mipmaps);
            // The texture handle does not free its GL object, so the old one is deleted by hand,
            // unless the new texture has the same id.
            if (atlasTexture.id != 0 && atlasTexture.id != made.id)
                glDeleteTextures(1, &atlasTexture.id);
            atlasTexture = made;
        });
    }

    void label(std::vector<LabelVertex>& out, const PaintData::DataMaterial& material, const Layout& layout,
        const Eigen::Matrix4f& mvp, bool showName, bool showResolution) const
    {
        // Called for each material in the world; the address comparison lets only the edited one
        // through.
        if (!material.useUVTiles || &material != editedMaterial)
            return;
        std::bitset<100> labelled;
        for (const PaintData::DataUVTile& tile : material.uvTiles) {
            const int u = tile.indices.x(), v = tile.indices.y();
            if (tile.active && inView(mvp, u, v)) {
                float ax = float(u);
                const float ay = float(v);
                if (showName) {
                    const Text text = nameText(u, v);
                    const Box b = layout.box(text, ax, ay);
                    layout.emitLabel(out, text, b, 1.f, signedDistance(cursor[0], cursor[1], b));
                    // Only the box's width is added, because box() adds the left margin again. A
                    // name box from pixel 2 to 42 moves the anchor by 40, and the resolution box
                    // then starts at 42, right against it.
                    ax += b.right - b.left;
                }
                if (showResolution) {
                    // A tile's own resolution wins over the material's when it is overridden. Only
                    // the x component is shown.
                    const int r = tile.resolutionOverridden ? tile.resolutionLog2.x() : material.resolutionLog2.x();
                    const Text text = sizeText(r);
                    const Box b = layout.box(text, ax, ay);
                    layout.emitLabel(out, text, b, 1.f, signedDistance(cursor[0], cursor[1], b));
                }
            }
            // Listed tiles are marked even when inactive or out of view, so the pass below does
            // not name them. The range check matters: u 10 with v 0 would mark the tile at u 0 and
            // v 1, and an index of 100 or more makes set() throw.
            if (u >= 0 && u <= 9 && v >= 0 && v <= 9)
                labelled.set(size_t(u + 10 * v));
        }
        if (!showName)
            return;
        // Covers tiles 1001 to 1100; the last index, 99, is u 9 and v 9.
        for (int i = 0; i < 100; ++i) {
            if (labelled.test(size_t(i)))
                continue;
            const int u = i % 10, v = i / 10;
            if (!inView(mvp, u, v))
                continue;
            const Text text = nameText(u, v);
            // Active 0 leaves out the background box, and the fixed distance of 1 makes these
            // names independent of the cursor.
            layout.emitLabel(out, text, layout.box(text, float(u), float(v)), 0.f, 1.f);
        }
    }
};

// Builds the atlas from the application's default font and passes it on; the other constructor
// takes a ready atlas.
UVTileOverlayRenderable::UVTileOverlayRenderable(ecs::World& world)
    : UVTileOverlayRenderable(world, buildGlyphAtlas(QFont()))
{
}

UVTileOverlayRenderable::UVTileOverlayRenderable(ecs::World& world, const GlyphAtlas& atlas)
    : impl_(std::make_unique<Impl_>())
{
    impl_->world = &world;
    impl_->upload(atlas);
}

UVTileOverlayRenderable::~UVTileOverlayRenderable()
{
    // The vertex buffer is a GL object too: it goes in the same task as the atlas.
    inGlContext([this] {
        // The handle is reset after the delete, so atlasTexture() can no longer name a freed
        // texture.
        if (impl_->atlasTexture.id != 0)
            glDeleteTextures(1, &impl_->atlasTexture.id);
        impl_->atlasTexture = OglUtils::OglTexture();
        impl_->vertexBuffer.reset();
    });
}

void UVTileOverlayRenderable::setVisible(bool visible)
{
    impl_->visible = visible;
}

bool UVTileOverlayRenderable::isVisible() const
{
    return impl_->visible;
}

void UVTileOverlayRenderable::setDisplayFlags(int flags)
{
    impl_->flags = flags;
}

int UVTileOverlayRenderable::displayFlags() const
{
    return impl_->flags;
}

// Takes UV units, the same space as the label boxes whose distance to the cursor is measured.
void UVTileOverlayRenderable::setCursor(float u, float v)
{
    impl_->cursor[0] = u;
    impl_->cursor[1] = v;
}

void UVTileOverlayRenderable::setEditedMaterial(const PaintData::DataMaterial* material)
{
    impl_->editedMaterial = material;
}

const GlyphMap& UVTileOverlayRenderable::glyphs() const
{
    return impl_->glyphs;
}

uint32_t UVTileOverlayRenderable::atlasTexture() const
{
    return impl_->atlasTexture.id;
}

std::vector<char> UVTileOverlayRenderable::tileNameText(int u, int v)
{
    const Text text = nameText(u, v);
    return std::vector<char>(text.begin(), text.end());
}

std::vector<char> UVTileOverlayRenderable::resolutionText(int log2Size)
{
    const Text text = sizeText(log2Size);
    return std::vector<char>(text.begin(), text.end());
}

std::vector<LabelVertex> UVTileOverlayRenderable::buildLabelVertices(const K7Renderer::DrawParameters& parameters) const
{
    std::vector<LabelVertex> out;
    const Impl_& d = *impl_;
    if (!d.visible)
        return out;
    // Without the glyph of "0" no text can be measured.
    const auto zero = d.glyphs.find('0');
    // A "0" without height would make the scale below divide by zero.
    if (zero == d.glyphs.end() || zero->second.vMax <= zero->second.vMin)
        return out;
    const Eigen::Vector2i pixels = parameters.camera.viewport.max() - parameters.camera.viewport.min();
    if (pixels.x() <= 0 || pixels.y() <= 0)
        return out;
    Layout layout(d.glyphs);
    // UV units per pixel: a camera 2 units wide over 1000 pixels gives 0.002. Zooming in makes
    // this smaller, which keeps the text the same size on screen.
    layout.pixelX = parameters.camera.width / float(pixels.x());
    layout.pixelY = parameters.camera.height / float(pixels.y());
    // With pixelY at 0.002 the text is 0.02 units high; if "0" is 0.1 high in the atlas, the scale
    // is 0.2. It serves both axes, so glyph widths follow the same factor.
    layout.scale = layout.py(float(kPixelSize)) / (zero->second.vMax - zero->second.vMin);

    // One sample text of each kind decides for all tiles, so labels appear and vanish together
    // while zooming. A name box ending 42 pixels from the tile's left edge ends at 0.84 when
    // pixelX is 0.02 and is shown; at 0.03 it ends at 1.26 and is dropped.
    const Text kNameProbe { { '1', '8', '8', '9' }, 4 };
    const Text kResolutionProbe { { '(', '5', '1', '2', ')' }, 5 };
    const Box nameProbe = layout.box(kNameProbe, 0.f, 0.f);
    const bool showName = (d.flags & ShowTileName) && nameProbe.right < 1.f;
    // The resolution has to fit beside the name when the name is shown; otherwise it has the whole
    // tile width to itself.
    const Box resolutionProbe = showName ? layout.box(kResolutionProbe, nameProbe.right, nameProbe.bottom)
                                         : layout.box(kResolutionProbe, 0.f, 0.f);
    const bool showResolution = (d.flags & ShowTileResolution) && resolutionProbe.right <= 1.f;
    if (!showName && !showResolution)
        return out;
    // The draw's matrix, as the draw stores it.
    const Eigen::Matrix4f mvp = parameters.camera.projection * parameters.camera.view * parameters.transform;

    // Room for the edited set's boxed labels (name and resolution of at most five glyphs each, plus their
    // boxes) and the dimmed names of the grid, so the list grows once.
    if (d.editedMaterial && d.editedMaterial->useUVTiles)
        out.reserve((d.editedMaterial->uvTiles.size() * 12 + 100 * 4) * 6);
    // The edited pointer alone gives no labels: its material must also be held by an entity of
    // this world. Handles that yield null are skipped.
    d.world->registry.view<DataHandle<PaintData::DataMaterial>>().each(
        [&](ecs::Entity, DataHandle<PaintData::DataMaterial>& handle) {
            if (const PaintData::DataMaterial* material = handle.get())
                d.label(out, *material, layout, mvp, showName, showResolution);
        });
    return out;
}

void UVTileOverlayRenderable::draw(
    K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters, OglUtils::OglContextData& context)
{
    Impl_& d = *impl_;
    if (d.flags == 0 || !d.visible)
        return;
    if (!d.program)
        d.program = loadViewportEditorProgram("uvtileoverlay", context);
    if (!d.program)
        return;
    // Has to be the same product as in buildLabelVertices(), or labels would be culled for one
    // view and drawn in another.
    d.mvp = parameters.camera.projection * parameters.camera.view * parameters.transform;
    const std::vector<LabelVertex> vertices = buildLabelVertices(parameters);
    // Rebuilt on each draw because cursor, zoom and tiles may all have changed. The item below
    // only points to this buffer, so the list has to be played before the next draw() replaces it.
    d.vertexBuffer
        = std::make_unique<OglUtils::VertexBuffer>(uint32_t(vertices.size()), kLayout, int64_t(sizeof(LabelVertex)));
    if (!vertices.empty())
        d.vertexBuffer->upload(vertices.data(), GL_STATIC_DRAW);

    K7Renderer::DrawItem item;
    item.geometry = static_cast<const OglUtils::VertexBuffer*>(d.vertexBuffer.get());
    item.primitive = GL_TRIANGLES;
    item.program = d.program;
    // The matrix and the texture id are captured by value, so the callback does not read this
    // object when it runs later.
    item.setUniforms = [mvp = d.mvp, atlas = d.atlasTexture.id](OglUtils::OglProgram::Binder& binder,
                           K7Renderer::TexturesBinder& textures, const K7Renderer::RendererParameters&) {
        OglUtils::setMat4(binder.uniform("transform"), mvp.data());
        // Without an atlas texture only the transform is set; the colours and the sampler are left
        // alone.
        if (atlas == 0)
            return;
        const float dimmed[4] = { 77.f / 255.f, 77.f / 255.f, 77.f / 255.f, 1.f };
        const float foreground[4] = { 179.f / 255.f, 179.f / 255.f, 179.f / 255.f, 1.f };
        const float background[4] = { 26.f / 255.f, 26.f / 255.f, 26.f / 255.f, 0.8f };
        OglUtils::setVec4(binder.uniform("dimmedgray"), dimmed);
        OglUtils::setVec4(binder.uniform("foreground"), foreground);
        OglUtils::setVec4(binder.uniform("background"), background);
        textures.bind(binder, "tex", atlas, kAtlasSampler, std::end(kAtlasSampler));
    };
    // The camera's rectangle in device pixels when drawn in a pass.
    const K7Renderer::Region rect
        = parameters.frame ? parameters.frame->toPixelRect(parameters.camera) : parameters.camera.viewport;
    // GL takes an origin and a size, not two corners: a rectangle from (100, 50) to (900, 650)
    // becomes 100, 50, 800, 600.
    const std::array<int32_t, 4> viewport { { rect.min().x(), rect.min().y(), rect.max().x() - rect.min().x(),
        rect.max().y() - rect.min().y() } };
    // The labels blend over what is already drawn by their alpha. With the depth test and depth
    // writes off, nothing in the view hides them and they leave no depth behind.
    item.setStates = [viewport](OglUtils::OglStates* s) {
        s->set(OglUtils::OglStates::Blend, true);
        s->setBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        s->blendEquationRgb = s->blendEquationAlpha = GL_FUNC_ADD;
        s->set(OglUtils::OglStates::DepthTest, false);
        s->depthMask = false;
        s->viewport = viewport;
    };
    list.add(kBucket, std::move(item));
}

} // namespace Qvx
