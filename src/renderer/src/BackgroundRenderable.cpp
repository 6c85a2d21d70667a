/*
 * Draws the viewport background as one full-screen item and keeps the tile board as bytes in
 * memory until a draw uploads them. The setters and highlight calls touch only Impl_ and make no
 * GL calls, so they can run without a current context. draw loads the program once, brings the
 * cell texture up to date when a flag is set, computes the inverse transform and queues the item.
 * The item's callback later hands the stored parameters to the shader.
 */
#include "renderer/src/BackgroundRenderable.h"

#include "oglutils/src/OglStates.h"
#include "oglutils/src/OglTexture.h"
#include "oglutils/src/OpenGlManager.h"
#include "oglutils/src/ScreenQuad.h"
#include "renderer/src/BlitCompositor.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/OutputConversion.h"
#include "renderer/src/RenderableEntity.h"
#include "renderer/src/TexturesBinder.h"
#include "utils/src/ColorConversions.h"

#include <Eigen/LU>
#include <algorithm>
#include <iterator>

namespace Qvx {

namespace {

struct BackgroundParameters
{
    GLuint cellTexture = 0;
    OglUtils::OglTextureDesc cellTextureSize;
    Eigen::Matrix4f transform = Eigen::Matrix4f::Identity();
    Eigen::Vector4f color { 0.f, 0.f, 0.f, 1.f };
    Eigen::Vector4f altColor { 0.f, 0.f, 0.f, 1.f };
    Eigen::Vector4f checkerColor { 0.f, 0.f, 0.f, 1.f };
    Eigen::Vector4f selectionColor { 0.f, 0.f, 0.f, 1.f };
    Eigen::Vector4f gridColor { 0.f, 0.f, 0.f, 1.f };
    // Must stay the reciprocal of the cell counts; 1/12 matches the initial 12 by 12 board.
    Eigen::Vector2f invTextureSize { 1.f / 12.f, 1.f / 12.f };
    int32_t flags = 0;

    // The fixed-size Eigen members need stricter alignment than plain operator new guarantees
    // before C++17. Impl_ holds this struct by value and is itself allocated on the heap, so it
    // repeats the macro.
    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

// An unsigned-integer texture is complete only with nearest filtering.
const OglUtils::OglSamplerParam kCellSampler[] = {
    { GL_TEXTURE_MIN_FILTER, GL_NEAREST, {} },
    { GL_TEXTURE_MAG_FILTER, GL_NEAREST, {} },
    { GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE, {} },
    { GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE, {} },
};

// Colours are stored linear, and the encoding for the target is chosen when the item is drawn,
// through the output conversion uniforms.
Eigen::Vector4f linearOf(const std::array<float, 4>& srgb)
{
    const Color3 linear = sRgbToLinear(Color3 { { srgb[0], srgb[1], srgb[2] } });
    return Eigen::Vector4f(linear[0], linear[1], linear[2], srgb[3]);
}

void setBackgroundUniforms(const BackgroundParameters& p, OglUtils::OglProgram::Binder& binder,
    K7Renderer::TexturesBinder& textures, const K7Renderer::RendererParameters& rp)
{
    OglUtils::setMat4(binder.uniform("transform"), p.transform.data());
    OglUtils::setVec4(binder.uniform("color"), p.color.data());
    OglUtils::setVec4(binder.uniform("alt_color"), p.altColor.data());
    OglUtils::setVec4(binder.uniform("checker_color"), p.checkerColor.data());
    OglUtils::setVec4(binder.uniform("selection_color"), p.selectionColor.data());
    OglUtils::setVec4(binder.uniform("grid_color"), p.gridColor.data());
    OglUtils::setVec2(binder.uniform("inv_texture_size"), p.invTextureSize.data());
    OglUtils::setInt(binder.uniform("enable_checker"), (p.flags & BackgroundRenderable::Checker) != 0 ? 1 : 0);
    OglUtils::setInt(binder.uniform("enable_grid"), (p.flags & BackgroundRenderable::Grid) != 0 ? 1 : 0);
    K7Renderer::setOutputConversionUniforms(binder, K7Renderer::outputConversionMode(rp));
    // The name stays 0 until a draw with a flag set has found a non-empty board.
    if (p.cellTexture != 0)
        textures.bind(binder, "tex", p.cellTexture, std::begin(kCellSampler), std::end(kCellSampler));
}

} // namespace

struct BackgroundRenderable::Impl_
{
    const OglUtils::OglProgram* program = nullptr;
    BackgroundParameters parameters;
    // One byte per cell at index x + y * cellCountX. The size must equal cellCountX * cellCountY,
    // because the upload reads that many bytes from data().
    std::vector<uint8_t> cells;
    uint32_t cellCountX = 12;
    uint32_t cellCountY = 12;
    bool cellsDirty = false;

