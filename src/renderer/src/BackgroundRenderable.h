#pragma once

// What the viewport shows behind everything: a vertical colour gradient and, in the 2D view, the board of UV-tile
// cells with highlighted tiles, the integer grid, the U and V axes and highlighted tile outlines. It keeps one
// byte per tile cell in a small unsigned-integer texture.
#include "renderer/src/SimpleRenderable.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Qvx {

class BackgroundRenderable : public K7Renderer::SimpleRenderable
{
public:
    enum Flag : int32_t
    {
        Checker = 1,
        Grid = 2, // drawn over the checker only
    };

    BackgroundRenderable();
    // Deletes the cell texture on the GL context.
    ~BackgroundRenderable() override;

    // sRGB colours; the alpha passes unchanged. The gradient runs from `setColor` at the bottom to `setAltColor`
    // at the top.
    void setColor(const std::array<float, 4>& color);
    void setAltColor(const std::array<float, 4>& color);
    void setCheckerColor(const std::array<float, 4>& color);
    void setSelectionColor(const std::array<float, 4>& color);
    void setGridColor(const std::array<float, 4>& color);
    void setFlags(int32_t flags);

    // The board holds the next multiple of four above each count (1 → 4, 4 → 8, 5 → 8), leaving room for the
    // outline of the last tile. The cell bytes are kept as a flat array.
    void setTileCount(int32_t countU, int32_t countV);
    void setTileGridSize(int32_t countU, int32_t countV) { setTileCount(countU, countV); }
    // Cells outside the board are ignored.
    void highlightTile(uint32_t x, uint32_t y);
    void markTile(uint32_t x, uint32_t y) { highlightTile(x, y); }
    void highlightTileOutline(uint32_t x, uint32_t y);
    void clearTiles();

    // The board's size and bytes, row-major.
    std::array<uint32_t, 2> cellCount() const;
    const std::vector<uint8_t>& cells() const;
    // The cell texture's name; 0 before a draw with the checker or grid on.
    uint32_t cellTexture() const;

protected:
    void draw(K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters,
        OglUtils::OglContextData& context) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
