#pragma once

// The UDIM labels of the 2D view: for each active UV tile of the edited texture set whose corner is in view, its
// number and (on request) its resolution, each as a small boxed text at the tile's corner; the other tiles of the
// 10 × 10 grid in view get a dimmed number without box. Labels keep their size in screen pixels, are left out
// when they would not fit inside one tile, and vanish while the cursor is over them. The vertex list is rebuilt
// at every draw from the document; only the glyph atlas is kept. GUI thread; made and destroyed with the
// application's GL context reachable (or, without a manager, the caller's current).

#include "image/src/GlyphAtlas.h"
#include "renderer/src/SimpleRenderable.h"

#include <absl/container/flat_hash_map.h>
#include <cstdint>
#include <memory>
#include <vector>

namespace Qvx {

namespace ecs {
struct World;
}
namespace PaintData {
class DataMaterial;
}

// A character's cell in the atlas, in normalised texture coordinates, v from the image's bottom row.
struct GlyphRect
{
    float uMin = 0.f;
    float vMin = 0.f;
    float uMax = 0.f;
    float vMax = 0.f;
};

using GlyphMap = absl::flat_hash_map<char, GlyphRect>;

// One vertex of the label geometry: position in UV units, whether the label is of an active tile, whether the
// vertex belongs to a box background, the signed distance from the cursor to the label's box, atlas coordinate.
struct LabelVertex
{
    float x = 0.f;
    float y = 0.f;
    float is_active = 0.f;
    float is_background = 0.f;
    float distance_to = 0.f;
    float u = 0.f;
    float v = 0.f;
};
static_assert(sizeof(LabelVertex) == 28, "seven packed floats");

class UVTileOverlayRenderable : public K7Renderer::SimpleRenderable
{
public:
    static constexpr int kBucket = 7;

    enum DisplayFlags : int
    {
        ShowTileSelection = 1,
        ShowTileName = 2,
        ShowTileResolution = 4,
        ShowTileColor = 8,
        DimInactiveTiles = 16,
    };

    // The atlas of the application font.
    explicit UVTileOverlayRenderable(ecs::World& world);
    // A given atlas; its texture is made only when its image holds pixels.
    UVTileOverlayRenderable(ecs::World& world, const GlyphAtlas& atlas);
    ~UVTileOverlayRenderable() override;
    UVTileOverlayRenderable(const UVTileOverlayRenderable&) = delete;
    UVTileOverlayRenderable& operator=(const UVTileOverlayRenderable&) = delete;

    void setVisible(bool visible);
    bool isVisible() const;
    void setDisplayFlags(int flags);
    int displayFlags() const;
    // In UV units; until set, far outside UV space.
    void setCursor(float u, float v);
    // The edited texture set; null for none.
    void setEditedMaterial(const PaintData::DataMaterial* material);

    const GlyphMap& glyphs() const;
    // The atlas texture's GL name; 0 when the atlas is empty.
    uint32_t atlasTexture() const;

    // The labels of one draw; empty while not visible.
    std::vector<LabelVertex> buildLabelVertices(const K7Renderer::DrawParameters& parameters) const;

    void draw(K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters,
        OglUtils::OglContextData& context) override;

    // The label texts.
    static std::vector<char> tileNameText(int u, int v);
    static std::vector<char> resolutionText(int log2Size);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