    void orCell(uint32_t x, uint32_t y, uint8_t bits)
    {
        // Both coordinates are tested because a flat index alone would let x run into the next
        // row: at width 12, cell (12, 0) would land on index 12, which is (0, 1).
        if (x < cellCountX && y < cellCountY)
            cells[size_t(x) + size_t(y) * cellCountX] |= bits;
    }

    // Recreates the cell texture at the board's size when it differs, then uploads dirty cells.
    void updateCellTexture()
    {
        BackgroundParameters& p = parameters;
        if (p.cellTexture == 0 || p.cellTextureSize.width != cellCountX || p.cellTextureSize.height != cellCountY) {
            const OglUtils::OglTextureDesc desc { cellCountX, cellCountY, 0, GL_R8UI };
            const GLuint name = OglUtils::createTexture(GL_TEXTURE_2D);
            if (p.cellTexture != 0 && p.cellTexture != name)
                glDeleteTextures(1, &p.cellTexture);
            p.cellTexture = name;
            p.cellTextureSize = desc;
            OglUtils::setTextureData(name, desc);
            // The new texture holds none of the board yet, so a change of size forces an upload
            // even when no cell was touched. This is why setTileCount doesn't set the flag.
            cellsDirty = true;
        }
        if (cellsDirty) {
            glBindTexture(GL_TEXTURE_2D, p.cellTexture);
            // The rows are packed without padding, which alignment 1 states for whatever width.
            // The GL default of 4 is put back afterwards for uploads elsewhere that count on it.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // An integer format such as GL_R8UI accepts only the _INTEGER pixel formats; plain
            // GL_RED would be a GL error and upload nothing.
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(cellCountX), GLsizei(cellCountY), GL_RED_INTEGER,
                GL_UNSIGNED_BYTE, cells.data());
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glBindTexture(GL_TEXTURE_2D, 0);
            cellsDirty = false;
        }
    }

    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

BackgroundRenderable::BackgroundRenderable()
    : impl_(std::make_unique<Impl_>())
{
    impl_->cells.assign(size_t(12 * 12), 0);
}

BackgroundRenderable::~BackgroundRenderable()
{
    const GLuint name = impl_->parameters.cellTexture;
    // Without a texture there is nothing to delete, so a renderable that never uploaded its board
    // doesn't ask for the GL context.
    if (name == 0)
        return;
    OpenGlManager::runInContext([name] { glDeleteTextures(1, &name); });
    impl_->parameters.cellTexture = 0;
    impl_->parameters.cellTextureSize = {};
}

void BackgroundRenderable::setColor(const std::array<float, 4>& color)
{
    impl_->parameters.color = linearOf(color);
}

void BackgroundRenderable::setAltColor(const std::array<float, 4>& color)
{
    impl_->parameters.altColor = linearOf(color);
}

void BackgroundRenderable::setCheckerColor(const std::array<float, 4>& color)
{
    impl_->parameters.checkerColor = linearOf(color);
}

void BackgroundRenderable::setSelectionColor(const std::array<float, 4>& color)
{
    impl_->parameters.selectionColor = linearOf(color);
}

void BackgroundRenderable::setGridColor(const std::array<float, 4>& color)
{
    impl_->parameters.gridColor = linearOf(color);
}

void BackgroundRenderable::setFlags(int32_t flags)
{
    impl_->parameters.flags = flags;
}

void BackgroundRenderable::setTileCount(int32_t countU, int32_t countV)
{
    // Adding 4 and then clearing the low two bits always gives more cells than tiles, so the
    // outline of tile count - 1 can still write to cell count. A count of 8 to 11 gives 12, so a
    // new board returns early. A count of -1 gives 3, masked to 0, which leaves the board empty,
    // and draw then skips the upload.
    const uint32_t x = uint32_t(std::max(countU + 4, 0)) & ~3u;
    const uint32_t y = uint32_t(std::max(countV + 4, 0)) & ~3u;
    if (x == impl_->cellCountX && y == impl_->cellCountY)
        return;
    impl_->cellCountX = x;
    impl_->cellCountY = y;
    // Bytes keep their flat index, not their coordinates: index 12 is cell (0, 1) at width 12 but
    // (4, 1) at width 8.
    impl_->cells.resize(size_t(x) * y, 0);
    impl_->parameters.invTextureSize = Eigen::Vector2f(1.f / float(x), 1.f / float(y));
}

void BackgroundRenderable::highlightTile(uint32_t x, uint32_t y)
{
    // The high four bits mark the fill and the low four the outline, so a tile can carry both, as
    // 0xFF.
    impl_->orCell(x, y, 0xF0);
    impl_->cellsDirty = true;
}

void BackgroundRenderable::highlightTileOutline(uint32_t x, uint32_t y)
{
    impl_->cellsDirty = true;
    // Each cell holds only its edges on the low x side (3) and the low y side (0xC), so the far
    // edges go to the next cells. On an empty board, tile (2, 1) sets cell (2, 1) to 0x0F, (3, 1)
    // to 0x03 and (2, 2) to 0x0C.
    impl_->orCell(x, y, 3 | 0xC);
    impl_->orCell(x + 1, y, 3);
    impl_->orCell(x, y + 1, 0xC);
}

void BackgroundRenderable::clearTiles()
{
    // Highlighting only ever adds bits, so removing a single highlight means clearing the board
    // and marking the others again.
    std::fill(impl_->cells.begin(), impl_->cells.end(), 0);
    impl_->cellsDirty = true;
}

std::array<uint32_t, 2> BackgroundRenderable::cellCount() const
{
    return { { impl_->cellCountX, impl_->cellCountY } };
}

const std::vector<uint8_t>& BackgroundRenderable::cells() const
{
    return impl_->cells;
}

uint32_t BackgroundRenderable::cellTexture() const
{
    return impl_->parameters.cellTexture;
}

void BackgroundRenderable::draw(
    K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters, OglUtils::OglContextData& context)
{
    Impl_& d = *impl_;
    // A failed load leaves the pointer null, so nothing is queued and the next draw tries again.
    // The resources must be registered before the loader looks for the stages.
    if (!d.program) {
        K7Renderer::initRendererResources();
        d.program = K7Renderer::loadRenderableProgram(QStringLiteral("background"), context);
        if (!d.program)
            return;
    }
    if (d.parameters.flags != 0 && !d.cells.empty())
        d.updateCellTexture();
    const K7Renderer::Camera& camera = parameters.camera;
    // Takes clip-space positions back to the renderable's own space, so the combined matrix must
    // be invertible.
    d.parameters.transform = (camera.projection * camera.view * parameters.transform).inverse();

    K7Renderer::RenderItem item;
    item.geometry = static_cast<const OglUtils::OglMesh*>(OGLHelpers::screenQuad());
    item.primitive = GL_TRIANGLES;
    item.program = d.program;
    item.refreshMask = 4;
    item.uniformKey = 0;
    // Reads the renderable's own parameters: changes made before the lists are drawn are seen.
    const BackgroundParameters* p = &d.parameters;
    // The callback holds a bare pointer into impl_, so the renderable must outlive the list.
    item.setUniforms
        = [p](OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder& textures,
              const K7Renderer::RendererParameters& rp) { setBackgroundUniforms(*p, binder, textures, rp); };
    item.setStates = [](OglUtils::OglStates*) {};
    list.add(0, std::move(item));
}

} // namespace Qvx
